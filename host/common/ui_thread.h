// Work handed to the UI thread for a later turn of its Qt event loop. The
// host's asynchronous answers (signalling replies, and anything else that
// must never arrive inside the call that caused it) travel this way, so a
// demo just runs the Qt event loop and a test pumps it turn by turn.
#ifndef HOST_COMMON_UI_THREAD_H_
#define HOST_COMMON_UI_THREAD_H_

#include <cstddef>
#include <functional>

#include "host/common/unload_sweep.h"

namespace host {
namespace ui_thread {

// Queues `task` behind everything already queued on the thread of the
// QCoreApplication. Safe from any thread. False, and the task is dropped at
// once, when there is no QCoreApplication or its end has begun. A task
// still queued when the application goes is destroyed without running. Each
// task's run is told to the RunObserver (run_observer.h). The task is its
// poster's (unload::OwnerOfCaller), or `owner`'s: what the stand-in hands
// back on behalf of a record is that record's owner's.
bool PostTask(std::function<void()> task);
bool PostTask(std::function<void()> task, unload::Owner owner);

// Whether the caller runs on the UI thread: the thread of the latest
// QCoreApplication, living or gone; any thread before the first. Safe from
// any thread.
bool OnUiThread();

// On the UI thread: qAddPostRoutine for a routine of the host's own, which
// then runs at the application's end once its end has begun (PostTask
// refuses), before the pool's work is waited for.
void AddPostRoutine(void (*routine)());

// On the UI thread: runs `work` on Qt's global thread pool, then what it
// returns, when not empty, on the UI thread from its event loop (not
// counted among the posted tasks nor told to the RunObserver: it tells its
// own run). The application waits for the work before it goes; what the
// work returns once its end has begun is dropped, and what is still queued
// is destroyed unrun. False, and nothing runs, when there is no
// QCoreApplication.
bool RunOffUiThread(std::function<std::function<void()>()> work);

// For tests, on the UI thread. One turn: runs the tasks queued before the
// call; tasks they post wait for the next turn. Returns how many ran.
size_t RunPendingTasksOnce();
// Turns until no posted task is left, at most `max_turns`. Returns how many
// ran.
size_t RunUntilIdle(size_t max_turns = 1000);
// Posted tasks that have neither run nor been dropped.
size_t PendingTaskCount();
// Destroys every posted task that has not run, as the application's end
// does, while the application stays. Returns how many.
size_t DropPendingTasks();
// Posted tasks that have run since the process began, however they were run
// (a test's turns or Qt's own event loop).
size_t RanTaskCount();

}  // namespace ui_thread
}  // namespace host

#endif  // HOST_COMMON_UI_THREAD_H_
