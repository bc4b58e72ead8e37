#include "host/common/clock.h"

#include <utility>

#include "host/common/timer_clock.h"
#include "util/time.h"

namespace host {
namespace clock {

void UseManualClock() { TimerClock::Get().UseManual(); }
void UseEventLoopClock() { TimerClock::Get().UseEventLoop(); }
bool IsEventLoopClock() { return TimerClock::Get().is_event_loop(); }
void Advance(uint64_t ms) { TimerClock::Get().Advance(ms); }
uint64_t NowMs() { return TimerClock::Get().NowMs(); }
void SetServerTime(uint64_t seconds) {
  TimerClock::Get().SetServerTime(seconds);
}
size_t PendingTimerCount() { return TimerClock::Get().PendingCount(); }
void Reset() { TimerClock::Get().Reset(); }

void SetTimerObserver(TimerObserver observer) {
  if (!observer) {
    TimerClock::Get().SetObserver(nullptr);
    return;
  }
  TimerClock::Get().SetObserver(
      [observer = std::move(observer)](TimerClock::TimerId id, int event,
                                       uint64_t ms) {
        observer(id, static_cast<TimerEvent>(event), ms);
      });
}

}  // namespace clock
}  // namespace host

namespace util {
namespace time {

uint64_t GetServerTimestamp(ClockType type) {
  uint64_t ms = host::clock::TimerClock::Get().ServerTimeMs();
  switch (type) {
    case ClockType::kServerSeconds:
      return ms / 1000;
    case ClockType::kServerMilliseconds:
      return ms;
  }
  return 0;
}

}  // namespace time
}  // namespace util
