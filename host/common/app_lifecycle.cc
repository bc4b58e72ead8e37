#include "util/app_lifecycle.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "host/common/lifecycle_control.h"

namespace util {
namespace applifecycle {
namespace {

std::vector<IAppLifecycleListener*>& Listeners() {
  static auto* listeners = new std::vector<IAppLifecycleListener*>();
  return *listeners;
}

bool IsListening(IAppLifecycleListener* listener) {
  const auto& all = Listeners();
  return std::find(all.begin(), all.end(), listener) != all.end();
}

// Over a snapshot, skipping listeners removed by an earlier one.
size_t NotifyAll(const std::function<void(IAppLifecycleListener*)>& notice) {
  const std::vector<IAppLifecycleListener*> snapshot = Listeners();
  size_t told = 0;
  for (IAppLifecycleListener* listener : snapshot) {
    if (!IsListening(listener)) continue;
    notice(listener);
    ++told;
  }
  return told;
}

}  // namespace

bool AddAppLifecycleListener(IAppLifecycleListener* listener) {
  if (!listener || IsListening(listener)) return false;
  Listeners().push_back(listener);
  return true;
}

bool RemoveAppLifecycleListener(IAppLifecycleListener* listener) {
  auto& all = Listeners();
  auto it = std::find(all.begin(), all.end(), listener);
  if (it == all.end()) return false;
  all.erase(it);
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

size_t ForgetListeners() {
  const size_t count = ListenerCount();
  Reset();
  return count;
}

void Reset() { util::applifecycle::Listeners().clear(); }

}  // namespace lifecycle
}  // namespace host
