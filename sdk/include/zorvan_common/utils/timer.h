// The host's timer utility. Timers fire on the UI thread.
#ifndef ZORVAN_COMMON_UTILS_TIMER_H_
#define ZORVAN_COMMON_UTILS_TIMER_H_

#include <cstdint>
#include <functional>
#include <memory>

#include "base/location.h"

namespace zorvan_common {
namespace utils {
namespace timer {

// Owned by its creator; destroying it drops any pending firing, and that is
// allowed from inside its own callback.
class ZVTimer {
 public:
  virtual ~ZVTimer() = default;

  // Arms the timer `ms` milliseconds from now, replacing any pending firing.
  // `repeat` 0 fires once; any other value fires every `ms` until stopped.
  virtual void Start(uint64_t ms, int repeat) = 0;
  // Drops the pending firing, if any.
  virtual void Stop() = 0;
  // True while a firing is pending.
  virtual bool IsRunning() const = 0;
};

// A stopped timer that runs `callback` each time it fires.
std::unique_ptr<ZVTimer> CreateTimer(std::function<void()> callback,
                                     const base::Location& location);

}  // namespace timer
}  // namespace utils
}  // namespace zorvan_common

#endif  // ZORVAN_COMMON_UTILS_TIMER_H_
