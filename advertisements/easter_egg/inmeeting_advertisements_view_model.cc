/*
 * Bridges the easter egg's business model and its view, and keeps no state beyond its
 * subscriptions. On attach it subscribes member handlers to six business-model events, all under
 * one observer key that detach and the destructor later unsubscribe. Event handlers either set
 * view properties, toggle the extension item's visibility, open a validated web page, or show an
 * alert whose confirm button calls back into the model. The view's actions are logged, turned into
 * typed "type" records, and sent through CallBizModel. CallBizModel looks the model up anew on
 * every call.
 */
#include "advertisements/easter_egg/inmeeting_advertisements_view_model.h"

#include <string>
#include <utility>

#include "advertisements/easter_egg/inmeeting_advertisements_biz_model.h"
#include "advertisements/inmeeting_model/log_json_text.h"
#include "advertisements/module/advertisements_module.h"
#include "advertisements/module/host_helpers.h"
#include "advertisements/module/log_writer.h"
#include "advertisements/module/web_address.h"
#include "base/location.h"
#include "framework/model/model_impl.h"
#include "framework/strings/string_formatter.h"
#include "zorvan/navigate_params.h"
#include "zorvan/web_page.h"
#include "zorvan_common/utils/web.h"

namespace advertisements {
namespace {

namespace typed = TypedBizModel::InmeetingAdvertisements;
using base::variant::Variant;
using Handler = void (InmeetingAdvertisementsViewModel::*)(const Variant*);

// The button value OpenThirdAppAlertCallback treats as confirm; any other button counts as cancel.
constexpr int kAlertButtonConfirm = 2;
// Passed as the navigation source of every web page this view model opens.
constexpr char kWebPageSource[] = "inmeeting_advertisements";

// A uint32 of the params: `long_key` when present, else "type"; 0 without
// either.
uint32_t ReadType(const Variant& params, const char* long_key) {
  // A long key that is present but null yields 0; it does not fall back to "type". Example: {type:
  // 3} with a null long key reads 0, and {type: 3} alone reads 3.
  if (long_key && params.Has(long_key)) {
    return typed::GetUint32Field(&params, long_key, 0);
  }
  return typed::GetUint32Field(&params, "type", 0);
}

}  // namespace

InmeetingAdvertisementsViewModel::InmeetingAdvertisementsViewModel() = default;

// A view model the host destroys without detaching it first takes its
// subscriptions along, so that no event of the business model reaches it
// once it is gone.
InmeetingAdvertisementsViewModel::~InmeetingAdvertisementsViewModel() {
  UnsubscribeRuntimeModelEvents(GetAdvertisementsModuleRuntime(),
                                kInmeetingAdvertisementsBizModelId, Observer());
}

// Attach and detach ----------------------------------------------------------

void InmeetingAdvertisementsViewModel::OnViewAttached(const Variant* params) {
  framework::StatefulViewModel::OnViewAttached(params);
  framework::ModelImpl* biz = GetRuntimeModel(
      GetAdvertisementsModuleRuntime(), kInmeetingAdvertisementsBizModelId);
  // Without the business model the view still attaches, but no events will ever arrive.
  if (!biz) return;
  // Paired with RecordClearSubscribe in OnViewDetached.
  RecordSubscribe(this, biz, Observer());
  using Self = InmeetingAdvertisementsViewModel;
  // Maps each event id to its handler; a new event needs a row here and a member handler.
  const struct {
    unsigned event;
    Handler handler;
  } rows[] = {
      {typed::kNotifyShowEasterEggToast, &Self::OnEventNotifyShowEasterEggToast},
      {typed::kNotifyShowPendant, &Self::OnEventNotifyShowPendant},
      {typed::kNotifyHideEasterEgg, &Self::OnEventNotifyHideEasterEgg},
      {typed::kNotifyOpenMiniProgram, &Self::OnEventNotifyOpenMiniProgram},
      {typed::kNotifyOpenWebPage, &Self::OnEventNotifyOpenWebPage},
      {typed::kNotifyShowOpenThirdAppAlert,
       &Self::OnEventNotifyShowOpenThirdAppAlert},
  };
  for (const auto& row : rows) {
    // The lambda copies the member pointer, because the rows array goes out of scope when this
    // function returns.
    const Handler handler = row.handler;
    // The lambda captures this, so it depends on the unsubscribe under the same Observer() key in
    // OnViewDetached or the destructor.
    biz->SubscribeWithLocation(
        row.event, Observer(),
        std::make_unique<framework::ModelImpl::EventCallback>(
            [this, handler](const Variant* payload) { (this->*handler)(payload); }),
        base::Location("", 0));
  }
}

void InmeetingAdvertisementsViewModel::OnViewDetached() {
  // The subscription record is cleared only when the model was found.
  if (framework::ModelImpl* biz = UnsubscribeRuntimeModelEvents(
          GetAdvertisementsModuleRuntime(), kInmeetingAdvertisementsBizModelId,
          Observer())) {
    RecordClearSubscribe(biz);
  }
  framework::ViewModel::OnViewDetached();
}

// The business model's display events ----------------------------------------

void InmeetingAdvertisementsViewModel::OnEventNotifyShowEasterEggToast(
    const Variant* payload) {
  // Logs before the null check, so a null payload still shows up in the log.
  ADV_LOG(6) << "[adv] show easter egg toast: "
             << VariantLogText(payload);
  // A null payload changes neither visibility nor the property.
  if (!payload) return;
  // Visible first, so that the view is on screen when its data arrives.
  UpdateItemStatus(true);
  SetPropValue(kPropEasterEggToastInfo, *payload);
}

void InmeetingAdvertisementsViewModel::OnEventNotifyShowPendant(
    const Variant* payload) {
  ADV_LOG(6) << "[adv] show pendant: " << VariantLogText(payload);
  if (!payload) return;
  // Unlike the toast, the pendant leaves the item's visibility as it is.
  SetPropValue(kPropEasterEggPendantInfo, *payload);
}

void InmeetingAdvertisementsViewModel::OnEventNotifyHideEasterEgg(
    const Variant*) {
  ADV_LOG(6) << "[adv] hide easter egg";
  // An empty Variant is the hide signal; the item is hidden only after the view has been told.
  SetPropValue(kPropHideEasterEgg, Variant());
  UpdateItemStatus(false);
}

void InmeetingAdvertisementsViewModel::OnEventNotifyOpenMiniProgram(
    const Variant* payload) {
  // A null payload is dropped without a log.
  if (payload) SetPropValue(kPropOpenMiniProgramInfo, *payload);
}

// The address comes from the backend: only a web page opens in the
// in-client browser, never a local file, a script or another program,
// whatever else the host's check would accept.
void InmeetingAdvertisementsViewModel::OnEventNotifyOpenWebPage(
    const Variant* payload) {
  if (!payload) return;
  // A missing key yields an empty href, which must still pass both checks before anything opens.
  const std::string href = payload->GetString("redirect_href", "");
  if (!zorvan_common::utils::web::IsUrlValid(href) || !IsWebAddress(href)) {
    ADV_LOG(6) << "url is not a web address, not opened";
    return;
  }
  zorvan::NavigateParams params;
  params.source = kWebPageSource;
  const Variant options = Variant::EmptyMap();
  // Opens in this view model's context with an empty options map.
  zorvan::OpenWebPage(href, context(), false, &options, std::move(params));
}

void InmeetingAdvertisementsViewModel::OnEventNotifyShowOpenThirdAppAlert(
    const Variant*) {
  // The localized template gets its "app_name" placeholder filled with the localized app name.
  const std::string content =
      FormatAssetString(kOpenThirdAppAlertContentAsset)
          .Arg("app_name",
               GetAssetLocalizedString(kOpenThirdAppAlertAppNameAsset))
          .Str();
  // The host answers only while this view model lives.
  AlertBuilder(this)
      .SetContent(content)
      .SetPositiveText(GetAssetLocalizedString(kOpenThirdAppAlertPositiveAsset))
      .SetNegativeText(GetAssetLocalizedString(kOpenThirdAppAlertNegativeAsset))
      .SetInteractiveCallback([this](int64_t alert_id, int button, Variant* data) {
        OpenThirdAppAlertCallback(alert_id, button, data);
      })
      .Show();
}

void InmeetingAdvertisementsViewModel::OpenThirdAppAlertCallback(int64_t,
                                                                 int button,
                                                                 Variant*) {
  // Only confirm reaches the business model; the alert id and data are ignored.
  if (button == kAlertButtonConfirm) {
    ADV_LOG(6) << "confirm to open other app";
    CallConfirmOpenThirdApp();
    return;
  }
  ADV_LOG(6) << "cancel to open other app";
}

// The view's actions ------------------------------------------------------------

void InmeetingAdvertisementsViewModel::HandleAction(int action,
                                                    const Variant* params) {
  // Runs for every action, including unknown ones and null params.
  LogActionStatisticsReport(params);
  switch (action) {
    case kActionOpenAdvertisements:
      HandleOpenAdvertisements(params);
      break;
    case kActionClickClose:
      HandleClickClose(params);
      break;
    case kActionAnimationDidEnd:
      HandleAnimationDidEnd(params);
      break;
    case kActionAlertViewDidShow:
      HandleAlertViewDidShow(params);
      break;
    // Unknown actions get only the statistics report above.
    default:
      break;
  }
}

void InmeetingAdvertisementsViewModel::HandleOpenAdvertisements(
    const Variant* params) {
  // Null params are logged and no call is made.
  if (!params) {
    ADV_LOG(1);
    return;
  }
  OpenAdvertisementsParams call;
  // Example: {InmeetingAdOpenAdvertisementsFields_kIntegerAdvClickHotpotParamType: 2} sends type
  // 2, the toast image. Without that key, "type" is read instead.
  call.SetType(ReadType(
      *params, InmeetingAdOpenAdvertisementsFields_kIntegerAdvClickHotpotParamType));
  CallOpenAdvertisements(call);
}

void InmeetingAdvertisementsViewModel::HandleClickClose(const Variant* params) {
  if (!params) {
    ADV_LOG(1);
    return;
  }
  AdvertisementsUITypeParams call;
  // Close has no long key and reads "type" only.
  call.SetType(ReadType(*params, nullptr));
  CallClickCloseEasterEgg(call);
}

void InmeetingAdvertisementsViewModel::HandleAnimationDidEnd(
    const Variant* params) {
  if (!params) {
    ADV_LOG(1);
    return;
  }
  AdvertisementsUITypeParams call;
  call.SetType(ReadType(
      *params,
      InmeetingAdAnimationDidEndFields_kIntegerAdvertisementsUITypeParamType));
  CallEasterEggAnimationDidEnd(call);
}

void InmeetingAdvertisementsViewModel::HandleAlertViewDidShow(
    const Variant* params) {
  // Only a boolean is forwarded, and it is sent as is, not wrapped in a typed record.
  if (!params || !params->IsBoolean()) {
    ADV_LOG(1) << "not a bool";
    return;
  }
  CallAlertViewDidShow(params);
}

// The typed client ---------------------------------------------------------------

std::optional<base::variant::Variant> InmeetingAdvertisementsViewModel::CallBizModel(
    int call_id, const Variant* params) {
  // Because the model is looked up on each call, one that disappears between calls yields nullopt
  // rather than a stale pointer.
  framework::ModelImpl* biz = GetRuntimeModel(
      GetAdvertisementsModuleRuntime(), kInmeetingAdvertisementsBizModelId);
  if (!biz) return std::nullopt;
  Variant out;
  // A refused call gives nullopt, even when it wrote to out.
  if (!biz->Call(call_id, params, &out)) return std::nullopt;
  return out;
}

std::optional<base::variant::Variant>
InmeetingAdvertisementsViewModel::CallOpenAdvertisements(
    const OpenAdvertisementsParams& params) {
  // The typed record is itself a Variant and is passed by address. Every caller in this file
  // ignores the returned optional.
  return CallBizModel(typed::kInvokeOpenAdvertisements, &params);
}

std::optional<base::variant::Variant>
InmeetingAdvertisementsViewModel::CallClickCloseEasterEgg(
    const AdvertisementsUITypeParams& params) {
  return CallBizModel(typed::kInvokeClickCloseEasterEgg, &params);
}

std::optional<base::variant::Variant>
InmeetingAdvertisementsViewModel::CallEasterEggAnimationDidEnd(
    const AdvertisementsUITypeParams& params) {
  return CallBizModel(typed::kInvokeEasterEggAnimationDidEnd, &params);
}

std::optional<base::variant::Variant>
InmeetingAdvertisementsViewModel::CallAlertViewDidShow(const Variant* params) {
  return CallBizModel(typed::kInvokeAlertViewDidShow, params);
}

std::optional<base::variant::Variant>
InmeetingAdvertisementsViewModel::CallConfirmOpenThirdApp() {
  // This call carries no params.
  return CallBizModel(typed::kInvokeConfirmOpenThirdApp, nullptr);
}

// The extension ----------------------------------------------------------------

std::weak_ptr<framework::extension::ExtensionImpl>
InmeetingAdvertisementsViewModel::GetExtensionImpl() const {
  std::shared_ptr<framework::IExtensionInterface> extension =
      GetExtension().lock();
  framework::extension::ExtensionImpl* impl =
      extension ? extension->AsExtensionImpl() : nullptr;
  // Empty when the extension has expired or is not an ExtensionImpl.
  if (!impl) return {};
  // Shares the extension's ownership, so the weak reference lives as long
  // as the extension does.
  return std::shared_ptr<framework::extension::ExtensionImpl>(extension, impl);
}

// Does nothing when the extension is gone or is not a module extension.
void InmeetingAdvertisementsViewModel::UpdateItemStatus(bool visible) {
  std::shared_ptr<framework::extension::ExtensionImpl> impl =
      GetExtensionImpl().lock();
  zorvan::ModuleExtension* module_extension =
      impl ? impl->AsModuleExtension() : nullptr;
  if (module_extension) module_extension->UpdateItemStatus(visible);
}

}  // namespace advertisements
