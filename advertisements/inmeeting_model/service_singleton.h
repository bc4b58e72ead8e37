// The process slot of one advertisement service: created on first use under
// a spin lock, registered with the host's singleton scope, and destroyed
// when the host ends that scope. A later first use creates a new instance.
#ifndef ADVERTISEMENTS_INMEETING_MODEL_SERVICE_SINGLETON_H_
#define ADVERTISEMENTS_INMEETING_MODEL_SERVICE_SINGLETON_H_

#include <atomic>
#include <memory>

#include "advertisements/module/spin_lock_guard.h"
#include "base/scope_singleton.h"

namespace advertisements {

// `Service` befriends this class: its constructor and destructor are private.
template <typename Service>
class ServiceSingleton {
 public:
  static Service* Get() {
    if (Service* existing = GetExisting()) return existing;
    SpinLockGuard guard(&context_.lock);
    std::shared_ptr<Service>* slot =
        context_.instance.load(std::memory_order_relaxed);
    if (!slot) {
      slot = new std::shared_ptr<Service>(new Service(), Deleter());
      context_.instance.store(slot, std::memory_order_release);
      base::RegisterScopeSingleton(&context_, &Destroy);
    }
    return slot->get();
  }

  // Never creates, so that code running at teardown does not bring the
  // service back.
  static Service* GetExisting() {
    std::shared_ptr<Service>* slot =
        context_.instance.load(std::memory_order_acquire);
    return slot ? slot->get() : nullptr;
  }

 private:
  // Constant-initialised, so that it is usable whenever the first use comes.
  struct Context : base::ScopeSingletonContext {
    // A heap copy of the owning pointer; null while there is no instance.
    std::atomic<std::shared_ptr<Service>*> instance{nullptr};
    std::atomic_flag lock = ATOMIC_FLAG_INIT;
  };

  // Destroys the instance the way the host's singleton allocator does.
  struct Deleter {
    void operator()(Service* service) const { delete service; }
  };

  static void Destroy(base::ScopeSingletonContext* base_context) {
    auto* context = static_cast<Context*>(base_context);
    std::shared_ptr<Service>* taken = nullptr;
    if (context->instance.load(std::memory_order_acquire)) {
      SpinLockGuard guard(&context->lock);
      taken = context->instance.exchange(nullptr, std::memory_order_acq_rel);
    }
    // Outside the lock: the service's destruction may reach code that asks
    // for the instance again.
    delete taken;
  }

  static inline Context context_;
};

}  // namespace advertisements

#endif  // ADVERTISEMENTS_INMEETING_MODEL_SERVICE_SINGLETON_H_
