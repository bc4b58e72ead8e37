/*
 * Keeps a process-wide list of (context, destroy) pairs and runs them at EndSingletonScope in
 * reverse registration order. Registration ignores a null context or a null callback. The list is
 * taken out under the mutex and emptied before any callback runs. Entries registered during
 * teardown therefore wait for the next EndSingletonScope, and ScopeSingletonCount reports only
 * those.
 */
#include "base/scope_singleton.h"

#include <mutex>
#include <utility>
#include <vector>

#include "host/base/scope_control.h"

namespace base {
namespace {

struct Entry {
  ScopeSingletonContext* context;
  ScopeSingletonDestroy destroy;
};

struct Scope {
  std::mutex mutex;
  std::vector<Entry> entries;
};

// Reachable during static initialisation of any library.
Scope& GetScope() {
  static Scope* scope = new Scope();
  return *scope;
}

}  // namespace

void RegisterScopeSingleton(ScopeSingletonContext* context,
                            ScopeSingletonDestroy destroy) {
  if (!context || !destroy) return;
  Scope& s = GetScope();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.entries.push_back({context, destroy});
}

void EndSingletonScope() {
  Scope& s = GetScope();
  std::vector<Entry> entries;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    entries.swap(s.entries);
  }
  // Outside the lock: a destroy callback may register a singleton anew.
  for (auto it = entries.rbegin(); it != entries.rend(); ++it)
    it->destroy(it->context);
}

size_t ScopeSingletonCount() {
  Scope& s = GetScope();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.entries.size();
}

}  // namespace base
