#include <map>
#include <string>

#include "host/common/unload_sweep.h"
#include "host/framework/image_view_model.h"
#include "host/framework/model_registry.h"
#include "host/framework/module_service_control.h"
#include "host/framework/runtime_hooks.h"

namespace framework {
namespace module {
namespace {

// The host application's model provider: every host model by id.
class HostModelProvider : public IModelProvider {
 public:
  void Init() override {}
  void UnInit() override {}
  ModelImpl* ModelOf(int model_id) override {
    return host::FindHostModel(model_id);
  }
};

// The host's own view models that module views borrow: type 52 is the view
// model of the host kit's image view.
class HostViewModelProvider : public IViewModelProvider {
 public:
  std::shared_ptr<StatefulViewModel> BuildViewModel(int type) override {
    if (type != host::kImageViewModelType) return nullptr;
    return host::MakeImageViewModel();
  }
};

class HostAppRuntime : public IModuleRuntime {
 public:
  const char* GetModuleName() override { return "host"; }
  IModelProvider* GetModelProvider() override {
    return models_present_ ? &models_ : nullptr;
  }
  IServiceProvider* GetServiceProvider() override { return nullptr; }
  IAssetProvider* GetAssetProvider() override { return nullptr; }
  IViewModelProvider* GetViewModelProvider() override { return &view_models_; }
  klui::ext::KLModuleRuntime* GetKLRuntime() override { return nullptr; }
  extension::IExtensionProvider* GetExtensionProvider() override {
    return nullptr;
  }
  bool IsActivated() override { return true; }
  void Activate() override {}
  void Unactivate() override {}
  IResourceProvider* GetResourceProvider() override { return nullptr; }
  void OnHostHook(uintptr_t) override {}

  bool models_present_ = true;

 private:
  HostModelProvider models_;
  HostViewModelProvider view_models_;
};

struct QtUi {
  IModuleService::QtUiLoad load;
  IModuleService::QtUiUnload unload;
};

class HostModuleService : public IModuleService {
 public:
  void RegisterModuleRuntimeCreator(const char* module_name,
                                    RuntimeCreator creator) override {
    const std::string name = module_name ? module_name : "";
    calls_.push_back("register_runtime " + name);
    creators_[name] = std::move(creator);
  }
  // The host un-initialises the runtime's models while the runtime is
  // still whole; the module destroys the runtime afterwards. The module's
  // callbacks go with it: their code leaves the process when the library is
  // unloaded, and replacing them at a later registration would run it.
  void UnregisterModule(const char* module_name) override {
    const std::string name = module_name ? module_name : "";
    calls_.push_back("unregister " + name);
    creators_.erase(name);
    // The callbacks are the module's code: a host keeps none of them past
    // the module's unregistration, after which the module may be unloaded.
    qt_uis_.erase(name);
    auto it = runtimes_.find(name);
    if (it != runtimes_.end()) {
      IModuleRuntime* runtime = it->second;
      runtimes_.erase(it);
      if (runtime) runtime->Unactivate();
    }
  }
  IModuleRuntime* GetHostModuleRuntime() override { return &host_runtime_; }
  HostAppRuntime& host_runtime() { return host_runtime_; }
  void RegisterQtUiModule(const char* module_name, QtUiLoad load,
                          QtUiUnload unload) override {
    const std::string name = module_name ? module_name : "";
    calls_.push_back("register_qt_ui " + name);
    qt_uis_[name] = {std::move(load), std::move(unload)};
  }

  std::map<std::string, RuntimeCreator> creators_;
  // The runtime each module's creator gave, until it is destroyed.
  std::map<std::string, IModuleRuntime*> runtimes_;
  std::map<std::string, QtUi> qt_uis_;
  std::vector<std::string> calls_;

 private:
  HostAppRuntime host_runtime_;
};

HostModuleService& ServiceInstance() {
  static auto* service = new HostModuleService();
  return *service;
}

}  // namespace

IModuleService* GetModuleService() { return &ServiceInstance(); }

ModelImpl* GetAppModuleModel(int model_id) {
  return host::FindHostModel(model_id);
}

}  // namespace module
}  // namespace framework

namespace host {

using framework::module::ServiceInstance;

framework::module::IModuleRuntime* CallRuntimeCreator(const std::string& module) {
  auto it = ServiceInstance().creators_.find(module);
  if (it == ServiceInstance().creators_.end() || !it->second) return nullptr;
  auto creator = it->second;  // the creator may re-register
  framework::module::IModuleRuntime* runtime = creator();
  if (runtime) ServiceInstance().runtimes_[module] = runtime;
  return runtime;
}

framework::module::IModuleRuntime* CreateAndActivateRuntime(
    const std::string& module) {
  framework::module::IModuleRuntime* runtime = CallRuntimeCreator(module);
  if (runtime && !runtime->IsActivated()) runtime->Activate();
  return runtime;
}

void OnRuntimeDestroyed(framework::module::IModuleRuntime* runtime) {
  auto& runtimes = ServiceInstance().runtimes_;
  for (auto it = runtimes.begin(); it != runtimes.end();) {
    it = it->second == runtime ? runtimes.erase(it) : std::next(it);
  }
}

bool HasRuntimeCreator(const std::string& module) {
  return ServiceInstance().creators_.count(module) > 0;
}

bool LoadQtUi(const std::string& module,
              framework::module::IModuleRuntime* runtime) {
  auto it = ServiceInstance().qt_uis_.find(module);
  if (it == ServiceInstance().qt_uis_.end() || !it->second.load) return false;
  auto load = it->second.load;
  load(runtime);
  return true;
}

bool UnloadQtUi(const std::string& module) {
  auto it = ServiceInstance().qt_uis_.find(module);
  if (it == ServiceInstance().qt_uis_.end() || !it->second.unload) return false;
  auto unload = it->second.unload;
  unload();
  return true;
}

bool HasQtUi(const std::string& module) {
  return ServiceInstance().qt_uis_.count(module) > 0;
}

std::vector<std::string> ModuleServiceCalls() { return ServiceInstance().calls_; }

void SetHostModelProviderPresent(bool present) {
  ServiceInstance().host_runtime().models_present_ = present;
}

std::string ForgetModuleCallbacks() {
  ServiceInstance().creators_.clear();
  ServiceInstance().qt_uis_.clear();
  return unload::SweepModuleLeftovers();
}

void ResetModuleService() {
  SetHostModelProviderPresent(true);
  ServiceInstance().creators_.clear();
  ServiceInstance().qt_uis_.clear();
  ServiceInstance().calls_.clear();
  ServiceInstance().runtimes_.clear();
}

}  // namespace host
