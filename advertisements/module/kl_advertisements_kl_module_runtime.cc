/*
 * Keeps the process's single declarative runtime in a constant-initialised context.
 * GetKLModuleRuntime returns an existing instance after a lock-free acquire load. Otherwise it
 * takes the spin lock, re-reads the slot, and stores and registers a new runtime with the host's
 * singleton scope, whose teardown runs DestroyKLRuntime. Widget and entry registration go through
 * the getter, so they create the runtime if it is missing.
 */
#include "advertisements/module/kl_advertisements_kl_module_runtime.h"

#include <atomic>

#include "advertisements/module/spin_lock_guard.h"
#include "base/scope_singleton.h"

namespace advertisements {
namespace {

// Constant-initialised: registrations made by other files' static objects
// may reach it before any dynamic initialisation of this file has run.
struct KLRuntimeContext : base::ScopeSingletonContext {
  std::atomic<KLAdvertisementsKLModuleRuntime*> instance{nullptr};
  std::atomic_flag lock = ATOMIC_FLAG_INIT;
};

KLRuntimeContext g_context;

void DestroyKLRuntime(base::ScopeSingletonContext* base_context) {
  auto* context = static_cast<KLRuntimeContext*>(base_context);
  KLAdvertisementsKLModuleRuntime* taken = nullptr;
  // The unlocked check skips the lock when there is nothing to take. The take itself happens under
  // the lock, so it cannot interleave with a creation.
  if (context->instance.load(std::memory_order_acquire)) {
    SpinLockGuard guard(&context->lock);
    taken = context->instance.load(std::memory_order_relaxed);
    context->instance.store(nullptr, std::memory_order_release);
  }
  // Deleted outside the lock, so the destructor can reach the getter without spinning on a held
  // lock.
  delete taken;
}

}  // namespace

KLAdvertisementsKLModuleRuntime::KLAdvertisementsKLModuleRuntime() = default;
KLAdvertisementsKLModuleRuntime::~KLAdvertisementsKLModuleRuntime() = default;

KLAdvertisementsKLModuleRuntime* GetKLModuleRuntime() {
  KLAdvertisementsKLModuleRuntime* instance =
      g_context.instance.load(std::memory_order_acquire);
  if (instance) return instance;
  SpinLockGuard guard(&g_context.lock);
  instance = g_context.instance.load(std::memory_order_relaxed);
  if (!instance) {
    instance = new KLAdvertisementsKLModuleRuntime();
    g_context.instance.store(instance, std::memory_order_release);
    base::RegisterScopeSingleton(&g_context, &DestroyKLRuntime);
  }
  return instance;
}

void RegisterKLWidget(const klui::WidgetItem& item) {
  GetKLModuleRuntime()->RegisterWidget(item);
}

void RegisterKLEntry(const klui::ext::EntryItem& item) {
  GetKLModuleRuntime()->RegisterEntry(item);
}

}  // namespace advertisements
