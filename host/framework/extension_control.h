// Stand-in host: what the extension service and the extensions told the
// host, for tests and the demo.
#ifndef HOST_FRAMEWORK_EXTENSION_CONTROL_H_
#define HOST_FRAMEWORK_EXTENSION_CONTROL_H_

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "host/base/observer_list.h"
#include "base/variant/variant.h"

namespace host {

struct ExtensionRegistration {
  std::string contribution_point;
  std::string extension_id;
  std::string module;
};

struct VisibilityChange {
  std::string extension_id;
  bool visible;
};

// One ExtensionImpl::ExecuteCommand.
struct ExtensionCommand {
  std::string extension_id;
  std::string name;
  // has_args false: the arguments pointer was null.
  bool has_args = false;
  base::variant::Variant args;
};

std::vector<ExtensionRegistration> ExtensionRegistrations();
std::vector<VisibilityChange> VisibilityChanges();
// How many there are, and those from index `from` on: for a host that
// follows them as they come.
size_t VisibilityChangeCount();
std::vector<VisibilityChange> VisibilityChangesSince(size_t from);
// Called with every registration and visibility change as it happens, every
// observer in the order added; either function may be empty.
ObserverId AddExtensionObserver(std::function<void(const ExtensionRegistration&)> on_register,
                                std::function<void(const VisibilityChange&)> on_visibility);
void RemoveExtensionObserver(ObserverId id);
// One more observer, replacing the one the last SetExtensionObserver gave;
// both empty removes it.
void SetExtensionObserver(std::function<void(const ExtensionRegistration&)> on_register,
                          std::function<void(const VisibilityChange&)> on_visibility);
// Every command an extension executed, in order; observers see each as it
// happens (several may watch). Returns the id that removes it (0: an empty
// callback).
std::vector<ExtensionCommand> ExtensionCommands();
int AddExtensionCommandObserver(std::function<void(const ExtensionCommand&)> observer);
void RemoveExtensionCommandObserver(int observer_id);

// Forgets registrations, visibility changes and commands; observers stay.
void ResetExtensionService();
// Forgets the visibility changes alone.
void ForgetVisibilityChanges();

// Internal: an extension changed its item's visibility.
void RecordVisibility(const std::string& extension_id, bool visible);
// Internal: an extension executed a command.
void RecordExtensionCommand(const ExtensionCommand& command);

}  // namespace host

#endif  // HOST_FRAMEWORK_EXTENSION_CONTROL_H_
