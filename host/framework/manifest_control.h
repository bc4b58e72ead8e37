// Stand-in host: the manifests the host answers with, for tests and the demo.
#ifndef HOST_FRAMEWORK_MANIFEST_CONTROL_H_
#define HOST_FRAMEWORK_MANIFEST_CONTROL_H_

#include <memory>
#include <string>
#include <vector>

#include "framework/module/module_manifest.h"

namespace host {

// Null removes the module's manifest: the host then has none for it.
void SetModuleManifest(const std::string& module,
                       std::shared_ptr<framework::module::ModuleManifest> manifest);
// Every name the host was asked for, in order.
std::vector<std::string> ManifestRequests();
void ResetManifests();

}  // namespace host

#endif  // HOST_FRAMEWORK_MANIFEST_CONTROL_H_
