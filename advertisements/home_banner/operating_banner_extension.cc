#include "advertisements/home_banner/operating_banner_extension.h"

#include <memory>

#include "advertisements/home_banner/operating_banner_view_model.h"
#include "advertisements/module/advertisements_module.h"
#include "advertisements/module/host_helpers.h"
#include "advertisements/module/log_writer.h"
#include "base/location.h"
#include "framework/model/model_impl.h"
#include "framework/module/module_runtime.h"
#include "framework/module/module_service.h"

namespace advertisements {
namespace {

constexpr unsigned kBannerDataEvent = 0;
constexpr unsigned kBannerHideEvent1 = 1;
constexpr unsigned kBannerHideEvent2 = 2;

framework::ModelImpl* HostOperatingContentModel() {
  framework::module::IModuleService* service =
      framework::module::GetModuleService();
  framework::module::IModuleRuntime* runtime =
      service ? service->GetHostModuleRuntime() : nullptr;
  framework::IModelProvider* provider =
      runtime ? runtime->GetModelProvider() : nullptr;
  return provider ? provider->ModelOf(kHostOperatingContentModelId) : nullptr;
}

}  // namespace

OperatingBannerExtension::OperatingBannerExtension() {
  framework::ModelImpl* model = HostOperatingContentModel();
  if (!model) return;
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

void OperatingBannerExtension::OnInit(const Variant*) {}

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

void OperatingBannerExtension::OnBannerDataEvent(const Variant*) {}

void OperatingBannerExtension::OnBannerHideEvent1(const Variant*) {}

void OperatingBannerExtension::OnBannerHideEvent2(const Variant*) {}

}  // namespace advertisements
