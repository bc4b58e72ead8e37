/*
 * Exercises the host controls behind the shared utility queries, the app lifecycle listener
 * registry and the UI-thread task queue. The meeting, store-review and advertisement-path tests
 * set values through host::common_utils and read them back through the getters the module uses.
 * The fixture resets that state around each test so nothing leaks between tests. The UI-thread
 * tests build and destroy QCoreApplication instances to show that queued tasks belong to one
 * application: they run in turns while it lives and are dropped when it goes, even while other
 * threads keep posting. Work run off the UI thread is waited for at the application's end, and
 * what it hands back is then dropped unrun.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "advertisement_path.h"
#include "host/common/common_utils_control.h"
#include "host/common/lifecycle_control.h"
#include "host/common/push_control.h"
#include "host/common/ui_thread.h"
#include "util/app_lifecycle.h"
#include "zorvan_common/utils/ability_switch.h"
#include "zorvan_common/utils/meeting_utils.h"
#include "zorvansdk/utils/service.h"

namespace {

using base::variant::Variant;

// Both hooks reset the shared utility state, so each test starts from the state its first
// expectations rely on and leaves nothing for tests that run later.
class CommonUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override { host::common_utils::Reset(); }
  void TearDown() override { host::common_utils::Reset(); }
};

TEST_F(CommonUtilsTest, MeetingIdIsAnsweredOnlyInsideAMeeting) {
  // Seeded with 7 so the next check can show that a failed lookup leaves the out-parameter
  // untouched.
  uint64_t id = 7;
  EXPECT_FALSE(zorvan_common::utils::GetMeetingId(id));
  EXPECT_EQ(id, 7u);
  // The largest value a uint64_t holds, so any narrowing between setter and getter would show in
  // the comparison below.
  host::common_utils::SetMeetingId(18446744073709551615ull);
  EXPECT_TRUE(zorvan_common::utils::GetMeetingId(id));
  EXPECT_EQ(id, 18446744073709551615ull);
  // After clearing, the lookup fails again, just as it did before any meeting.
  host::common_utils::ClearMeetingId();
  EXPECT_FALSE(zorvan_common::utils::GetMeetingId(id));
}

TEST_F(CommonUtilsTest, MeetingItemIsAnEmptyMapOutsideAMeeting) {
  // Outside a meeting the getter answers with an empty map, so callers can read keys from it
  // without a null check.
  Variant none = zorvan_common::utils::GetCurrentMeetingItem();
  EXPECT_TRUE(none.IsMap());
  EXPECT_EQ(none.Size(), 0u);

  Variant item;
  item.Set("meeting_id", Variant(static_cast<uint64_t>(555)));
  item.Set("creator_uid", Variant("u1"));
  host::common_utils::SetCurrentMeetingItem(item);
  const Variant got = zorvan_common::utils::GetCurrentMeetingItem();
  EXPECT_EQ(got.GetUint64("meeting_id"), 555u);
  EXPECT_EQ(got.GetString("creator_uid"), "u1");
  host::common_utils::ClearCurrentMeetingItem();
  EXPECT_EQ(zorvan_common::utils::GetCurrentMeetingItem().Size(), 0u);
}

TEST_F(CommonUtilsTest, StoreReviewIsSettable) {
  EXPECT_FALSE(zorvan_common::utils::abilityswitch::IsUnderReviewByStore());
  host::common_utils::SetUnderReviewByStore(true);
  EXPECT_TRUE(zorvan_common::utils::abilityswitch::IsUnderReviewByStore());
}

TEST_F(CommonUtilsTest, AdvertisementPathDefaultsToAProcessDirectory) {
  const std::string path = GetAdvertisementPath();
  EXPECT_EQ(path, host::common_utils::DefaultAdvertisementPath());
  // rfind with start position 0 can only match at the very beginning, so this is a prefix check
  // against the temporary directory.
  EXPECT_EQ(path.rfind(QDir::tempPath().toStdString(), 0), 0u);
  EXPECT_NE(path.find(std::to_string(QCoreApplication::applicationPid())),
            std::string::npos);

  // The pointer is taken before the path changes and compared afterwards, so setting a new path
  // must not overwrite or free the string the default lives in.
  const char* old = GetAdvertisementPath();
  host::common_utils::SetAdvertisementPath("/tmp/elsewhere");
  EXPECT_STREQ(GetAdvertisementPath(), "/tmp/elsewhere");
  EXPECT_EQ(std::string(old), path);
  // Resetting brings back the very same per-process default.
  host::common_utils::ResetAdvertisementPath();
  EXPECT_EQ(std::string(GetAdvertisementPath()), path);
}

// Each listener appends to a shared log, so the order of notices across listeners can be compared
// as one sequence.
class Listener : public util::applifecycle::IAppLifecycleListener {
 public:
  Listener(const char* name, std::vector<std::string>* log)
      : name_(name), log_(log) {}
  ~Listener() = default;
  // on_notice runs after the entry is logged, letting a test change the registry while a notice is
  // being delivered.
  void OnAppStateChanged(int64_t state) override {
    log_->push_back(name_ + ":state " + std::to_string(state));
    if (on_notice) on_notice();
  }
  void OnAppWillQuit() override { log_->push_back(name_ + ":quit"); }

  std::function<void()> on_notice;

 private:
  std::string name_;
  std::vector<std::string>* log_;
};

TEST(AppLifecycleTest, ListenersHearNoticesInOrderUntilRemoved) {
  host::lifecycle::Reset();
  std::vector<std::string> log;
  Listener a("a", &log);
  Listener b("b", &log);
  EXPECT_TRUE(util::applifecycle::AddAppLifecycleListener(&a));
  EXPECT_TRUE(util::applifecycle::AddAppLifecycleListener(&b));
  // Adding a listener a second time and adding null are both refused.
  EXPECT_FALSE(util::applifecycle::AddAppLifecycleListener(&a));
  EXPECT_FALSE(util::applifecycle::AddAppLifecycleListener(nullptr));
  // While a hears the state notice it removes b, which was added after it; each count of 1 below
  // shows that b then hears neither that notice nor any later one.
  a.on_notice = [&] { util::applifecycle::RemoveAppLifecycleListener(&b); };

  // Each Notify call answers with the number of listeners it reached.
  EXPECT_EQ(host::lifecycle::NotifyStateChanged(3), 1u);
  EXPECT_EQ(host::lifecycle::NotifyWillQuit(), 1u);
  // The notice without a required override does nothing by default.
  EXPECT_EQ(host::lifecycle::NotifyActivated(), 1u);
  EXPECT_EQ(log, (std::vector<std::string>{"a:state 3", "a:quit"}));
  // b is already gone, so removing it again is refused.
  EXPECT_FALSE(util::applifecycle::RemoveAppLifecycleListener(&b));
  EXPECT_TRUE(util::applifecycle::RemoveAppLifecycleListener(&a));
  EXPECT_EQ(host::lifecycle::ListenerCount(), 0u);
}

TEST(UiThreadTest, TasksPostedDuringATurnWaitForTheNext) {
  int argc = 1;
  char arg0[] = "tests";
  char* argv[] = {arg0, nullptr};
  QCoreApplication app(argc, argv);
  std::vector<int> ran;
  // The first task posts task 3 while it runs, during the turn that is running the queue.
  ASSERT_TRUE(host::ui_thread::PostTask([&] {
    ran.push_back(1);
    host::ui_thread::PostTask([&] { ran.push_back(3); });
  }));
  ASSERT_TRUE(host::ui_thread::PostTask([&] { ran.push_back(2); }));
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(host::ui_thread::PendingTaskCount(), 2u);
  // One turn runs only the two tasks queued when it began; task 3, queued during the turn, waits
  // for the next one.
  EXPECT_EQ(host::ui_thread::RunPendingTasksOnce(), 2u);
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  // RunUntilIdle keeps turning until the queue is empty and answers with how many tasks it ran.
  EXPECT_EQ(host::ui_thread::RunUntilIdle(), 1u);
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(host::ui_thread::PendingTaskCount(), 0u);
}

TEST(UiThreadTest, TasksLeftWhenTheApplicationGoesAreDropped) {
  bool ran = false;
  {
    int argc = 1;
    char arg0[] = "tests";
    char* argv[] = {arg0, nullptr};
    QCoreApplication app(argc, argv);
    ASSERT_TRUE(host::ui_thread::PostTask([&] { ran = true; }));
  }
  // The application was destroyed with the task still queued: it never ran and the queue was
  // emptied.
  EXPECT_FALSE(ran);
  EXPECT_EQ(host::ui_thread::PendingTaskCount(), 0u);
  // With no application alive, a post is refused outright.
  EXPECT_FALSE(host::ui_thread::PostTask([&] { ran = true; }));
}

TEST(UiThreadTest, PostsFromOtherThreadsReachOnlyAnApplicationThatLives) {
  int argc = 1;
  char arg0[] = "tests";
  char* argv[] = {arg0, nullptr};
  std::atomic<bool> stop{false};
  std::atomic<size_t> ran{0};
  std::vector<std::thread> posters;
  // Four threads post tasks and pushes without pause while this thread makes and destroys
  // applications, so posts land before, during and after each application's end.
  for (int i = 0; i < 4; ++i) {
    posters.emplace_back([&] {
      while (!stop.load()) {
        host::ui_thread::PostTask([&ran] { ++ran; });
        // A push from another thread asks which thread is the UI thread.
        host::push::DeliverPush(21, "{}");
      }
    });
  }
  // Applications made and destroyed while the threads post.
  for (int round = 0; round < 300; ++round) {
    QCoreApplication app(argc, argv);
    // A single turn per application, so some tasks are usually still queued when it is destroyed.
    host::ui_thread::RunPendingTasksOnce();
  }
  stop = true;
  for (std::thread& poster : posters) poster.join();
  // What a gone application was still to run went with it, and what came
  // after its end began was dropped at once.
  EXPECT_EQ(host::ui_thread::PendingTaskCount(), 0u);
  // No application exists at this point, so the post is refused.
  EXPECT_FALSE(host::ui_thread::PostTask([&ran] { ++ran; }));
  // The next application's loop finds nothing queued for a gone one.
  QCoreApplication app(argc, argv);
  // The posting threads are joined, so from here only the task posted below can change the count.
  const size_t before = ran.load();
  ASSERT_TRUE(host::ui_thread::PostTask([&ran] { ++ran; }));
  // Exactly one task runs: nothing posted for an earlier application is carried into this one.
  EXPECT_EQ(host::ui_thread::RunUntilIdle(), 1u);
  EXPECT_EQ(ran.load(), before + 1);
}

// Set by the off-thread work when it finishes and read by the post routine, which runs on this
// thread as the application ends.
std::atomic<bool> g_work_done{false};
bool g_done_before_application_went = false;

void NoteWhetherWorkIsDone() { g_done_before_application_went = g_work_done.load(); }

TEST(UiThreadTest, WorkUnderWayEndsBeforeTheApplicationForgetsItself) {
  ASSERT_EQ(QCoreApplication::instance(), nullptr);
  // Added before the application is made, so it runs after the
  // application's own routines at its end, while it is still whole.
  qAddPostRoutine(&NoteWhetherWorkIsDone);
  bool result_ran = false;
  {
    int argc = 1;
    char arg0[] = "tests";
    char* argv[] = {arg0, nullptr};
    QCoreApplication app(argc, argv);
    // Accepted because an application exists; the same call with none is refused, as the last test
    // shows.
    ASSERT_TRUE(host::ui_thread::RunOffUiThread([&result_ran]() -> std::function<void()> {
      // Long enough that the application is going before it ends.
      QThread::msleep(100);
      g_work_done = true;
      return [&result_ran] { result_ran = true; };
    }));
  }
  // True only if the application's end waited for the sleeping work before this routine ran.
  EXPECT_TRUE(g_done_before_application_went);
  // Handed back to an application that went: dropped unrun.
  EXPECT_FALSE(result_ran);
}

std::atomic<bool> g_end_begun{false};
std::atomic<bool> g_handed_back_dropped{false};
bool g_dropped_before_application_went = false;

void NoteTheEndBegun() { g_end_begun = true; }
void NoteWhetherHandedBackWasDropped() {
  g_dropped_before_application_went = g_handed_back_dropped.load();
}

// Goes with what the work hands back, wherever that is destroyed.
struct NotesItsEnd {
  NotesItsEnd() = default;
  // Copying is deleted, so the closure holds it through a shared_ptr; that keeps the closure
  // copyable as std::function needs, and the destructor runs when the last copy of the closure is
  // destroyed.
  NotesItsEnd(const NotesItsEnd&) = delete;
  NotesItsEnd& operator=(const NotesItsEnd&) = delete;
  ~NotesItsEnd() { g_handed_back_dropped = true; }
};

TEST(UiThreadTest, WhatWorkHandsBackOnceTheApplicationsEndBeganIsDroppedAtOnce) {
  ASSERT_EQ(QCoreApplication::instance(), nullptr);
  // Runs after the application's own routines at its end.
  qAddPostRoutine(&NoteWhetherHandedBackWasDropped);
  bool result_ran = false;
  {
    int argc = 1;
    char arg0[] = "tests";
    char* argv[] = {arg0, nullptr};
    QCoreApplication app(argc, argv);
    // Runs before the application's own routines at its end.
    qAddPostRoutine(&NoteTheEndBegun);
    // The work waits, for at most 5 seconds, until the application's end has begun, so its result
    // is handed back only once that end is under way.
    ASSERT_TRUE(host::ui_thread::RunOffUiThread([&result_ran]() -> std::function<void()> {
      QElapsedTimer waited;
      waited.start();
      while (!g_end_begun.load() && waited.elapsed() < 5000) QThread::msleep(1);
      // Past the application's mark of its end.
      QThread::msleep(50);
      return [&result_ran, notes = std::make_shared<NotesItsEnd>()] { result_ran = true; };
    }));
  }
  // Dropped where it was handed back, not left queued on an application
  // that is going, to run in whatever loop turns next.
  EXPECT_TRUE(g_dropped_before_application_went);
  EXPECT_FALSE(result_ran);
}

TEST(UiThreadTest, WhatTheWorkReturnsRunsOnTheUiThreadFromTheEventLoop) {
  // A work function that hands nothing back.
  const auto nothing = []() -> std::function<void()> { return nullptr; };
  // No application exists yet, so the work is refused.
  ASSERT_FALSE(host::ui_thread::RunOffUiThread(nothing));
  int argc = 1;
  char arg0[] = "tests";
  char* argv[] = {arg0, nullptr};
  QCoreApplication app(argc, argv);
  // Atomic because it is written on the worker thread and read on this one.
  std::atomic<QThread*> worked_on{nullptr};
  QThread* ran_on = nullptr;
  ASSERT_TRUE(host::ui_thread::RunOffUiThread([&]() -> std::function<void()> {
    worked_on = QThread::currentThread();
    return [&ran_on] { ran_on = QThread::currentThread(); };
  }));
  // Nothing handed back: nothing is posted.
  ASSERT_TRUE(host::ui_thread::RunOffUiThread(nothing));
  QElapsedTimer waited;
  waited.start();
  // Turns the event loop for up to 5 seconds until the handed-back closure has run.
  while (!ran_on && waited.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(1);
  }
  // The handed-back closure ran on the application's thread, while the work itself ran on some
  // other thread.
  EXPECT_EQ(ran_on, app.thread());
  EXPECT_NE(worked_on.load(), app.thread());
  EXPECT_NE(worked_on.load(), nullptr);
}

}  // namespace
