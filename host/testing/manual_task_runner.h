// A task runner that runs nothing until a test says so. Delays only order the
// queue: no clock is involved, so tests decide exactly when anything runs.
#ifndef HOST_TESTING_MANUAL_TASK_RUNNER_H_
#define HOST_TESTING_MANUAL_TASK_RUNNER_H_

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "base/future/task_runner.h"
#include "base/location.h"

namespace host {
namespace testing {

// Safe to post and cancel from several threads; tasks run outside the lock, on
// the thread that calls RunNext or RunUntilIdle.
class ManualTaskRunner : public base::future::TaskRunner {
 public:
  struct Post {
    TaskId id;
    bool delayed;
    int64_t delay;
  };

  ManualTaskRunner() = default;
  ManualTaskRunner(const ManualTaskRunner&) = delete;
  ManualTaskRunner& operator=(const ManualTaskRunner&) = delete;
  ~ManualTaskRunner() override;

  TaskId PostTask(Task task, const base::Location& location) override;
  TaskId PostDelayedTask(Task task, int64_t delay,
                         const base::Location& location) override;
  void CancelTask(TaskId id) override;

  // Runs the queued task with the smallest delay, the earliest posted among
  // equals; an undelayed task counts as delay 0. False when none is queued.
  bool RunNext();
  // Runs tasks, including those posted meanwhile, until none is queued.
  // Returns how many ran.
  size_t RunUntilIdle();

  size_t pending_count() const;
  // Every post so far, in order, whether or not it ran or was cancelled.
  std::vector<Post> posts() const;
  // Every id passed to CancelTask, in order.
  std::vector<TaskId> cancelled() const;

 private:
  struct Entry {
    TaskId id;
    int64_t delay;
    Task task;
  };

  TaskId Enqueue(Task task, bool delayed, int64_t delay);

  mutable std::mutex lock_;
  TaskId last_id_ = 0;
  // Kept sorted by (delay, id), so the front is the next to run.
  std::vector<Entry> queue_;
  std::vector<Post> posts_;
  std::vector<TaskId> cancelled_;
};

}  // namespace testing
}  // namespace host

#endif  // HOST_TESTING_MANUAL_TASK_RUNNER_H_
