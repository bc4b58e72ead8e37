// The one process clock: pending timer firings in due order, the server time,
// and the Qt timer that wakes the queue in event-loop mode.
#ifndef HOST_COMMON_TIMER_CLOCK_H_
#define HOST_COMMON_TIMER_CLOCK_H_

#include <QElapsedTimer>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "host/base/observer_list.h"
#include "host/common/unload_sweep.h"

class QTimer;

namespace host {
namespace clock {

class TimerClock {
 public:
  using TimerId = uint64_t;

  // Never destroyed, so timers that outlive static teardown stay safe.
  static TimerClock& Get();

  TimerClock(const TimerClock&) = delete;
  TimerClock& operator=(const TimerClock&) = delete;

  // `owner`: whose code the callback is.
  TimerId AddTimer(std::function<void()> callback, unload::Owner owner);
  void RemoveTimer(TimerId id);
  void StartTimer(TimerId id, uint64_t ms, bool repeat);
  void StopTimer(TimerId id);
  bool IsTimerPending(TimerId id) const;

  void UseManual();
  void UseEventLoop();
  bool is_event_loop() const { return wake_ != nullptr; }
  void Advance(uint64_t ms);
  uint64_t NowMs() const;
  void SetServerTime(uint64_t seconds);
  uint64_t ServerTimeMs() const;
  size_t PendingCount() const { return queue_.size(); }
  struct Event {
    TimerId id;
    int event;  // a host::clock::TimerEvent
    uint64_t ms;
  };
  ObserverList<Event>& observers() { return observers_; }
  void Reset();
  // Drops the module's timers, callbacks and pending firings alike, unrun
  // and untold; their handles then do nothing. Returns how many.
  size_t ForgetModuleTimers();
  size_t ModuleTimerCount() const;

 private:
  struct Timer {
    // Shared so that a callback survives its timer being destroyed by it.
    std::shared_ptr<std::function<void()>> callback;
    bool pending = false;
    uint64_t due_ms = 0;
    uint64_t sequence = 0;
    uint64_t period_ms = 0;  // 0 for a one-shot timer.
    unload::Owner owner = unload::Owner::kHost;
  };
  // (due time, arming sequence, timer): begin() is the next firing.
  using QueueEntry = std::tuple<uint64_t, uint64_t, TimerId>;

  TimerClock();
  ~TimerClock();

  void Arm(TimerId id, Timer& timer, uint64_t due_ms);
  void Disarm(Timer& timer, TimerId id);
  void RunDue(uint64_t until_ms);
  void MoveNowTo(uint64_t ms);
  void OnWake();
  void Reschedule();
  void DropWake();
  void Tell(TimerId id, int event, uint64_t ms) const;

  std::unordered_map<TimerId, Timer> timers_;
  std::set<QueueEntry> queue_;
  TimerId next_id_ = 1;
  uint64_t next_sequence_ = 1;
  int run_depth_ = 0;
  uint64_t reset_count_ = 0;

  // Manual mode: now. Event-loop mode: now minus the wall time since the
  // switch.
  uint64_t base_ms_ = 0;
  QElapsedTimer elapsed_;
  std::unique_ptr<QTimer> wake_;
  bool in_wake_ = false;

  ObserverList<Event> observers_;

  uint64_t server_base_ms_;
  uint64_t server_set_at_ms_ = 0;
};

}  // namespace clock
}  // namespace host

#endif  // HOST_COMMON_TIMER_CLOCK_H_
