/*
 * Drives ZVTimer through the host's manual clock. host::clock::Advance moves time forward and
 * fires each timer that falls due within the jump at its own due time, in due order, with ties
 * broken by arming order. PendingTimerCount shows how many firings are queued. The fixture resets
 * the clock before and after each test, which zeroes time, drops pending firings and restores the
 * default server time. Later tests switch to the Qt event-loop clock and install an observer that
 * hears arming, firing and stopping by timer id.
 */
#include "zorvan_common/utils/timer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/common/clock.h"
#include "util/time.h"

namespace {

using zorvan_common::utils::timer::CreateTimer;
using zorvan_common::utils::timer::ZVTimer;

// This is above the 32-bit int maximum of 2,147,483,647, so it exercises durations that do not fit
// an int.
constexpr uint64_t kBeyondIntMs = 3'000'000'000;

std::unique_ptr<ZVTimer> MakeTimer(std::function<void()> callback) {
  return CreateTimer(std::move(callback), base::Location());
}

// Records the clock at every firing.
class FiringLog {
 public:
  // The closure captures this, so a log must outlive every timer given its callback. The tests
  // declare the log before the timer, so the log is destroyed after it.
  std::function<void()> Callback() {
    return [this] { times_.push_back(host::clock::NowMs()); };
  }
  const std::vector<uint64_t>& times() const { return times_; }

 private:
  std::vector<uint64_t> times_;
};

class TimerTest : public ::testing::Test {
 protected:
  void SetUp() override { host::clock::Reset(); }
  void TearDown() override { host::clock::Reset(); }
};

TEST_F(TimerTest, OneShotFiresOnceAtItsDueTime) {
  const uint64_t durations[] = {0, 1, 5000, kBeyondIntMs};
  for (uint64_t ms : durations) {
    SCOPED_TRACE(ms);
    host::clock::Reset();
    FiringLog log;
    auto timer = MakeTimer(log.Callback());
    EXPECT_FALSE(timer->IsRunning());
    timer->Start(ms, 0);
    EXPECT_TRUE(timer->IsRunning());
    // Advancing to one millisecond short of the due time and then the last millisecond pins the
    // firing to exactly ms. A zero duration fires on a zero advance.
    if (ms > 0) {
      host::clock::Advance(ms - 1);
      EXPECT_TRUE(log.times().empty());
      host::clock::Advance(1);
    } else {
      host::clock::Advance(0);
    }
    EXPECT_EQ(log.times(), std::vector<uint64_t>{ms});
    EXPECT_FALSE(timer->IsRunning());
    // A one-shot timer does not fire again, even across three more periods.
    host::clock::Advance(ms * 3 + 10);
    EXPECT_EQ(log.times().size(), 1u);
    EXPECT_EQ(host::clock::PendingTimerCount(), 0u);
  }
}

TEST_F(TimerTest, AnyNonZeroSecondArgumentRepeatsEveryPeriod) {
  // Any non-zero second argument, negative included, makes the timer repeat until it is stopped.
  const int repeats[] = {1, -1, 7};
  for (int repeat : repeats) {
    SCOPED_TRACE(repeat);
    host::clock::Reset();
    FiringLog log;
    auto timer = MakeTimer(log.Callback());
    timer->Start(100, repeat);
    host::clock::Advance(99);
    EXPECT_TRUE(log.times().empty());
    // One jump across several periods fires each of them at its own time.
    host::clock::Advance(251);
    EXPECT_EQ(log.times(), (std::vector<uint64_t>{100, 200, 300}));
    EXPECT_TRUE(timer->IsRunning());
    timer->Stop();
    EXPECT_FALSE(timer->IsRunning());
    host::clock::Advance(1000);
    EXPECT_EQ(log.times().size(), 3u);
  }
}

TEST_F(TimerTest, StoppedOrDestroyedBeforeDueNeverFires) {
  int fired = 0;
  auto stopped = MakeTimer([&] { ++fired; });
  auto destroyed = MakeTimer([&] { ++fired; });
  stopped->Start(100, 0);
  destroyed->Start(100, 1);
  EXPECT_EQ(host::clock::PendingTimerCount(), 2u);
  host::clock::Advance(50);
  stopped->Stop();
  destroyed.reset();
  // Both Stop and destroying the timer take its pending firing out of the queue.
  EXPECT_EQ(host::clock::PendingTimerCount(), 0u);
  host::clock::Advance(1000);
  EXPECT_EQ(fired, 0);
  // A stopped timer can be started again.
  stopped->Start(10, 0);
  host::clock::Advance(10);
  EXPECT_EQ(fired, 1);
}

TEST_F(TimerTest, RestartReplacesThePendingFiring) {
  FiringLog log;
  auto timer = MakeTimer(log.Callback());
  timer->Start(100, 1);
  host::clock::Advance(50);
  // Restarting at 50 drops the repeating firing due at 100 and arms a one-shot due at 50 + 100 =
  // 150.
  timer->Start(100, 0);
  EXPECT_EQ(host::clock::PendingTimerCount(), 1u);
  host::clock::Advance(1000);
  EXPECT_EQ(log.times(), std::vector<uint64_t>{150});
}

TEST_F(TimerTest, DestroyedInsideItsOwnCallback) {
  const int repeats[] = {0, 1};
  for (int repeat : repeats) {
    SCOPED_TRACE(repeat);
    host::clock::Reset();
    std::unique_ptr<ZVTimer> timer;
    std::string seen;
    std::string captured = "still alive after the reset";
    // The timer is captured by reference so the callback can destroy its own holder. captured is
    // copied into the closure and must still be readable after that reset, for both one-shot and
    // repeating timers.
    timer = MakeTimer([&timer, &seen, captured] {
      timer.reset();
      // The closure itself must outlive the timer that held it.
      seen = captured;
    });
    timer->Start(10, repeat);
    host::clock::Advance(100);
    EXPECT_EQ(timer, nullptr);
    EXPECT_EQ(seen, captured);
    EXPECT_EQ(host::clock::PendingTimerCount(), 0u);
  }
}

TEST_F(TimerTest, CallbackStartsTimers) {
  FiringLog log;
  std::unique_ptr<ZVTimer> immediate;
  std::unique_ptr<ZVTimer> later;
  int own_firings = 0;
  std::unique_ptr<ZVTimer> first;
  // The firing at 100 logs 100, starts immediate (due at 100, fired in the same Advance) and later
  // (due at 150), and rearms first for 1100. The second firing repeats this at 1100 and 1150, and
  // own_firings reaching 2 stops the rearming.
  first = MakeTimer([&] {
    log.Callback()();
    immediate = MakeTimer(log.Callback());
    immediate->Start(0, 0);
    later = MakeTimer(log.Callback());
    later->Start(50, 0);
    // A one-shot timer may arm itself again.
    if (++own_firings < 2) first->Start(1000, 0);
  });
  first->Start(100, 0);
  host::clock::Advance(150);
  EXPECT_EQ(log.times(), (std::vector<uint64_t>{100, 100, 150}));
  host::clock::Advance(1000);
  EXPECT_EQ(own_firings, 2);
  EXPECT_EQ(log.times(),
            (std::vector<uint64_t>{100, 100, 150, 1100, 1100, 1150}));
}

TEST_F(TimerTest, CallbackStopsOrDestroysAnotherDueTimer) {
  int fired = 0;
  std::unique_ptr<ZVTimer> stopped = MakeTimer([&] { ++fired; });
  std::unique_ptr<ZVTimer> destroyed = MakeTimer([&] { ++fired; });
  auto first = MakeTimer([&] {
    stopped->Stop();
    destroyed.reset();
  });
  // All three fall due at 100. first was armed first and so runs first, and its callback stops one
  // timer and destroys the other before either gets its turn.
  first->Start(100, 0);
  stopped->Start(100, 0);
  destroyed->Start(100, 1);
  host::clock::Advance(500);
  EXPECT_EQ(fired, 0);
}

TEST_F(TimerTest, FiringOrder) {
  struct Start {
    const char* name;
    uint64_t advance_before;
    uint64_t ms;
  };
  struct Case {
    const char* label;
    std::vector<Start> starts;
    std::string order;
  };
  // Equal due times fire in arming order, and an earlier due time fires first. b, armed at 40 for
  // 60, ties a at 100 and follows it. Restarting a moves it behind b.
  const Case cases[] = {
      {"same due, start order",
       {{"a", 0, 100}, {"b", 0, 100}, {"c", 0, 100}},
       "abc"},
      {"due order over start order",
       {{"a", 0, 300}, {"b", 0, 100}, {"c", 0, 200}},
       "bca"},
      {"same due, armed at different times",
       {{"a", 0, 100}, {"b", 40, 60}},
       "ab"},
      {"restart goes behind its ties",
       {{"a", 0, 100}, {"b", 0, 100}, {"a", 0, 100}},
       "ba"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    host::clock::Reset();
    std::string order;
    std::vector<std::pair<std::string, std::unique_ptr<ZVTimer>>> timers;
    auto find = [&](const std::string& name) -> ZVTimer& {
      for (auto& [n, t] : timers) {
        if (n == name) return *t;
      }
      // A name's timer is created on its first use, and its closure appends a copy of the name to
      // order.
      timers.emplace_back(name, MakeTimer([&order, name] { order += name; }));
      return *timers.back().second;
    };
    for (const Start& s : c.starts) {
      host::clock::Advance(s.advance_before);
      find(s.name).Start(s.ms, 0);
    }
    host::clock::Advance(1000);
    EXPECT_EQ(order, c.order);
  }
}

TEST_F(TimerTest, ServerTimeRunsWithTheClockAndCanStepBack) {
  using util::time::ClockType;
  using util::time::GetServerTimestamp;
  EXPECT_EQ(GetServerTimestamp(ClockType::kServerSeconds),
            host::clock::kDefaultServerTimeSeconds);
  host::clock::Advance(1500);
  // 1500 ms adds one whole second to the seconds reading, which rounds down, while the
  // milliseconds reading adds all 1500.
  EXPECT_EQ(GetServerTimestamp(ClockType::kServerSeconds),
            host::clock::kDefaultServerTimeSeconds + 1);
  EXPECT_EQ(GetServerTimestamp(ClockType::kServerMilliseconds),
            host::clock::kDefaultServerTimeSeconds * 1000 + 1500);

  host::clock::SetServerTime(2'000'000'000);
  EXPECT_EQ(GetServerTimestamp(ClockType::kServerSeconds), 2'000'000'000u);
  host::clock::Advance(20'000);
  EXPECT_EQ(GetServerTimestamp(ClockType::kServerSeconds), 2'000'000'020u);
  // A server time earlier than the current one steps the reading back, while NowMs stays at 1500 +
  // 20000 = 21500.
  host::clock::SetServerTime(1'999'999'990);
  EXPECT_EQ(GetServerTimestamp(ClockType::kServerSeconds), 1'999'999'990u);
  // The process clock itself never goes back.
  EXPECT_EQ(host::clock::NowMs(), 21'500u);

  EXPECT_EQ(GetServerTimestamp(static_cast<ClockType>(0)), 0u);
}

TEST_F(TimerTest, ResetDropsPendingFiringsAndKeepsTimersUsable) {
  int fired = 0;
  auto timer = MakeTimer([&] { ++fired; });
  timer->Start(100, 1);
  host::clock::SetServerTime(5);
  host::clock::Advance(50);
  // Reset zeroes the clock, drops the pending firing, marks the timer not running and restores the
  // default server time. The timer object stays usable.
  host::clock::Reset();
  EXPECT_EQ(host::clock::NowMs(), 0u);
  EXPECT_EQ(host::clock::PendingTimerCount(), 0u);
  EXPECT_FALSE(timer->IsRunning());
  EXPECT_EQ(
      util::time::GetServerTimestamp(util::time::ClockType::kServerSeconds),
      host::clock::kDefaultServerTimeSeconds);
  host::clock::Advance(1000);
  EXPECT_EQ(fired, 0);
  timer->Start(10, 0);
  host::clock::Advance(10);
  EXPECT_EQ(fired, 1);
}

// Spins the event loop until `done` holds or a generous bound passes; the
// bound only keeps a broken build from hanging.
template <typename Predicate>
void ProcessEventsUntil(Predicate done) {
  // processEvents waits up to 50 ms for events, so the loop does not spin while nothing is due.
  QDeadlineTimer bound(30'000);
  while (!done() && !bound.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  }
}

TEST_F(TimerTest, EventLoopClockFiresFromQtEvents) {
  int argc = 1;
  char name[] = "timer_test";
  char* argv[] = {name, nullptr};
  // QCoreApplication keeps argc by reference, so argc and argv are locals declared before app in
  // order to outlive it.
  QCoreApplication app(argc, argv);

  host::clock::Advance(1000);
  // The event-loop clock continues from the manual time already reached, 1000 ms, rather than
  // going back.
  host::clock::UseEventLoopClock();
  EXPECT_TRUE(host::clock::IsEventLoopClock());
  EXPECT_GE(host::clock::NowMs(), 1000u);

  int long_fired = 0;
  auto long_timer = MakeTimer([&] { ++long_fired; });
  long_timer->Start(kBeyondIntMs, 0);
  int repeats = 0;
  auto repeating = MakeTimer([&] { ++repeats; });
  repeating->Start(1, 1);
  std::unique_ptr<ZVTimer> one_shot;
  bool fired = false;
  one_shot = MakeTimer([&] {
    fired = true;
    one_shot.reset();
  });
  one_shot->Start(5, 0);

  // Waits for the one-shot at 5 ms, which destroys itself in its callback, and for at least three
  // firings of the 1 ms repeater.
  ProcessEventsUntil([&] { return fired && repeats >= 3; });
  EXPECT_TRUE(fired);
  EXPECT_EQ(one_shot, nullptr);
  EXPECT_GE(repeats, 3);
  // A wait beyond what QTimer takes is chained, never cut short.
  EXPECT_EQ(long_fired, 0);
  EXPECT_TRUE(long_timer->IsRunning());

  // Jumping ahead works in this mode too.
  repeating->Stop();
  // Advance in this mode moves past the long timer's due time, so it fires once.
  host::clock::Advance(kBeyondIntMs);
  EXPECT_EQ(long_fired, 1);

  uint64_t before = host::clock::NowMs();
  // Switching back to the manual clock does not make time go back.
  host::clock::UseManualClock();
  EXPECT_FALSE(host::clock::IsEventLoopClock());
  EXPECT_GE(host::clock::NowMs(), before);
  host::clock::Reset();
}

}  // namespace

namespace {

// Holds one observer call: the timer id, the event, and the ms argument, which for arming is the
// started duration.
struct TimerEventRecord {
  uint64_t id;
  host::clock::TimerEvent event;
  uint64_t ms;
};

TEST_F(TimerTest, TheObserverSeesArmingFiringAndStopping) {
  std::vector<TimerEventRecord> seen;
  host::clock::SetTimerObserver(
      [&](uint64_t id, host::clock::TimerEvent event, uint64_t ms) {
        seen.push_back({id, event, ms});
      });
  using host::clock::TimerEvent;
  int fired = 0;
  auto first = MakeTimer([&] { ++fired; });
  first->Start(kBeyondIntMs, 0);
  first->Stop();
  first->Stop();  // nothing pending: nothing to tell
  first->Start(10, 0);
  host::clock::Advance(10);
  auto second = MakeTimer([] {});
  second->Start(5, 0);
  second.reset();  // dropped while pending
  auto idle = MakeTimer([] {});
  idle.reset();  // never armed: nothing to tell
  host::clock::SetTimerObserver(nullptr);
  first->Start(1, 0);

  // Six events arrive: arm for kBeyondIntMs, stop, arm for 10, fired with the first arm's id, arm
  // of second with a new id, and stop of second when it is dropped. The repeated Stop, the idle
  // timer and the Start made after the observer is cleared add nothing, and the one-shot's firing
  // is followed by no stop.
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[0].event, TimerEvent::kArmed);
  EXPECT_EQ(seen[0].ms, kBeyondIntMs);
  EXPECT_EQ(seen[1].event, TimerEvent::kStopped);
  EXPECT_EQ(seen[2].event, TimerEvent::kArmed);
  EXPECT_EQ(seen[2].ms, 10u);
  EXPECT_EQ(seen[3].event, TimerEvent::kFired);
  EXPECT_EQ(seen[3].id, seen[0].id);
  EXPECT_EQ(seen[4].event, TimerEvent::kArmed);
  EXPECT_NE(seen[4].id, seen[0].id);
  EXPECT_EQ(seen[5].event, TimerEvent::kStopped);
  EXPECT_EQ(seen[5].id, seen[4].id);
  EXPECT_EQ(fired, 1);
}

TEST_F(TimerTest, TheObserverMayDestroyTheFiringTimer) {
  std::unique_ptr<ZVTimer> timer;
  int fired = 0;
  timer = MakeTimer([&] { ++fired; });
  // Destroying the timer from the observer on kFired must not cancel the firing under way.
  host::clock::SetTimerObserver(
      [&](uint64_t, host::clock::TimerEvent event, uint64_t) {
        if (event == host::clock::TimerEvent::kFired) timer.reset();
      });
  timer->Start(1, 0);
  host::clock::Advance(1);
  host::clock::SetTimerObserver(nullptr);
  EXPECT_EQ(timer, nullptr);
  EXPECT_EQ(fired, 1);  // the firing in progress still runs its callback
}

}  // namespace
