#include "host/common/run_observer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "host/common/clock.h"
#include "host/common/ui_thread.h"
#include "host/testing/trace_recorder.h"
#include "zorvan_common/utils/timer.h"

namespace {

using host::RunObserver;

// Writes what it hears into the same log the callbacks write into, so that
// a test reads the order of both.
std::string Name(RunObserver::Source source) {
  // Maps each Source to the label the tests expect; the trailing empty string is reached only for
  // a value outside the enum.
  switch (source) {
    case RunObserver::Source::kTimer:
      return "timer";
    case RunObserver::Source::kPostedTask:
      return "task";
    case RunObserver::Source::kStandInWork:
      return "stand-in work";
  }
  return "";
}

class RecordingObserver : public RunObserver {
 public:
  explicit RecordingObserver(std::vector<std::string>* log) : log_(log) {
    // There is a single global slot, so constructing a second observer would replace this one; the
    // destructor empties the slot so later code is told nothing.
    host::SetRunObserver(this);
  }
  ~RecordingObserver() override { host::SetRunObserver(nullptr); }

  void WillRun(Source source, const std::type_info& callable) override {
    log_->push_back(Name(source) + " begins");
    // type_info objects have static storage duration, so keeping pointers to them stays valid
    // after the call returns.
    types_.push_back(&callable);
  }
  void RunNoted(const std::string& detail) override { log_->push_back("noted " + detail); }
  void DidRun(Source source) override { log_->push_back(Name(source) + " ends"); }

  const std::vector<const std::type_info*>& types() const { return types_; }

 private:
  std::vector<std::string>* log_;
  std::vector<const std::type_info*> types_;
};

class RunObserverTest : public ::testing::Test {
 protected:
  void SetUp() override { host::clock::Reset(); }
  void TearDown() override { host::clock::Reset(); }
};

TEST_F(RunObserverTest, EachTimerFallingDueInOneAdvanceIsARunOfItsOwn) {
  std::vector<std::string> log;
  RecordingObserver observer(&log);
  auto first_callback = [&log] { log.push_back("first"); };
  auto second_callback = [&log] { log.push_back("second"); };
  auto first = zorvan_common::utils::timer::CreateTimer(first_callback, base::Location());
  auto second = zorvan_common::utils::timer::CreateTimer(second_callback, base::Location());
  first->Start(10, 0);
  second->Start(20, 0);
  // One Advance passes both deadlines (10 and 20), yet each callback is wrapped in its own
  // begin/end pair rather than one pair around both.
  host::clock::Advance(30);
  EXPECT_EQ(log, (std::vector<std::string>{"timer begins", "first", "timer ends", "timer begins",
                                           "second", "timer ends"}));
  ASSERT_EQ(observer.types().size(), 2u);
  // The reported type is the lambda's own closure type, not a wrapper the timer stores it in.
  EXPECT_EQ(*observer.types()[0], typeid(first_callback));
  EXPECT_EQ(*observer.types()[1], typeid(second_callback));
}

TEST_F(RunObserverTest, ATimerThatDestroysItselfStillEndsItsRun) {
  std::vector<std::string> log;
  RecordingObserver observer(&log);
  std::unique_ptr<zorvan_common::utils::timer::ZVTimer> timer;
  timer = zorvan_common::utils::timer::CreateTimer(
      [&] {
        // The timer is destroyed inside its own callback; "timer ends" still follows, so the end
        // notice does not depend on the timer object surviving. Only one firing shows up within 50
        // ms.
        timer.reset();
        log.push_back("destroyed");
      },
      base::Location());
  timer->Start(5, 1);
  host::clock::Advance(50);
  EXPECT_EQ(log, (std::vector<std::string>{"timer begins", "destroyed", "timer ends"}));
}

TEST_F(RunObserverTest, EachPostedTaskIsARunOfItsOwnWithWhatItNotes) {
  int argc = 1;
  char arg0[] = "tests";
  char* argv[] = {arg0, nullptr};
  QCoreApplication app(argc, argv);
  std::vector<std::string> log;
  RecordingObserver observer(&log);
  auto noting = [&log] {
    // A note made inside a task lands between that task's begin and end.
    host::NoteRun("the reply");
    log.push_back("first");
    // A task posted while tasks run is not run in the same RunPendingTasksOnce pass; it waits for
    // the next call.
    host::ui_thread::PostTask([&log] { log.push_back("later"); });
  };
  ASSERT_TRUE(host::ui_thread::PostTask(noting));
  ASSERT_TRUE(host::ui_thread::PostTask([&log] { log.push_back("second"); }));
  host::ui_thread::RunPendingTasksOnce();
  EXPECT_EQ(log, (std::vector<std::string>{"task begins", "noted the reply", "first", "task ends",
                                           "task begins", "second", "task ends"}));
  ASSERT_FALSE(observer.types().empty());
  EXPECT_EQ(*observer.types()[0], typeid(noting));
  log.clear();
  host::ui_thread::RunPendingTasksOnce();
  EXPECT_EQ(log, (std::vector<std::string>{"task begins", "later", "task ends"}));
}

// The observer is gone before anything runs, so neither the note nor the timer's run is reported,
// while the callback itself still fires.
TEST_F(RunObserverTest, NothingIsToldOnceTheObserverIsRemoved) {
  std::vector<std::string> log;
  {
    RecordingObserver observer(&log);
  }
  auto timer = zorvan_common::utils::timer::CreateTimer([&log] { log.push_back("fired"); },
                                                         base::Location());
  timer->Start(1, 0);
  host::NoteRun("unheard");
  host::clock::Advance(1);
  EXPECT_EQ(log, (std::vector<std::string>{"fired"}));
}

TEST_F(RunObserverTest, WritingTheTraceIsTheStandInsOwnWork) {
  std::vector<std::string> log;
  RecordingObserver observer(&log);
  host::testing::TraceRecorder trace;
  trace.Start();
  trace.Record({{"kind", "note"}});
  trace.Stop();
  EXPECT_EQ(log, (std::vector<std::string>{"stand-in work begins", "stand-in work ends"}));
}

}  // namespace
