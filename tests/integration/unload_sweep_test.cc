// Libraries in the module's shape that leave records of the host's services
// behind at their unload: the host lets go of each before the library goes,
// so that nothing of its code runs, or is destroyed, once it is gone.
#include <gtest/gtest.h>

#include <string>

#include "host/common/clock.h"
#include "host/common/ui_thread.h"
#include "host/framework/alert_control.h"
#include "host/framework/module_service_control.h"
#include "host/testing/fixture_backend.h"
#include "host/testing/module_library.h"
#include "tests/integration/integration_support.h"

namespace integration {
namespace {

constexpr char kDropped[] = "left by the module at its unload, dropped unrun: ";

class UnloadSweepTest : public ScenarioFixture {
 protected:
  // The library loaded, activated, deactivated and unloaded.
  bool PlayLife(const std::string& library) {
    return Play(R"({"do": "load", "library": ")" + library +
                R"("}, {"do": "activate"}, {"do": "deactivate"}, {"do": "unload"})");
  }
  bool Told(const std::string& text) const {
    return IndexOf(trace_.Entries(), "log", {{"level", 1}, {"text", text}}) != -1;
  }
};

TEST_F(UnloadSweepTest, AChainOfTimersALibraryLeftGoesWholeAndTheProcessLivesOn) {
  ASSERT_TRUE(PlayLife(ADV_TIMER_CHAIN_PROBE_MODULE_PATH)) << runner_->error();
  EXPECT_TRUE(Told(std::string(kDropped) + "5 timers"));
  // A link left pending would run the library's code now.
  host::clock::Advance(120000);
  EXPECT_EQ(host::clock::PendingTimerCount(), 0u);
}

TEST_F(UnloadSweepTest, ASweepThatReachesItsCapFailsTheUnloadAndSaysWhatIsLeft) {
  EXPECT_FALSE(PlayLife(ADV_LONG_TIMER_CHAIN_PROBE_MODULE_PATH));
  const std::string fault = "what the module left still left more after 64 rounds of its sweep";
  EXPECT_EQ(runner_->error(), "step 4 (\"unload\"): " + fault);
  EXPECT_TRUE(Told(fault + ", what remains: 1 timer"));
  EXPECT_TRUE(Told(std::string(kDropped) + "64 timers"));
  EXPECT_EQ(host::clock::PendingTimerCount(), 1u);
  // This library stays mapped: the rest of its chain can still go.
  EXPECT_EQ(host::ForgetModuleCallbacks(), "");
  host::clock::Advance(120000);
  EXPECT_EQ(host::clock::PendingTimerCount(), 0u);
}

TEST_F(UnloadSweepTest, AnAlertOfAViewModelTheLibraryKeepsIsClosedUntold) {
  ASSERT_TRUE(PlayLife(ADV_ALERT_PROBE_MODULE_PATH)) << runner_->error();
  ASSERT_EQ(host::ShownAlerts().size(), 1u);
  EXPECT_EQ(host::LatestOpenAlert(), 0);
  // The view model it should have let go is told; the alert nobody
  // answered is not.
  EXPECT_TRUE(Told(std::string(kDropped) + "1 view model"));
  for (const TraceJson& line : trace_.EntriesOfKind("log")) {
    if (line.value("level", 0) != 1) continue;
    EXPECT_EQ(line.value("text", ""), std::string(kDropped) + "1 view model");
  }
  // What a host does to its alerts at its exit; the callback would be
  // destroyed in code that has gone.
  host::ResetAlerts();
}

TEST(UnloadSweepLibraryTest, AnAnswerHeldAtTheUnloadIsDroppedUnrun) {
  EnsureApplication();
  host::testing::FakeHost host;
  host::testing::FixtureBackend backend;
  backend.SetHoldReplies(true);
  host::testing::ModuleLibrary library;
  ASSERT_TRUE(library.Open(ADV_REQUEST_PROBE_MODULE_PATH)) << library.error();
  library.Activate();
  ASSERT_EQ(backend.HeldCount(), 1u);
  library.Deactivate();
  host.ClearLogs();
  ASSERT_TRUE(library.Close()) << library.error();
  bool told = false;
  for (const base::log::LogRecord& record : host.Logs()) {
    told = told || (record.level == 1 &&
                    record.text == std::string(kDropped) + "1 request in flight");
  }
  EXPECT_TRUE(told);
  // The answer would reach the request's class, and its callback, in code
  // that has gone.
  EXPECT_EQ(backend.ReleaseAll(), 1u);
  host::ui_thread::RunUntilIdle();
  EXPECT_EQ(host::ui_thread::PendingTaskCount(), 0u);
}

}  // namespace
}  // namespace integration
