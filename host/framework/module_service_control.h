// Stand-in host: what the module service holds, and the host's side of it,
// for tests and the demo.
#ifndef HOST_FRAMEWORK_MODULE_SERVICE_CONTROL_H_
#define HOST_FRAMEWORK_MODULE_SERVICE_CONTROL_H_

#include <string>
#include <vector>

#include "framework/module/module_service.h"

namespace host {

// Calls the registered runtime creator of a module; null when none.
framework::module::IModuleRuntime* CallRuntimeCreator(const std::string& module);
bool HasRuntimeCreator(const std::string& module);
// The creator, then the runtime's Activate unless it is active already.
framework::module::IModuleRuntime* CreateAndActivateRuntime(
    const std::string& module);

// The host's Qt UI load and unload callbacks of a module; false when the
// module registered none.
bool LoadQtUi(const std::string& module,
              framework::module::IModuleRuntime* runtime);
bool UnloadQtUi(const std::string& module);
bool HasQtUi(const std::string& module);

// Every call the module service took, in order, as short texts such as
// "register_runtime advertisements".
std::vector<std::string> ModuleServiceCalls();

// Whether the host runtime answers a model provider (the default); the
// host models stay reachable by GetAppModuleModel either way.
void SetHostModelProviderPresent(bool present);

// Forgets every registration and gives the host runtime its provider back.
void ResetModuleService();

// The host is about to unload a module's library: lets go of everything it
// holds that the module made, whose code lives in that library, so that
// nothing later runs or destroys it: the runtime creators and Qt UI
// callbacks, and the module's records of the host's services
// (host/common/unload_sweep.h): open alerts closed untold, and what the
// module should have let go itself, dropped unrun and told. The record of
// calls stays. Empty when nothing of the module is left; else the fault the
// unload fails with.
std::string ForgetModuleCallbacks();

}  // namespace host

#endif  // HOST_FRAMEWORK_MODULE_SERVICE_CONTROL_H_
