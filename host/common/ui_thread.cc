#include "host/common/ui_thread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QThreadPool>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "host/common/run_observer.h"

namespace host {
namespace ui_thread {
namespace {

std::atomic<size_t> g_pending{0};
std::atomic<size_t> g_ran{0};

// The application that hand-offs reach: set as it starts, cleared by the
// first thing its end runs. A hand-off queues its call holding the lock, so
// nothing reaches an application whose end has begun, nor one going away.
std::mutex& ApplicationMutex() {
  static auto* mutex = new std::mutex();
  return *mutex;
}
QCoreApplication* g_application = nullptr;  // Guarded by ApplicationMutex().
// The thread of the latest application; none before the first.
std::atomic<std::thread::id> g_ui_thread{std::thread::id()};

class CountedTask;

// Tasks queued and neither run nor dropped, from whichever thread.
std::mutex& TasksMutex() {
  static auto* mutex = new std::mutex();
  return *mutex;
}
std::set<CountedTask*>& QueuedTasks() {
  static auto* tasks = new std::set<CountedTask*>();
  return *tasks;
}

// Counted while it exists, so a task Qt drops unrun leaves the count too.
class CountedTask {
 public:
  CountedTask(std::function<void()> task, unload::Owner owner)
      : task_(std::move(task)), owner_(owner) {
    ++g_pending;
    const std::lock_guard<std::mutex> lock(TasksMutex());
    QueuedTasks().insert(this);
  }
  CountedTask(const CountedTask&) = delete;
  CountedTask& operator=(const CountedTask&) = delete;
  ~CountedTask() {
    {
      const std::lock_guard<std::mutex> lock(TasksMutex());
      QueuedTasks().erase(this);
    }
    if (!done_) --g_pending;
  }

  void Run() {
    std::function<void()> task = Take();
    if (!task) return;
    ++g_ran;
    const ScopedRun run(RunObserver::Source::kPostedTask, task.target_type());
    task();
  }

  // Empty once run or taken. On the UI thread; under TasksMutex() when the
  // task is reached through QueuedTasks(), as a thread may be destroying it.
  std::function<void()> Take() {
    if (done_) return nullptr;
    done_ = true;
    --g_pending;
    return std::move(task_);
  }

  unload::Owner owner() const { return owner_; }
  // Neither run nor taken; reached as Take() is.
  bool waiting() const { return !done_; }

 private:
  std::function<void()> task_;
  const unload::Owner owner_;
  bool done_ = false;
};

// Queues `call` on the application that takes hand-offs, when it is
// `expected` (any, for null); otherwise `call` is dropped, by the caller, on
// the calling thread.
template <typename Call>
bool HandOff(QCoreApplication* expected, Call&& call) {
  const std::lock_guard<std::mutex> lock(ApplicationMutex());
  QCoreApplication* application = g_application;
  if (!application || (expected && expected != application)) return false;
  return QMetaObject::invokeMethod(application, std::forward<Call>(call),
                                   Qt::QueuedConnection);
}

// The application's destructor waits for the pool only after it has
// cleared its instance, while work under way may still hand its result to
// it: this waits while the application is whole.
void WaitForPool() { QThreadPool::globalInstance()->waitForDone(); }

void ApplicationEnds() {
  const std::lock_guard<std::mutex> lock(ApplicationMutex());
  g_application = nullptr;
}

// The first thing the destructor of a QApplication or a QCoreApplication
// runs is Qt's post routines, last added first, so one added as the
// application starts runs after every one added later (a child of the
// application goes last of all, after the instance is cleared). The end's
// mark is therefore added after the pool's wait, and again after each later
// routine of the host's (AddPostRoutine): what the pool hands back meanwhile
// is dropped, and no routine of the host's runs while the application still
// takes hand-offs. Qt's own clean-ups, which may come earlier, neither post
// nor wait for a thread that does.
void ApplicationStarts() {
  {
    const std::lock_guard<std::mutex> lock(ApplicationMutex());
    g_application = QCoreApplication::instance();
  }
  g_ui_thread = std::this_thread::get_id();
  qAddPostRoutine(&WaitForPool);
  qAddPostRoutine(&ApplicationEnds);
}

Q_COREAPP_STARTUP_FUNCTION(ApplicationStarts)

}  // namespace

bool OnUiThread() {
  const std::thread::id ui = g_ui_thread.load();
  return ui == std::thread::id() || ui == std::this_thread::get_id();
}

void AddPostRoutine(void (*routine)()) {
  qRemovePostRoutine(&ApplicationEnds);
  qAddPostRoutine(routine);
  qAddPostRoutine(&ApplicationEnds);
}

bool RunOffUiThread(std::function<std::function<void()>()> work) {
  // Taken here, not on the pool: the application forgets itself on the UI
  // thread.
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || !work) return false;
  QThreadPool::globalInstance()->start([app, work = std::move(work)] {
    std::function<void()> done = work();
    if (done) HandOff(app, std::move(done));
  });
  return true;
}

bool PostTask(std::function<void()> task) {
  return PostTask(std::move(task), unload::OwnerOfCaller());
}

bool PostTask(std::function<void()> task, unload::Owner owner) {
  if (!task) return false;
  // A refused task goes once the lock is let go: what it holds may post in
  // turn as it goes.
  auto counted = std::make_shared<CountedTask>(std::move(task), owner);
  return HandOff(nullptr, [counted] { counted->Run(); });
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

namespace {

// What every posted task of the module that has not run would have run,
// from any thread's post; their turns then run nothing.
size_t ForgetModuleTasks() {
  std::vector<std::function<void()>> dropped;
  {
    const std::lock_guard<std::mutex> lock(TasksMutex());
    for (CountedTask* task : QueuedTasks()) {
      if (task->owner() != unload::Owner::kModule) continue;
      if (std::function<void()> taken = task->Take()) dropped.push_back(std::move(taken));
    }
  }
  // Outside the lock: what a task holds may post as it goes.
  const size_t count = dropped.size();
  dropped.clear();
  return count;
}

size_t CountModuleTasks() {
  const std::lock_guard<std::mutex> lock(TasksMutex());
  size_t waiting = 0;
  for (const CountedTask* task : QueuedTasks())
    waiting += task->owner() == unload::Owner::kModule && task->waiting() ? 1 : 0;
  return waiting;
}

[[maybe_unused]] const bool g_swept = unload::JoinSweep(
    {"posted task", "posted tasks", 20, &ForgetModuleTasks, &CountModuleTasks});

}  // namespace

}  // namespace ui_thread
}  // namespace host
