// Stand-in host internals shared by the framework's pieces, and their
// controls for tests and the demo.
#ifndef HOST_FRAMEWORK_RUNTIME_HOOKS_H_
#define HOST_FRAMEWORK_RUNTIME_HOOKS_H_

#include <memory>
#include <string>
#include <vector>

#include "base/variant/variant.h"

namespace framework {
namespace module {
class IModuleRuntime;
}  // namespace module
}  // namespace framework

namespace host {

struct NavigateServiceCall {
  int id;
  bool has_argument;
  base::variant::Variant argument;
};

void RecordNavigateServiceCall(int id, const base::variant::Variant* in);
std::vector<NavigateServiceCall> NavigateServiceCalls();

void SetLocalizedString(int string_id, const std::string& text);
std::string LocalizedString(int string_id);

// A module runtime is being destroyed: nothing of the host may use it again.
void OnRuntimeDestroyed(framework::module::IModuleRuntime* runtime);

// Every runtime built on the host's runtime base has a lifetime token from
// its construction to its destruction; a holder of a raw runtime pointer
// keeps the token weakly and uses the pointer only while it has not
// expired. An expired token for any other runtime.
void OnRuntimeConstructed(framework::module::IModuleRuntime* runtime);
void OnRuntimeGone(framework::module::IModuleRuntime* runtime);
std::weak_ptr<const void> RuntimeLifetime(
    framework::module::IModuleRuntime* runtime);

void ResetRuntimeHooks();

}  // namespace host

#endif  // HOST_FRAMEWORK_RUNTIME_HOOKS_H_
