// The stand-in Qt kit's own parts that the module relies on.
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <QAbstractAnimation>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QTemporaryDir>
#include <QWidget>

#include "framework/view/controller.h"
#include "host/framework/runtime_hooks.h"
#include "host/qtkit/animation_clock.h"
#include "host/qtkit/qtkit_control.h"
#include "host/testing/fake_host.h"
#include "qtkit/controller_manager.h"
#include "qtkit/navigator_manager.h"
#include "qtkit/zv_qt_ui_util.h"

namespace {

using base::variant::Variant;

// RegisterController binds a controller to a URI, and RegisterUri records a URI with none. IocFind
// returns the bound controller, otherwise one shared default; with SetFallback(true) it returns
// that default even for bound URIs.
TEST(ControllerManagerTest, LookupFallsBackToOneDefaultController) {
  ControllerManager* registry = ControllerManager::Instance();
  auto page = std::make_shared<framework::Controller>();
  registry->RegisterController("zorvan://page", page);
  registry->RegisterUri("zorvan://bare");

  EXPECT_TRUE(registry->HasUri("zorvan://page"));
  EXPECT_TRUE(registry->HasUri("zorvan://bare"));
  EXPECT_FALSE(registry->HasUri("zorvan://none"));

  EXPECT_EQ(registry->IocFind("zorvan://page"), page);
  std::shared_ptr<framework::Controller> fallback =
      registry->IocFind("zorvan://bare");
  ASSERT_NE(fallback, nullptr);
  EXPECT_NE(fallback, page);
  EXPECT_EQ(registry->IocFind("zorvan://none"), fallback);
  registry->SetFallback(true);
  EXPECT_EQ(registry->IocFind("zorvan://page"), fallback);
  // The registry is a process-wide instance, so the fallback is switched back off before later
  // tests use it.
  registry->SetFallback(false);

  // The default controller answers nothing.
  EXPECT_EQ(fallback->GetSchemeView(), nullptr);
  // Calling the default controller with or without a result changes nothing the test can see and
  // returns null.
  EXPECT_EQ(fallback->CallHasResult("get_window", nullptr), nullptr);
  fallback->Call("open", std::make_unique<Variant>(1));
}

TEST(NavigateProxyTest, ForwardsAndIsDeletedOnce) {
  host::testing::FakeHost host;
  // A null inner service yields no proxy.
  EXPECT_EQ(CreateNavigateProxyService(nullptr), nullptr);

  class Inner : public framework::Service {
   public:
    bool Call(int id, const Variant*, Variant* out) override {
      if (out) *out = Variant(id * 2);
      return true;
    }
  } inner;
  // The proxy forwards the id and the result slot to the inner service: 21 doubled gives 42. The
  // call record shows no argument and a result slot, because only out was given.
  framework::Service* proxy = CreateNavigateProxyService(&inner);
  ASSERT_NE(proxy, nullptr);
  Variant out;
  EXPECT_TRUE(proxy->Call(21, nullptr, &out));
  EXPECT_EQ(out, Variant(42));
  const auto calls = host::qtkit::NavigateProxyCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].id, 21);
  EXPECT_FALSE(calls[0].has_argument);
  EXPECT_TRUE(calls[0].has_result);

  // Deleting the same proxy twice records one deletion, and a service the kit did not create is
  // not recorded.
  DeleteNavigateProxyService(proxy);
  DeleteNavigateProxyService(proxy);
  DeleteNavigateProxyService(&inner);  // not the kit's: left alone
  EXPECT_EQ(host::qtkit::DeletedNavigateProxies().size(), 1u);
  EXPECT_EQ(host::qtkit::LiveNavigateProxyCount(), 0u);
}

// The counters count calls, not successes: one manager has no proxy and another has one, so
// constructed is 2. Init is called three times (one failing for lack of a proxy, one repeated), so
// initialized is 3. Both Uninit calls count, so uninitialized is 2.
TEST(NavigatorManagerTest, InitialisesOnlyWithAProxy) {
  host::testing::FakeHost host;
  NavigatorManager without(nullptr);
  EXPECT_FALSE(without.InitNavigatorManager());
  EXPECT_FALSE(without.UninitNavigatorManager());

  class Inner : public framework::Service {
   public:
    bool Call(int, const Variant*, Variant*) override { return true; }
  } inner;
  NavigatorManager with(&inner);
  EXPECT_TRUE(with.InitNavigatorManager());
  EXPECT_FALSE(with.InitNavigatorManager());
  EXPECT_TRUE(with.UninitNavigatorManager());
  const auto counts = host::qtkit::NavigatorManagerCounts();
  EXPECT_EQ(counts.constructed, 2);
  EXPECT_EQ(counts.initialized, 3);
  EXPECT_EQ(counts.uninitialized, 2);
}

// The kit records every load; the host of each test starts with none.
class ZVQtUiUtilTest : public ::testing::Test {
 protected:
  host::testing::FakeHost host_;
};

// A missing file and an empty path both fail; each attempt is still recorded, with registered
// false.
TEST_F(ZVQtUiUtilTest, ResourceLoadsAreRecorded) {
  EXPECT_FALSE(ZVQtUiUtil::LoadQtModuleResource("/nonexistent/adv.rcc", "/adv"));
  EXPECT_FALSE(ZVQtUiUtil::LoadQtModuleResource("", ""));
  const auto loads = host::qtkit::ResourceLoads();
  ASSERT_EQ(loads.size(), 2u);
  EXPECT_EQ(loads[0].path, "/nonexistent/adv.rcc");
  EXPECT_EQ(loads[0].root, "/adv");
  EXPECT_FALSE(loads[0].registered);
}

// How many times the process maps the file now. The maps name it by its
// real path, whatever links the path it was given goes through.
int MappingsOf(const std::string& path) {
  // canonicalFilePath is empty for a file that does not exist, which gives 0 without reading the
  // maps.
  const std::string real =
      QFileInfo(QString::fromStdString(path)).canonicalFilePath().toStdString();
  if (real.empty()) return 0;
  std::ifstream maps("/proc/self/maps");
  int count = 0;
  // Counts the /proc/self/maps lines that end with the real path.
  for (std::string line; std::getline(maps, line);) {
    if (line.size() >= real.size() &&
        line.compare(line.size() - real.size(), real.size(), real) == 0)
      ++count;
  }
  return count;
}

// Three loads of one file map it once, yet each load is recorded (3). UnloadModuleResources unmaps
// it and removes its images, and a later load maps it again.
TEST_F(ZVQtUiUtilTest, AModuleFileIsMappedOnceUntilItsLibraryCloses) {
  const std::string path = host::testing::kModuleQtResourcePath;
  const QString picture = QStringLiteral(":/images/close_adv");
  ASSERT_EQ(MappingsOf(path), 0);
  // Activated again and again, the module asks again each time.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(ZVQtUiUtil::LoadQtModuleResource(path, ""));
  EXPECT_EQ(MappingsOf(path), 1);
  EXPECT_TRUE(QFile::exists(picture));
  EXPECT_EQ(host::qtkit::ResourceLoads().size(), 3u);

  host::qtkit::UnloadModuleResources();
  EXPECT_EQ(MappingsOf(path), 0);
  EXPECT_FALSE(QFile::exists(picture));
  // The next library's load maps the file as it is then.
  EXPECT_TRUE(ZVQtUiUtil::LoadQtModuleResource(path, ""));
  EXPECT_EQ(MappingsOf(path), 1);
  host::qtkit::UnloadModuleResources();
}

// A failed path is not remembered as failed: once the file is copied there, the same path and root
// load, and the root "/later" prefixes the resource paths.
TEST_F(ZVQtUiUtilTest, AFileThatFailedIsTriedAgain) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("advertisements.rcc").toStdString();
  EXPECT_FALSE(ZVQtUiUtil::LoadQtModuleResource(path, "/later"));
  ASSERT_TRUE(QFile::copy(host::testing::kModuleQtResourcePath, QString::fromStdString(path)));
  EXPECT_TRUE(ZVQtUiUtil::LoadQtModuleResource(path, "/later"));
  EXPECT_TRUE(QFile::exists(QStringLiteral(":/later/images/close_adv")));
  host::qtkit::UnloadModuleResources();
}

// Only the group and the endless loop are running, so FinishAnimations reports 2. The group jumps
// to its end values and emits finished once, the endless loop stops, and the never-started idle
// animation gets no finished signal.
TEST(FinishAnimationsTest, RunningAnimationsEndNowWithTheirHandlers) {
  QObject root;
  QWidget target;
  target.move(0, 0);

  auto* group = new QParallelAnimationGroup(&root);
  auto* slide = new QPropertyAnimation(&target, "pos");
  slide->setDuration(10000);
  slide->setEndValue(QPoint(40, 30));
  group->addAnimation(slide);
  auto* grow = new QPropertyAnimation(&target, "size");
  grow->setDuration(5000);
  grow->setEndValue(QSize(120, 60));
  group->addAnimation(grow);
  int group_finished = 0;
  QObject::connect(group, &QAbstractAnimation::finished,
                   [&] { ++group_finished; });
  group->start(QAbstractAnimation::DeleteWhenStopped);

  auto* endless = new QPropertyAnimation(&target, "minimumWidth", &root);
  endless->setDuration(1000);
  endless->setEndValue(10);
  endless->setLoopCount(-1);
  endless->start();

  auto* idle = new QPropertyAnimation(&target, "maximumWidth", &root);
  int idle_finished = 0;
  QObject::connect(idle, &QAbstractAnimation::finished, [&] { ++idle_finished; });

  EXPECT_EQ(host::qtkit::FinishAnimations(&root), 2);
  EXPECT_EQ(group_finished, 1);
  EXPECT_EQ(target.pos(), QPoint(40, 30));
  EXPECT_EQ(target.size(), QSize(120, 60));
  EXPECT_EQ(endless->state(), QAbstractAnimation::Stopped);
  EXPECT_EQ(idle_finished, 0);
  // A second call finds nothing running, because the group was deleted when stopped and the loop
  // is stopped, and a null root also gives 0.
  EXPECT_EQ(host::qtkit::FinishAnimations(&root), 0);
  EXPECT_EQ(host::qtkit::FinishAnimations(nullptr), 0);
}

// Qt stops the clock's driver while nothing runs: an animation started
// after idle steps starts from its beginning.
TEST(ManualAnimationClockTest, AnAnimationStartedAfterIdleTimeStartsAtItsBeginning) {
  // The manual clock drives Qt's animation time. Time advanced while nothing runs does not reach
  // an animation started later: the second starts at 0, reaches 96, and stops after 404 more at
  // its 500 ms end. The clock total is 100 + 1000 + 96 + 404 = 1600.
  host::qtkit::ManualAnimationClock clock;
  QWidget target;
  QPropertyAnimation first(&target, "minimumWidth");
  first.setDuration(500);
  first.setStartValue(0);
  first.setEndValue(500);
  first.start();
  clock.Advance(100);
  // Stopped between steps, as a handler does.
  first.setCurrentTime(first.totalDuration());
  ASSERT_EQ(first.state(), QAbstractAnimation::Stopped);
  clock.Advance(1000);

  QPropertyAnimation second(&target, "maximumWidth");
  second.setDuration(500);
  second.setStartValue(0);
  second.setEndValue(500);
  second.start();
  clock.Advance(96);
  EXPECT_EQ(second.state(), QAbstractAnimation::Running);
  EXPECT_EQ(second.currentTime(), 96);
  clock.Advance(404);
  EXPECT_EQ(second.state(), QAbstractAnimation::Stopped);
  EXPECT_EQ(clock.now_ms(), 1600);
}

}  // namespace
