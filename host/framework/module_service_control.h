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
// callbacks, open alerts (closed, their callbacks uncalled), and what the
// module should have let go itself, each kind dropped unrun and told in one
// level-1 line: live view models' handlers, posted tasks, requests in
// flight, downloads, timers, subscriptions to host models, and push,
// configuration, package and app-lifecycle listeners. A record is the
// module's by the call that made it: each of these is registered only
// through the module's interfaces (a timer of the stand-in's own work
// excepted), or posted only on its behalf. The record of calls stays.
void ForgetModuleCallbacks();

}  // namespace host

#endif  // HOST_FRAMEWORK_MODULE_SERVICE_CONTROL_H_
