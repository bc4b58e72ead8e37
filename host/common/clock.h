// Stand-in host controls over the process clock behind the host's timers and
// server time, for tests and the demo. All calls belong on the UI thread.
#ifndef HOST_COMMON_CLOCK_H_
#define HOST_COMMON_CLOCK_H_

#include <cstddef>
#include <cstdint>
#include <functional>

namespace host {
namespace clock {

// The server time a fresh process starts from, in seconds since the epoch.
constexpr uint64_t kDefaultServerTimeSeconds = 1760000000;

// Time moves only through Advance. The default.
void UseManualClock();
// Time also moves with the wall clock and due timers fire from the Qt event
// loop of the calling thread. Advance still jumps ahead.
void UseEventLoopClock();
bool IsEventLoopClock();

// Moves the clock `ms` ahead, firing every timer that falls due on the way at
// its due time: in due-time order, ties in the order they were armed. Each
// callback's run is told to the RunObserver (run_observer.h).
void Advance(uint64_t ms);
// Milliseconds on the process clock; never goes back except by Reset.
uint64_t NowMs();

// The server time now becomes `seconds`, and runs on with the clock from
// there. Setting an earlier time steps the server clock back.
void SetServerTime(uint64_t seconds);

// Timers with a pending firing.
size_t PendingTimerCount();

// What happened to one timer: armed for `ms` milliseconds (a one-shot or
// the period of a repeating timer), fired, or stopped (a pending firing
// dropped by a stop or by the timer's destruction).
enum class TimerEvent { kArmed, kFired, kStopped };
using TimerObserver =
    std::function<void(uint64_t timer_id, TimerEvent event, uint64_t ms)>;
// Observers see every timer event of the process, in the order they were
// added; several may watch at once (a test beside the trace recorder). Told
// before the fired timer's callback runs. Add returns the id that removes it
// (0: an empty callback).
int AddTimerObserver(TimerObserver observer);
void RemoveTimerObserver(int observer_id);
// The one observer a test installs for itself: replaces what the last Set
// installed and leaves added observers alone; null removes it.
void SetTimerObserver(TimerObserver observer);

// Drops every pending firing and returns to the manual clock at 0 and the
// default server time. Live timers stay usable.
void Reset();

}  // namespace clock
}  // namespace host

#endif  // HOST_COMMON_CLOCK_H_
