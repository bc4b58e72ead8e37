/*
 * Forwards the clock controls to the single TimerClock instance and adapts timer observers to its
 * event type. Server timestamps come from the same clock in milliseconds and are divided down to
 * seconds when asked for.
 */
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

namespace {

ObserverList<TimerClock::Event>::Observer Adapt(TimerObserver observer) {
  // An empty observer becomes null, so Add returns 0 for it and Set removes the observer that Set
  // installed before.
  if (!observer) return nullptr;
  return [observer = std::move(observer)](const TimerClock::Event& e) {
    // The event is cast value for value, so TimerClock's event values must line up with
    // TimerEvent's.
    observer(e.id, static_cast<TimerEvent>(e.event), e.ms);
  };
}

}  // namespace

void SetTimerObserver(TimerObserver observer) {
  TimerClock::Get().observers().Set(Adapt(std::move(observer)));
}

int AddTimerObserver(TimerObserver observer) {
  return TimerClock::Get().observers().Add(Adapt(std::move(observer)));
}

void RemoveTimerObserver(int observer_id) {
  TimerClock::Get().observers().Remove(observer_id);
}

}  // namespace clock
}  // namespace host

namespace util {
namespace time {

uint64_t GetServerTimestamp(ClockType type) {
  uint64_t ms = host::clock::TimerClock::Get().ServerTimeMs();
  switch (type) {
    case ClockType::kServerSeconds:
      // Integer division drops the milliseconds: 1760000000123 ms gives 1760000000 s.
      return ms / 1000;
    case ClockType::kServerMilliseconds:
      return ms;
  }
  return 0;
}

}  // namespace time
}  // namespace util
