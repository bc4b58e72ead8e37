/*
 * Decides whether one banner slot, named by bm_id, is shown on the home page, and tells the host's
 * home page whenever that decision changes. The constructor subscribes to the host
 * operating-content model's banner event and two hide events under this object's address, and the
 * destructor unsubscribes under the same address. OnInit takes the slot from its params and asks
 * the content model for that slot's banner. After that, each event for the slot sets the decision
 * through SetShouldShow and refreshes the item status.
 */
#include "advertisements/home_banner/operating_banner_extension.h"

#include <memory>

#include "advertisements/home_banner/operating_banner_view_model.h"
#include "advertisements/module/advertisements_module.h"
#include "advertisements/module/host_helpers.h"
#include "advertisements/module/log_writer.h"
#include "base/location.h"
#include "framework/model/model_impl.h"
#include "zorvan_common/utils/ui_utils.h"

namespace advertisements {
namespace {

// The host's events under local names: the data event carries a banner, and the two hide events
// both hide the slot.
constexpr unsigned kBannerDataEvent = kOperatingContentBannerEvent;
constexpr unsigned kBannerHideEvent1 = kOperatingContentHideEvent1;
constexpr unsigned kBannerHideEvent2 = kOperatingContentHideEvent2;

framework::ModelImpl* HostOperatingContentModel() {
  return HostModel(kHostOperatingContentModelId);
}

// Off the declarative home page every banner shows; on it only a new one. A
// banner that does not say whether it is old counts as old.
bool ShowsOnHomePage(const base::variant::Variant& banner) {
  // On the home page, a banner with is_old_banner false shows, while one without the key is hidden
  // there.
  return !(zorvan_common::utils::IsKlHomePage() &&
           banner.GetBoolean("is_old_banner", true));
}

}  // namespace

OperatingBannerExtension::OperatingBannerExtension() {
  framework::ModelImpl* model = HostOperatingContentModel();
  // With no content model at construction nothing is subscribed, and no event will later change
  // the decision.
  if (!model) return;
  // The object's address is the observer key, and the destructor unsubscribes by the same key.
  const unsigned long observer = reinterpret_cast<unsigned long>(this);
  using Callback = framework::ModelImpl::EventCallback;
  model->SubscribeWithLocation(
      kBannerDataEvent, observer,
      std::make_unique<Callback>(
          [this](const Variant* payload) { OnBannerDataEvent(payload); }),
      base::Location("", 0));
  model->SubscribeWithLocation(
      kBannerHideEvent2, observer,
      std::make_unique<Callback>(
          [this](const Variant* payload) { OnBannerHideEvent2(payload); }),
      base::Location("", 0));
  model->SubscribeWithLocation(
      kBannerHideEvent1, observer,
      std::make_unique<Callback>(
          [this](const Variant* payload) { OnBannerHideEvent1(payload); }),
      base::Location("", 0));
}

OperatingBannerExtension::~OperatingBannerExtension() {
  ADV_LOG(6) << "~OperatingBannerExtension";
  UnsubscribeModelEvents(kHostOperatingContentModelId,
                         reinterpret_cast<unsigned long>(this));
}

void OperatingBannerExtension::GetItemVisible(Variant* item) {
  if (item) item->Set("visible", should_show_);
}

framework::module::IModuleRuntime* OperatingBannerExtension::GetModuleRuntime() {
  return GetAdvertisementsModuleRuntime();
}

void OperatingBannerExtension::OnInit(const Variant* params) {
  if (!params || !params->Has("bm_id")) {
    ADV_LOG(1) << "bm_id that from contributes is unregistered";
  }
  // A missing bm_id is logged but not fatal; null params give slot 0.
  bm_id_ = params ? params->GetInt32("bm_id") : 0;
  bool show = false;
  if (framework::ModelImpl* model = HostOperatingContentModel()) {
    Variant args;
    args.Set("bm_id", bm_id_);
    Variant result;
    if (model->Call(kOperatingContentCallGetBanner, &args, &result))
      show = !result.IsNull() && ShowsOnHomePage(result);
  }
  SetShouldShow(show);
  ADV_LOG(6) << "should_show = " << (should_show_ ? "1" : "0");
}

void OperatingBannerExtension::SetShouldShow(bool value) {
  // Equal values are ignored, so the home page hears only changes; a first decision of false
  // matches the initial value and sends nothing.
  if (value == should_show_) return;
  ADV_LOG(6) << "set should show -> " << (value ? "1" : "0");
  should_show_ = value;
  if (framework::ModelImpl* home_page = HostModel(kHostHomePageModelId)) {
    Variant shown(value);
    home_page->Call(kHomePageCallBannerShown, &shown, nullptr);
  }
}

void OperatingBannerExtension::OnUninit() {
  ADV_LOG(6) << "OperatingBannerExtension unInit";
  zorvan::ModuleExtension::OnUninit();
}

int OperatingBannerExtension::GetViewModelType() {
  return kOperatingBannerViewModelType;
}

void OperatingBannerExtension::InnerHandleGetItem(Variant* item) {
  if (item) item->Set("bm_id", bm_id_);
}

bool OperatingBannerExtension::IsOwnSlot(const Variant* payload) const {
  return payload && payload->GetInt32("bm_id", -1) == bm_id_;
}

void OperatingBannerExtension::ShowAndUpdate(bool show) {
  SetShouldShow(show);
  // UpdateItemStatus runs on every event, even when the decision is unchanged.
  UpdateItemStatus(show);
}

void OperatingBannerExtension::OnBannerDataEvent(const Variant* payload) {
  if (!IsOwnSlot(payload)) return;
  ShowAndUpdate(ShowsOnHomePage(*payload));
}

void OperatingBannerExtension::OnBannerHideEvent1(const Variant* payload) {
  if (!IsOwnSlot(payload)) return;
  ShowAndUpdate(false);
}

void OperatingBannerExtension::OnBannerHideEvent2(const Variant* payload) {
  if (!IsOwnSlot(payload)) return;
  ShowAndUpdate(false);
}

}  // namespace advertisements
