// The module runtime and the provider interfaces the host drives a module
// through.
#ifndef FRAMEWORK_MODULE_MODULE_RUNTIME_H_
#define FRAMEWORK_MODULE_MODULE_RUNTIME_H_

#include <cstdint>
#include <memory>
#include <string>

namespace klui {
namespace ext {
class KLModuleRuntime;
}  // namespace ext
}  // namespace klui

namespace framework {

class ModelImpl;
class Service;
class StatefulViewModel;
class IExtensionInterface;
struct ExtensionBuilderParam;

class IModelProvider {
 public:
  virtual ~IModelProvider() = default;
  virtual void Init() = 0;
  virtual void UnInit() = 0;
  // The same model for the same id every time; null for an unknown id.
  virtual ModelImpl* ModelOf(int model_id) = 0;
};

class IServiceProvider {
 public:
  virtual ~IServiceProvider() = default;
  virtual void Init() = 0;
  virtual void UnInit() = 0;
  virtual Service* ServiceOf(int service_id) = 0;
  virtual Service* GetRouterService() = 0;
  virtual Service* GetNavigateService() = 0;
  virtual Service* GetExtensionViewService() = 0;
};

class IAssetProvider {
 public:
  virtual ~IAssetProvider() = default;
  virtual std::string GetLocalizedString(int string_id) = 0;
};

class IViewModelProvider {
 public:
  virtual ~IViewModelProvider() = default;
  virtual std::shared_ptr<StatefulViewModel> BuildViewModel(int type) = 0;
};

class IResourceProvider {
 public:
  virtual ~IResourceProvider() = default;
};

namespace extension {
class IExtensionProvider {
 public:
  virtual ~IExtensionProvider() = default;
  virtual std::shared_ptr<IExtensionInterface> BuildExtension(
      const ExtensionBuilderParam& param) = 0;
};
}  // namespace extension

namespace module {

class IModuleRuntime {
 public:
  virtual ~IModuleRuntime() = default;
  virtual const char* GetModuleName() = 0;
  virtual IModelProvider* GetModelProvider() = 0;
  virtual IServiceProvider* GetServiceProvider() = 0;
  virtual IAssetProvider* GetAssetProvider() = 0;
  virtual IViewModelProvider* GetViewModelProvider() = 0;
  virtual klui::ext::KLModuleRuntime* GetKLRuntime() = 0;
  virtual extension::IExtensionProvider* GetExtensionProvider() = 0;
  virtual bool IsActivated() = 0;
  virtual void Activate() = 0;
  virtual void Unactivate() = 0;
  virtual IResourceProvider* GetResourceProvider() = 0;
  // A host hook with one pointer-sized argument.
  virtual void OnHostHook(uintptr_t argument) = 0;
};

}  // namespace module
}  // namespace framework

#endif  // FRAMEWORK_MODULE_MODULE_RUNTIME_H_
