/*
 * Gives each thread its own string-keyed table of raw pointers with optional release callbacks.
 * The table is created on a thread's first use, and its release callbacks run when that thread's
 * storage is destroyed at thread exit.
 */
#include "base/threading/thread_local.h"

#include <unordered_map>
#include <utility>

namespace base {
namespace threading {
namespace {

struct Slot {
  void* value = nullptr;
  ThreadLocal::ReleaseCallback release = nullptr;
};

struct Store {
  std::unordered_map<std::string, Slot> slots;
  ~Store() {
    for (auto& [key, slot] : slots) {
      if (slot.release) slot.release(slot.value);
    }
  }
};

Store& CurrentStore() {
  thread_local Store store;
  return store;
}

}  // namespace

void* ThreadLocal::GetValue(const std::string& key) {
  Store& store = CurrentStore();
  auto it = store.slots.find(key);
  return it == store.slots.end() ? nullptr : it->second.value;
}

void ThreadLocal::EnsureInitializedForCurrentThread() { CurrentStore(); }

void ThreadLocal::SetValue(const std::string& key, void* value,
                           ReleaseCallback release) {
  Slot& slot = CurrentStore().slots[key];
  // Releases the old value with its old callback, unless the same pointer is stored again, which
  // would otherwise free a value still held.
  if (slot.release && slot.value != value) slot.release(slot.value);
  slot.value = value;
  slot.release = release;
}

}  // namespace threading
}  // namespace base
