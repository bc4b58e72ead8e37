// The host's bases of a module runtime and its providers.
#ifndef FRAMEWORK_MODULE_MODULE_RUNTIME_BASE_H_
#define FRAMEWORK_MODULE_MODULE_RUNTIME_BASE_H_

#include <map>
#include <memory>
#include <vector>

#include "framework/module/module_manifest.h"
#include "framework/module/module_runtime.h"

namespace framework {

class Service {
 public:
  virtual ~Service() = default;
  // Numbered call; out may be null when no result is wanted.
  virtual bool Call(int id, const base::variant::Variant* in,
                    base::variant::Variant* out) = 0;
};

class Resource : public IResourceProvider {
 public:
  static Resource* GetInstance();
};

class ModelProviderBaseImpl : public IModelProvider {
 public:
  explicit ModelProviderBaseImpl(module::IModuleRuntime* runtime);
  ~ModelProviderBaseImpl() override;
  void Init() override;
  // Un-initialises every model made so far; they stay until destruction.
  void UnInit() override;
  // Made once per id through CreateModelById and initialised; kept after.
  ModelImpl* ModelOf(int model_id) override;

 protected:
  virtual ModelImpl* CreateModelById(int model_id) = 0;
  module::IModuleRuntime* runtime() const { return runtime_; }

 private:
  struct Held {
    std::unique_ptr<ModelImpl> model;
    bool initialised;
  };
  module::IModuleRuntime* runtime_;
  std::map<int, size_t> index_;
  std::vector<Held> models_;  // in creation order
  bool in_uninit_ = false;
};

class ServiceProviderBaseImpl : public IServiceProvider {
 public:
  ServiceProviderBaseImpl();
  ~ServiceProviderBaseImpl() override;
  void Init() override;
  void UnInit() override;
  Service* ServiceOf(int service_id) override;
  Service* GetRouterService() override;
  Service* GetNavigateService() override;
  Service* GetExtensionViewService() override;

 protected:
  virtual Service* CreateServiceById(int service_id) = 0;

 private:
  std::map<int, std::unique_ptr<Service>> services_;
};

class ViewModelProviderBaseImpl : public IViewModelProvider {
 public:
  explicit ViewModelProviderBaseImpl(module::IModuleRuntime* runtime);
  ~ViewModelProviderBaseImpl() override;
  // CreateViewModel, then the framework's set-up: the runtime, InitState.
  std::shared_ptr<StatefulViewModel> BuildViewModel(int type) override;

 protected:
  virtual std::shared_ptr<StatefulViewModel> CreateViewModel(int type) = 0;

 private:
  module::IModuleRuntime* runtime_;
};

namespace module {

class ModuleRuntimeBaseImpl : public IModuleRuntime {
 public:
  ModuleRuntimeBaseImpl(std::shared_ptr<ModuleManifest> manifest,
                        IResourceProvider* resources);
  // Destroys the providers; models still initialised are un-initialised.
  ~ModuleRuntimeBaseImpl() override;

  IModelProvider* GetModelProvider() override;
  IServiceProvider* GetServiceProvider() override;
  IAssetProvider* GetAssetProvider() override;
  IViewModelProvider* GetViewModelProvider() override;
  extension::IExtensionProvider* GetExtensionProvider() override;
  bool IsActivated() override;
  // Creates the four providers and initialises the model and service ones.
  void Activate() override;
  // Un-initialises the model and service providers; they stay.
  void Unactivate() override;
  IResourceProvider* GetResourceProvider() override;
  void OnHostHook(uintptr_t) override {}

  const std::shared_ptr<ModuleManifest>& manifest() const { return manifest_; }

 protected:
  virtual IModelProvider* CreateModelProvider() = 0;
  virtual IServiceProvider* CreateServiceProvider() = 0;
  virtual IViewModelProvider* CreateViewModelProvider() = 0;
  virtual extension::IExtensionProvider* CreateExtensionProvider() = 0;

 private:
  std::shared_ptr<ModuleManifest> manifest_;
  IResourceProvider* resources_;
  std::unique_ptr<IModelProvider> model_provider_;
  std::unique_ptr<IServiceProvider> service_provider_;
  std::unique_ptr<IViewModelProvider> view_model_provider_;
  std::unique_ptr<extension::IExtensionProvider> extension_provider_;
  bool activated_ = false;
};

}  // namespace module
}  // namespace framework

#endif  // FRAMEWORK_MODULE_MODULE_RUNTIME_BASE_H_
