/*
 * Keeps a process-wide list of app-lifecycle listeners, each stored with the owner of the code
 * that added it, and passes state-change, will-quit and activation notices out to them. Adding a
 * listener refuses null and any pointer already in the list. Removing one erases it by pointer.
 * Each notice walks a copy of the list, so a listener may add or remove others while it is being
 * told. The list also joins the unload sweep, which is given functions that erase and count its
 * records.
 */
#include "util/app_lifecycle.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "host/common/lifecycle_control.h"
#include "host/common/unload_sweep.h"

namespace util {
namespace applifecycle {
namespace {

struct Listening {
  IAppLifecycleListener* listener;
  host::unload::Owner owner;
};

std::vector<Listening>& Listeners() {
  // The list is allocated once and never deleted, so it is still there for any caller during
  // static destruction.
  static auto* listeners = new std::vector<Listening>();
  return *listeners;
}

std::vector<Listening>::iterator Find(IAppLifecycleListener* listener) {
  auto& all = Listeners();
  return std::find_if(all.begin(), all.end(),
                      [listener](const Listening& l) { return l.listener == listener; });
}

bool IsListening(IAppLifecycleListener* listener) { return Find(listener) != Listeners().end(); }

// Over a snapshot, skipping listeners removed by an earlier one.
size_t NotifyAll(const std::function<void(IAppLifecycleListener*)>& notice) {
  // A listener added during the walk is not in the copy, so it is not told this round. Example:
  // with A and B listening, if A removes B then B is skipped and the call returns 1.
  const std::vector<Listening> snapshot = Listeners();
  size_t told = 0;
  for (const Listening& listening : snapshot) {
    if (!IsListening(listening.listener)) continue;
    notice(listening.listener);
    ++told;
  }
  return told;
}

[[maybe_unused]] const bool g_swept = host::unload::JoinSweep(
    {"app-lifecycle listener", "app-lifecycle listeners", 100,
     [] { return host::unload::EraseModuleRecords(Listeners()); },
     [] { return host::unload::CountModuleRecords(Listeners()); }});

}  // namespace

bool AddAppLifecycleListener(IAppLifecycleListener* listener) {
  if (!listener || IsListening(listener)) return false;
  // The caller's owner is stored beside the listener for the sweep's erase and count functions.
  Listeners().push_back({listener, host::unload::OwnerOfCaller()});
  return true;
}

bool RemoveAppLifecycleListener(IAppLifecycleListener* listener) {
  auto it = Find(listener);
  if (it == Listeners().end()) return false;
  Listeners().erase(it);
  return true;
}

}  // namespace applifecycle
}  // namespace util

namespace host {
namespace lifecycle {

using util::applifecycle::IAppLifecycleListener;

size_t NotifyStateChanged(int64_t state) {
  return util::applifecycle::NotifyAll(
      [state](IAppLifecycleListener* l) { l->OnAppStateChanged(state); });
}

size_t NotifyWillQuit() {
  return util::applifecycle::NotifyAll(
      [](IAppLifecycleListener* l) { l->OnAppWillQuit(); });
}

size_t NotifyActivated() {
  return util::applifecycle::NotifyAll(
      [](IAppLifecycleListener* l) { l->OnAppActivated(); });
}

size_t ListenerCount() { return util::applifecycle::Listeners().size(); }

// Empties the list without telling any listener.
void Reset() { util::applifecycle::Listeners().clear(); }

}  // namespace lifecycle
}  // namespace host
