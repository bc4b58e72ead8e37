/*
 * Holds manifests by module name, set by host code through SetModuleManifest, and answers
 * zorvan::GetModuleConfigByName from them while logging each requested name in order. Each answer
 * is a fresh copy, so a caller that changes it leaves the stored manifest as it was.
 */
#include "framework/module/module_manifest.h"

#include <map>

#include "host/framework/manifest_control.h"

namespace host {
namespace {

struct Manifests {
  std::map<std::string, std::shared_ptr<framework::module::ModuleManifest>> by_name;
  std::vector<std::string> requests;
};

Manifests& GetManifests() {
  static auto* manifests = new Manifests();
  return *manifests;
}

}  // namespace

void SetModuleManifest(const std::string& module,
                       std::shared_ptr<framework::module::ModuleManifest> manifest) {
  if (manifest) {
    // A second manifest for the same name replaces the first; a null one removes the name.
    GetManifests().by_name[module] = std::move(manifest);
  } else {
    GetManifests().by_name.erase(module);
  }
}

std::vector<std::string> ManifestRequests() { return GetManifests().requests; }

void ResetManifests() {
  GetManifests().by_name.clear();
  GetManifests().requests.clear();
}

}  // namespace host

namespace zorvan {

std::shared_ptr<framework::module::ModuleManifest> GetModuleConfigByName(
    const char* module_name) {
  // A null name is looked up as the empty string, and it is still logged.
  const std::string name = module_name ? module_name : "";
  // Logged before the lookup, so names with no manifest appear in ManifestRequests too.
  host::GetManifests().requests.push_back(name);
  auto it = host::GetManifests().by_name.find(name);
  if (it == host::GetManifests().by_name.end()) return nullptr;
  // Each answer is a manifest of its own, as a host reading its
  // configuration anew would give.
  return std::make_shared<framework::module::ModuleManifest>(*it->second);
}

}  // namespace zorvan
