#include "host/common/ui_thread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QThreadPool>

#include <atomic>
#include <memory>
#include <utility>

#include "host/common/run_observer.h"

namespace host {
namespace ui_thread {
namespace {

std::atomic<size_t> g_pending{0};
std::atomic<size_t> g_ran{0};

// Counted while it exists, so a task Qt drops unrun leaves the count too.
class CountedTask {
 public:
  explicit CountedTask(std::function<void()> task) : task_(std::move(task)) {
    ++g_pending;
  }
  CountedTask(const CountedTask&) = delete;
  CountedTask& operator=(const CountedTask&) = delete;
  ~CountedTask() {
    if (!done_) --g_pending;
  }

  void Run() {
    if (done_) return;
    done_ = true;
    --g_pending;
    ++g_ran;
    std::function<void()> task = std::move(task_);
    const ScopedRun run(RunObserver::Source::kPostedTask, task.target_type());
    task();
  }

 private:
  std::function<void()> task_;
  bool done_ = false;
};

// The application's destructor waits for the pool only after it has
// cleared its instance, while work under way may still hand its result to
// it: this waits first, among the routines the destructor starts with.
void WaitForPoolFirst() {
  qAddPostRoutine([] { QThreadPool::globalInstance()->waitForDone(); });
}

Q_COREAPP_STARTUP_FUNCTION(WaitForPoolFirst)

}  // namespace

bool RunOffUiThread(std::function<std::function<void()>()> work) {
  // Taken here, not on the pool: the application forgets itself on the UI
  // thread.
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || !work) return false;
  QThreadPool::globalInstance()->start([app, work = std::move(work)] {
    std::function<void()> done = work();
    if (done) QMetaObject::invokeMethod(app, std::move(done), Qt::QueuedConnection);
  });
  return true;
}

bool PostTask(std::function<void()> task) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || !task) return false;
  auto counted = std::make_shared<CountedTask>(std::move(task));
  return QMetaObject::invokeMethod(
      app, [counted] { counted->Run(); }, Qt::QueuedConnection);
}

size_t RunPendingTasksOnce() {
  if (!QCoreApplication::instance()) return 0;
  const size_t before = g_ran.load();
  // Qt delivers only the events queued before this call; later ones wait.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  return g_ran.load() - before;
}

size_t RunUntilIdle(size_t max_turns) {
  size_t ran = 0;
  for (size_t turn = 0; turn < max_turns && g_pending.load() > 0; ++turn) {
    const size_t now = RunPendingTasksOnce();
    // Tasks queued for another thread never run here.
    if (now == 0) break;
    ran += now;
  }
  return ran;
}

size_t PendingTaskCount() { return g_pending.load(); }

size_t DropPendingTasks() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return 0;
  const size_t before = g_pending.load();
  // Every task is a call queued on the application object.
  QCoreApplication::removePostedEvents(app, QEvent::MetaCall);
  return before - g_pending.load();
}

size_t RanTaskCount() { return g_ran.load(); }

}  // namespace ui_thread
}  // namespace host
