/*
 * Implements the runtime through which the host obtains the module's providers. Each Create method
 * returns a new provider, and the model and view model providers hold this runtime. Activate runs
 * the base activation and then initialises the process-wide declarative runtime with this runtime,
 * the manifest's configuration and the host page. Without a manifest, that last step is logged and
 * skipped.
 */
#include "advertisements/module/advertisements_module_runtime.h"

#include "advertisements/module/advertisements_extension_provider.h"
#include "advertisements/module/advertisements_model_provider.h"
#include "advertisements/module/advertisements_module.h"
#include "advertisements/module/advertisements_service_provider.h"
#include "advertisements/module/advertisements_view_model_provider_impl.h"
#include "advertisements/module/kl_advertisements_kl_module_runtime.h"
#include "advertisements/module/log_writer.h"

namespace advertisements {

// The manifest is read here, at construction. A runtime built before Activate in
// advertisements_module.cc has stored the manifest is handed an empty pointer.
AdvertisementsModuleRuntime::AdvertisementsModuleRuntime()
    : ModuleRuntimeBaseImpl(GetModuleManifest(),
                            framework::Resource::GetInstance()) {}

const char* AdvertisementsModuleRuntime::GetModuleName() { return kModuleName; }

klui::ext::KLModuleRuntime* AdvertisementsModuleRuntime::GetKLRuntime() {
  return GetKLModuleRuntime();
}

void AdvertisementsModuleRuntime::Activate() {
  ModuleRuntimeBaseImpl::Activate();
  // Fetched before the manifest check, so the declarative runtime is created even when its
  // initialisation is then skipped.
  KLAdvertisementsKLModuleRuntime* kl_runtime = GetKLModuleRuntime();
  std::shared_ptr<framework::module::ModuleManifest> manifest =
      GetModuleManifest();
  if (!manifest) {
    ADV_LOG(1) << "no manifest, declarative runtime not initialised";
    return;
  }
  const klui::ext::KLModuleConfig config =
      klui::ext::KLModuleConfig::Of(*manifest);
  kl_runtime->Init(this, config, std::string(kKLHostPage));
}

framework::IResourceProvider* AdvertisementsModuleRuntime::GetResourceProvider() {
  return framework::Resource::GetInstance();
}

void AdvertisementsModuleRuntime::OnHostHook(uintptr_t) {}

framework::IModelProvider* AdvertisementsModuleRuntime::CreateModelProvider() {
  return new AdvertisementsModelProvider(this);
}

framework::IServiceProvider* AdvertisementsModuleRuntime::CreateServiceProvider() {
  return new AdvertisementsServiceProvider();
}

framework::IViewModelProvider*
AdvertisementsModuleRuntime::CreateViewModelProvider() {
  return new AdvertisementsViewModelProviderImpl(this);
}

framework::extension::IExtensionProvider*
AdvertisementsModuleRuntime::CreateExtensionProvider() {
  return new AdvertisementsExtensionProvider();
}

}  // namespace advertisements
