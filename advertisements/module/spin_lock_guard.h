// A scoped busy lock over a one-byte flag, for the few process singletons
// whose creation may race.
#ifndef ADVERTISEMENTS_MODULE_SPIN_LOCK_GUARD_H_
#define ADVERTISEMENTS_MODULE_SPIN_LOCK_GUARD_H_

#include <atomic>

namespace advertisements {

class SpinLockGuard {
 public:
  explicit SpinLockGuard(std::atomic_flag* flag) : flag_(flag) {
    while (flag_->test_and_set(std::memory_order_acquire)) {
    }
  }
  SpinLockGuard(const SpinLockGuard&) = delete;
  SpinLockGuard& operator=(const SpinLockGuard&) = delete;
  ~SpinLockGuard() { flag_->clear(std::memory_order_release); }

 private:
  std::atomic_flag* flag_;
};

}  // namespace advertisements

#endif  // ADVERTISEMENTS_MODULE_SPIN_LOCK_GUARD_H_
