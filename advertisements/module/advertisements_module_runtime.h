// The object through which the host drives the module once it is running.
#ifndef ADVERTISEMENTS_MODULE_ADVERTISEMENTS_MODULE_RUNTIME_H_
#define ADVERTISEMENTS_MODULE_ADVERTISEMENTS_MODULE_RUNTIME_H_

#include "framework/module/module_runtime_base.h"

namespace advertisements {

// The page address passed to the declarative runtime's Init during Activate.
inline constexpr char kKLHostPage[] = "zorvan://page/klui/host";

// Only one instance exists at a time: CreateAdvertisementsModuleRuntime makes it and
// UnregisterModule deletes it.
class AdvertisementsModuleRuntime
    : public framework::module::ModuleRuntimeBaseImpl {
 public:
  AdvertisementsModuleRuntime();

  const char* GetModuleName() override;
  klui::ext::KLModuleRuntime* GetKLRuntime() override;
  void Activate() override;
  framework::IResourceProvider* GetResourceProvider() override;
  // The argument is accepted and ignored; the module reacts to no host hook.
  void OnHostHook(uintptr_t argument) override;

 protected:
  // Each Create method below returns a newly allocated provider on every call.
  framework::IModelProvider* CreateModelProvider() override;
  framework::IServiceProvider* CreateServiceProvider() override;
  framework::IViewModelProvider* CreateViewModelProvider() override;
  framework::extension::IExtensionProvider* CreateExtensionProvider() override;
};

}  // namespace advertisements

#endif  // ADVERTISEMENTS_MODULE_ADVERTISEMENTS_MODULE_RUNTIME_H_
