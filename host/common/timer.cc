#include "zorvan_common/utils/timer.h"

#include <utility>

#include "host/common/timer_clock.h"

namespace zorvan_common {
namespace utils {
namespace timer {
namespace {

using host::clock::TimerClock;

// A handle on one timer of the process clock, which owns the callback. Only
// the module makes timers here, but for the stand-in's own work (a fixture
// backend's delayed answer).
class ClockTimer : public ZVTimer {
 public:
  explicit ClockTimer(std::function<void()> callback)
      : id_(TimerClock::Get().AddTimer(std::move(callback),
                                       host::unload::OwnerOfCaller())) {}
  ~ClockTimer() override { TimerClock::Get().RemoveTimer(id_); }

  void Start(uint64_t ms, int repeat) override {
    TimerClock::Get().StartTimer(id_, ms, repeat != 0);
  }
  void Stop() override { TimerClock::Get().StopTimer(id_); }
  bool IsRunning() const override {
    return TimerClock::Get().IsTimerPending(id_);
  }

 private:
  const TimerClock::TimerId id_;
};

}  // namespace

std::unique_ptr<ZVTimer> CreateTimer(std::function<void()> callback,
                                     const base::Location& /*location*/) {
  return std::make_unique<ClockTimer>(std::move(callback));
}

}  // namespace timer
}  // namespace utils
}  // namespace zorvan_common
