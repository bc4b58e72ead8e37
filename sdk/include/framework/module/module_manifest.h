// A module's manifest as the host keeps it.
#ifndef FRAMEWORK_MODULE_MODULE_MANIFEST_H_
#define FRAMEWORK_MODULE_MODULE_MANIFEST_H_

#include <memory>
#include <string>

#include "base/variant/variant.h"

namespace framework {
namespace module {

struct ModuleManifest {
  std::string name;
  // Written by the module when it is activated.
  std::string module_constant;
  // The module's external Qt resource file, and the root its paths live under.
  std::string qt_resource_path;
  std::string qt_resource_root;
  // The declarative UI configuration.
  base::variant::Variant klui_config;
};

}  // namespace module
}  // namespace framework

namespace zorvan {
// The host's manifest of a module, or null when it has none.
std::shared_ptr<framework::module::ModuleManifest> GetModuleConfigByName(
    const char* module_name);
}  // namespace zorvan

#endif  // FRAMEWORK_MODULE_MODULE_MANIFEST_H_
