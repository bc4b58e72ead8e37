// The host's module service and model lookup.
#ifndef FRAMEWORK_MODULE_MODULE_SERVICE_H_
#define FRAMEWORK_MODULE_MODULE_SERVICE_H_

#include <functional>

#include "framework/module/module_runtime.h"

namespace framework {

class ModelImpl;

namespace module {

class IModuleService {
 public:
  using RuntimeCreator = std::function<IModuleRuntime*()>;
  using QtUiLoad = std::function<void(IModuleRuntime*)>;
  using QtUiUnload = std::function<void()>;

  virtual ~IModuleService() = default;
  virtual void RegisterModuleRuntimeCreator(const char* module_name,
                                            RuntimeCreator creator) = 0;
  virtual void UnregisterModule(const char* module_name) = 0;
  // The host application's own runtime.
  virtual IModuleRuntime* GetHostModuleRuntime() = 0;
  virtual void RegisterQtUiModule(const char* module_name, QtUiLoad load,
                                  QtUiUnload unload) = 0;
};

IModuleService* GetModuleService();

// A host model by id, or null.
ModelImpl* GetAppModuleModel(int model_id);

}  // namespace module
}  // namespace framework

#endif  // FRAMEWORK_MODULE_MODULE_SERVICE_H_
