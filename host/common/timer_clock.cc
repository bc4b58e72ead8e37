/*
 * Keeps one process-wide clock with timers stored by id and a set of (due, sequence, id) entries
 * as the firing queue. In manual mode time moves only through Advance. In event-loop mode it adds
 * elapsed wall time, and one single-shot QTimer wakes RunDue at the earliest due time. Observers
 * are told when a timer is armed, stopped or fired. Module-owned timers can be forgotten in bulk
 * through the unload sweep. Server time is kept as an offset from local time.
 */
#include "host/common/timer_clock.h"

#include <QTimer>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "host/common/clock.h"
#include "host/common/run_observer.h"

namespace host {
namespace clock {
namespace {

constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();
// QTimer takes an int; longer waits are chained through intermediate wakes.
constexpr uint64_t kMaxWakeMs = std::numeric_limits<int>::max();

// Clamps at kNever instead of wrapping: kNever-5 plus 10 gives kNever.
uint64_t SaturatingAdd(uint64_t a, uint64_t b) {
  return b > kNever - a ? kNever : a + b;
}

uint64_t SecondsToMs(uint64_t seconds) {
  return seconds > kNever / 1000 ? kNever : seconds * 1000;
}

}  // namespace

TimerClock& TimerClock::Get() {
  static TimerClock* const clock = new TimerClock();
  return *clock;
}

TimerClock::TimerClock()
    : server_base_ms_(SecondsToMs(kDefaultServerTimeSeconds)) {}

TimerClock::~TimerClock() = default;

TimerClock::TimerId TimerClock::AddTimer(std::function<void()> callback,
                                         unload::Owner owner) {
  // Ids start at 1 and only grow; a new timer is unarmed until StartTimer.
  TimerId id = next_id_++;
  Timer& timer = timers_[id];
  timer.callback = std::make_shared<std::function<void()>>(std::move(callback));
  timer.owner = owner;
  return id;
}

void TimerClock::RemoveTimer(TimerId id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
  const bool was_pending = it->second.pending;
  Disarm(it->second, id);
  timers_.erase(it);
  Reschedule();
  // Stopped is reported only for a timer that was armed.
  if (was_pending) Tell(id, static_cast<int>(TimerEvent::kStopped), 0);
}

void TimerClock::StartTimer(TimerId id, uint64_t ms, bool repeat) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
  Timer& timer = it->second;
  // Disarming first keeps at most one queue entry per timer, so a restart replaces the old firing.
  Disarm(timer, id);
  // A zero period would fire without end within one Advance.
  timer.period_ms = repeat ? std::max<uint64_t>(ms, 1) : 0;
  Arm(id, timer, SaturatingAdd(NowMs(), ms));
  Reschedule();
  Tell(id, static_cast<int>(TimerEvent::kArmed), ms);
}

void TimerClock::StopTimer(TimerId id) {
  auto it = timers_.find(id);
  if (it == timers_.end() || !it->second.pending) return;
  Disarm(it->second, id);
  Reschedule();
  Tell(id, static_cast<int>(TimerEvent::kStopped), 0);
}

void TimerClock::Tell(TimerId id, int event, uint64_t ms) const {
  observers_.Notify({id, event, ms});
}

bool TimerClock::IsTimerPending(TimerId id) const {
  auto it = timers_.find(id);
  return it != timers_.end() && it->second.pending;
}

void TimerClock::Arm(TimerId id, Timer& timer, uint64_t due_ms) {
  timer.pending = true;
  timer.due_ms = due_ms;
  // The sequence breaks ties, so timers due in the same ms fire in the order they were armed.
  timer.sequence = next_sequence_++;
  queue_.emplace(timer.due_ms, timer.sequence, id);
}

void TimerClock::Disarm(Timer& timer, TimerId id) {
  if (!timer.pending) return;
  // Removal needs the exact tuple, so due_ms and sequence must not change while the timer is
  // armed.
  queue_.erase(QueueEntry(timer.due_ms, timer.sequence, id));
  timer.pending = false;
}

void TimerClock::UseManual() {
  if (!is_event_loop()) return;
  // Folds the elapsed wall time into base_ms_ before the wake goes, so now freezes at its current
  // value.
  base_ms_ = NowMs();
  DropWake();
}

void TimerClock::UseEventLoop() {
  if (is_event_loop()) return;
  // base_ms_ is kept and elapsed restarts, so now carries on from the manual value.
  elapsed_.start();
  wake_ = std::make_unique<QTimer>();
  wake_->setSingleShot(true);
  wake_->setTimerType(Qt::PreciseTimer);
  QObject::connect(wake_.get(), &QTimer::timeout, wake_.get(),
                   [this] { OnWake(); });
  Reschedule();
}

void TimerClock::DropWake() {
  if (!wake_) return;
  wake_->stop();
  // Deleting a QTimer from inside its own timeout is not safe.
  if (in_wake_) {
    wake_.release()->deleteLater();
  } else {
    wake_.reset();
  }
}

void TimerClock::Advance(uint64_t ms) {
  uint64_t resets = reset_count_;
  // Example: now 100 and Advance(50) give target 150; timers due by 150 run in due order, each
  // moving now to its due time, and now then ends at 150.
  uint64_t target = SaturatingAdd(NowMs(), ms);
  RunDue(target);
  // A Reset from a callback starts time afresh; the old target is void.
  if (resets == reset_count_) MoveNowTo(target);
}

uint64_t TimerClock::NowMs() const {
  if (!is_event_loop()) return base_ms_;
  return SaturatingAdd(base_ms_, static_cast<uint64_t>(elapsed_.elapsed()));
}

void TimerClock::MoveNowTo(uint64_t ms) {
  uint64_t now = NowMs();
  // Time never moves backward here.
  if (ms > now) base_ms_ += ms - now;
}

void TimerClock::RunDue(uint64_t until_ms) {
  ++run_depth_;
  while (!queue_.empty()) {
    // The entry is copied before it is erased; the queue is re-read each pass, so timers armed by
    // callbacks and due by until_ms run in this same call.
    auto [due_ms, sequence, id] = *queue_.begin();
    if (due_ms > until_ms) break;
    queue_.erase(queue_.begin());
    MoveNowTo(due_ms);
    Timer& timer = timers_.at(id);
    std::shared_ptr<std::function<void()>> callback = timer.callback;
    timer.pending = false;
    if (timer.period_ms != 0) {
      uint64_t next_ms = SaturatingAdd(due_ms, timer.period_ms);
      // Ticks the wall clock has already passed are skipped, not bunched.
      if (next_ms <= NowMs()) next_ms = SaturatingAdd(NowMs(), timer.period_ms);
      // A timer that cannot move past the end of time stops instead.
      if (next_ms > due_ms) Arm(id, timer, next_ms);
    }
    Tell(id, static_cast<int>(TimerEvent::kFired), 0);
    // The observer and the callback may start, stop or destroy any timer,
    // this one included; `timer` is not used past this point.
    if (*callback) {
      const ScopedRun run(RunObserver::Source::kTimer, callback->target_type());
      (*callback)();
    }
  }
  --run_depth_;
  Reschedule();
}

void TimerClock::OnWake() {
  in_wake_ = true;
  RunDue(NowMs());
  in_wake_ = false;
}

void TimerClock::Reschedule() {
  // While RunDue is running, the wake is set once afterwards instead of on every arm.
  if (!wake_ || run_depth_ > 0) return;
  if (queue_.empty()) {
    wake_->stop();
    return;
  }
  uint64_t due_ms = std::get<0>(*queue_.begin());
  uint64_t now = NowMs();
  uint64_t delay = due_ms > now ? due_ms - now : 0;
  // A wait longer than int's range is capped; the early wake finds nothing due and reschedules the
  // remainder.
  wake_->start(static_cast<int>(std::min(delay, kMaxWakeMs)));
}

void TimerClock::SetServerTime(uint64_t seconds) {
  server_base_ms_ = SecondsToMs(seconds);
  // Records local now, so ServerTimeMs is the server base plus the local time since then: 1000 s
  // set at local 500 gives 1,002,000 at local 2500.
  server_set_at_ms_ = NowMs();
}

uint64_t TimerClock::ServerTimeMs() const {
  return SaturatingAdd(server_base_ms_, NowMs() - server_set_at_ms_);
}

size_t TimerClock::ForgetModuleTimers() {
  std::vector<std::shared_ptr<std::function<void()>>> dropped;
  for (auto it = timers_.begin(); it != timers_.end();) {
    if (it->second.owner != unload::Owner::kModule) {
      ++it;
      continue;
    }
    Disarm(it->second, it->first);
    // The callbacks are destroyed only after the map edits, and no events are sent for them.
    dropped.push_back(std::move(it->second.callback));
    it = timers_.erase(it);
  }
  Reschedule();
  // Last: a callback's captures may destroy other timers as they go.
  const size_t count = dropped.size();
  dropped.clear();
  return count;
}

size_t TimerClock::ModuleTimerCount() const {
  size_t count = 0;
  for (const auto& entry : timers_) count += entry.second.owner == unload::Owner::kModule ? 1 : 0;
  return count;
}

// Timers survive but are unarmed, the clock leaves event-loop mode, and reset_count_ lets Advance
// notice.
void TimerClock::Reset() {
  queue_.clear();
  for (auto& [id, timer] : timers_) timer.pending = false;
  DropWake();
  base_ms_ = 0;
  server_base_ms_ = SecondsToMs(kDefaultServerTimeSeconds);
  server_set_at_ms_ = 0;
  ++reset_count_;
}

namespace {

[[maybe_unused]] const bool g_swept = unload::JoinSweep(
    {"timer", "timers", 50, [] { return TimerClock::Get().ForgetModuleTimers(); },
     [] { return TimerClock::Get().ModuleTimerCount(); }});

}  // namespace

}  // namespace clock
}  // namespace host
