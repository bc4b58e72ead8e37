/*
 * Records what extensions tell the host (service registrations, item visibility changes and
 * executed commands) in one process-wide state, and passes each to observers as it is recorded.
 * RegisterExtension and RecordVisibility both notify one observer list with an ExtensionNotice
 * that has one pointer set, and the wrapper from MakeObserver sends it to the matching callback;
 * commands have their own list. ExtensionImpl and ExtensionProviderBase give extensions default
 * behaviour: an item map with id, type and visible true, and commands that are logged rather than
 * run. Resetting clears the records but keeps the observers.
 */
#include "framework/extension/extension.h"

#include <cstddef>

#include "host/base/observer_list.h"
#include "host/framework/extension_control.h"

namespace host {
namespace {

// One of the two, told to every observer.
struct ExtensionNotice {
  // These point at a local of the notifying function, so an observer must copy whatever it keeps
  // past the call.
  const ExtensionRegistration* registration = nullptr;
  const VisibilityChange* visibility = nullptr;
};

// The records only grow until ResetExtensionService or ForgetVisibilityChanges; every query
// returns a copy.
struct ExtensionState {
  std::vector<ExtensionRegistration> registrations;
  std::vector<VisibilityChange> visibility;
  ObserverList<ExtensionNotice> observers;
  std::vector<ExtensionCommand> commands;
  ObserverList<ExtensionCommand> command_observers;
};

ObserverList<ExtensionNotice>::Observer MakeObserver(
    std::function<void(const ExtensionRegistration&)> on_register,
    std::function<void(const VisibilityChange&)> on_visibility) {
  // With both empty the result is null rather than a wrapper that ignores every notice.
  if (!on_register && !on_visibility) return nullptr;
  return [on_register = std::move(on_register),
          on_visibility = std::move(on_visibility)](const ExtensionNotice& notice) {
    // Each callback is checked on its own, so either may be left empty; a notice carries one
    // pointer, so at most one of the two runs.
    if (notice.registration && on_register) on_register(*notice.registration);
    if (notice.visibility && on_visibility) on_visibility(*notice.visibility);
  };
}

ExtensionState& State() {
  // Allocated once and never freed, so it stays usable during static initialisation and
  // destruction in other files.
  static auto* state = new ExtensionState();
  return *state;
}

class HostExtensionService : public framework::extension::IExtensionService {
 public:
  void RegisterExtension(const char* contribution_point,
                         const framework::ExtensionInfo& info) override {
    // A null contribution point is stored as an empty string, because a std::string cannot be
    // built from null.
    ExtensionRegistration r{contribution_point ? contribution_point : "",
                            info.id, info.module};
    State().registrations.push_back(r);
    // The record is pushed before notifying, so an observer that calls ExtensionRegistrations
    // already sees this one.
    State().observers.Notify({&r, nullptr});
  }
};

}  // namespace

std::vector<ExtensionRegistration> ExtensionRegistrations() {
  return State().registrations;
}

std::vector<VisibilityChange> VisibilityChanges() { return State().visibility; }

size_t VisibilityChangeCount() { return State().visibility.size(); }

std::vector<VisibilityChange> VisibilityChangesSince(size_t from) {
  const std::vector<VisibilityChange>& all = State().visibility;
  // A start at or past the end gives an empty result instead of an invalid range; with 5 changes,
  // from 3 gives the last two, and from 5 or 7 gives none.
  if (from >= all.size()) return {};
  return std::vector<VisibilityChange>(all.begin() + static_cast<std::ptrdiff_t>(from), all.end());
}

void SetExtensionObserver(
    std::function<void(const ExtensionRegistration&)> on_register,
    std::function<void(const VisibilityChange&)> on_visibility) {
  State().observers.Set(MakeObserver(std::move(on_register), std::move(on_visibility)));
}

ObserverId AddExtensionObserver(
    std::function<void(const ExtensionRegistration&)> on_register,
    std::function<void(const VisibilityChange&)> on_visibility) {
  return State().observers.Add(MakeObserver(std::move(on_register), std::move(on_visibility)));
}

void RemoveExtensionObserver(ObserverId id) { State().observers.Remove(id); }

std::vector<ExtensionCommand> ExtensionCommands() { return State().commands; }

int AddExtensionCommandObserver(
    std::function<void(const ExtensionCommand&)> observer) {
  return State().command_observers.Add(std::move(observer));
}

void RemoveExtensionCommandObserver(int observer_id) {
  State().command_observers.Remove(observer_id);
}

// The observer lists are left alone, so watchers stay attached across a reset.
void ResetExtensionService() {
  State().registrations.clear();
  State().visibility.clear();
  State().commands.clear();
}

void ForgetVisibilityChanges() { State().visibility.clear(); }

void RecordExtensionCommand(const ExtensionCommand& command) {
  State().commands.push_back(command);
  State().command_observers.Notify(command);
}

void RecordVisibility(const std::string& extension_id, bool visible) {
  VisibilityChange v{extension_id, visible};
  State().visibility.push_back(v);
  // Recorded first, then notified, in the same order as registrations.
  State().observers.Notify({nullptr, &v});
}

}  // namespace host

namespace framework {
namespace extension {

ExtensionImpl::ExtensionImpl() = default;
ExtensionImpl::~ExtensionImpl() = default;

void ExtensionImpl::OnInit(const base::variant::Variant*) {}
void ExtensionImpl::OnUninit() {}
module::IModuleRuntime* ExtensionImpl::GetModuleRuntime() { return nullptr; }

void ExtensionImpl::SetViewModel(std::weak_ptr<ViewModel> view_model) {
  view_model_ = std::move(view_model);
}

base::variant::Variant ExtensionImpl::GetItem() {
  base::variant::Variant item = base::variant::Variant::EmptyMap();
  item.Set("id", extension_id_);
  item.Set("view_model_type", GetViewModelType());
  // The defaults are set first and InnerHandleGetItem runs last, so anything it sets on the same
  // keys wins.
  GetItemVisible(&item);
  InnerHandleGetItem(&item);
  return item;
}

// Nothing is run; the call is recorded and always reports success, and the arguments are copied
// only when the pointer is non-null.
bool ExtensionImpl::ExecuteCommand(const std::string& name,
                                   const base::variant::Variant* args) {
  host::ExtensionCommand command;
  command.extension_id = extension_id_;
  command.name = name;
  command.has_args = args != nullptr;
  if (args) command.args = *args;
  host::RecordExtensionCommand(command);
  return true;
}

void ExtensionImpl::GetItemVisible(base::variant::Variant* item) {
  if (item) item->Set("visible", true);
}

void ExtensionImpl::InnerHandleGetItem(base::variant::Variant*) {}

ExtensionProviderBase::ExtensionProviderBase() = default;
ExtensionProviderBase::~ExtensionProviderBase() = default;

std::shared_ptr<IExtensionInterface> ExtensionProviderBase::BuildExtension(
    const ExtensionBuilderParam& param) {
  std::shared_ptr<IExtensionInterface> extension = InnerBuild(param);
  // A provider that builds nothing gets null back, with no id set and no OnInit.
  if (!extension) return nullptr;
  // The id is set before OnInit, so initialisation can already read it.
  extension->SetExtensionId(param.extension_id);
  extension->OnInit(&param.params);
  return extension;
}

IExtensionService* GetExtensionService() {
  // One service for the whole process, never freed.
  static auto* service = new host::HostExtensionService();
  return service;
}

}  // namespace extension
}  // namespace framework

namespace zorvan {

void ModuleExtension::UpdateItemStatus(bool visible) {
  // Goes through RecordVisibility, so the change lands in VisibilityChanges and reaches every
  // extension observer.
  host::RecordVisibility(extension_id(), visible);
}

}  // namespace zorvan
