/*
 * Keeps posted tasks in one vector sorted by delay and post order under a mutex, and runs them
 * only when a test calls RunNext or RunUntilIdle. Both post kinds go through Enqueue, which logs
 * the post in posts_ and inserts the task into queue_; CancelTask logs the id and removes the
 * queued entry; RunNext pops the front. Each method moves a task out under the lock and runs or
 * destroys it only after the lock is released, so a task that posts or cancels does not deadlock.
 */
#include "host/testing/manual_task_runner.h"

#include <algorithm>
#include <utility>

namespace host {
namespace testing {

// Queued tasks may hold the last reference to objects whose destructors post
// or cancel; drop them outside the lock.
ManualTaskRunner::~ManualTaskRunner() {
  // The tasks move into this local vector, which is destroyed at the end of the destructor, after
  // the lock scope has closed.
  std::vector<Entry> queue;
  {
    std::lock_guard<std::mutex> lock(lock_);
    queue.swap(queue_);
  }
}

ManualTaskRunner::TaskId ManualTaskRunner::PostTask(
    Task task, const base::Location& /*location*/) {
  return Enqueue(std::move(task), false, 0);
}

ManualTaskRunner::TaskId ManualTaskRunner::PostDelayedTask(
    Task task, int64_t delay, const base::Location& /*location*/) {
  return Enqueue(std::move(task), true, delay);
}

ManualTaskRunner::TaskId ManualTaskRunner::Enqueue(Task task, bool delayed,
                                                   int64_t delay) {
  std::lock_guard<std::mutex> lock(lock_);
  // Pre-increment, so the first post gets id 1.
  const TaskId id = ++last_id_;
  posts_.push_back(Post{id, delayed, delay});
  // Ids grow with every post, so (delay, id) orders equal delays by post.
  auto at = std::upper_bound(
      queue_.begin(), queue_.end(), delay,
      [](int64_t d, const Entry& entry) { return d < entry.delay; });
  // upper_bound finds the first entry with a larger delay, so a new task goes after every queued
  // task of equal delay: posting A(5), B(0), C(5) queues B, A, C; a negative delay sorts ahead of
  // undelayed tasks.
  queue_.insert(at, Entry{id, delay, std::move(task)});
  return id;
}

void ManualTaskRunner::CancelTask(TaskId id) {
  Task dropped;
  {
    std::lock_guard<std::mutex> lock(lock_);
    // The id is recorded even when no queued task has it, such as one that already ran; then
    // nothing else changes.
    cancelled_.push_back(id);
    auto it = std::find_if(queue_.begin(), queue_.end(),
                           [id](const Entry& entry) { return entry.id == id; });
    if (it == queue_.end()) return;
    // Moved into dropped so the task's destructor runs at the function's end, after the lock is
    // released.
    dropped = std::move(it->task);
    queue_.erase(it);
  }
}

bool ManualTaskRunner::RunNext() {
  Task task;
  {
    std::lock_guard<std::mutex> lock(lock_);
    if (queue_.empty()) return false;
    task = std::move(queue_.front().task);
    queue_.erase(queue_.begin());
  }
  // Runs without the lock so the task may post or cancel; an empty task still counts as run.
  if (task) task();
  return true;
}

size_t ManualTaskRunner::RunUntilIdle() {
  // Tasks posted by a running task are picked up by the next RunNext, so a task that always
  // reposts itself keeps this loop going.
  size_t ran = 0;
  while (RunNext()) ++ran;
  return ran;
}

size_t ManualTaskRunner::pending_count() const {
  std::lock_guard<std::mutex> lock(lock_);
  return queue_.size();
}

std::vector<ManualTaskRunner::Post> ManualTaskRunner::posts() const {
  std::lock_guard<std::mutex> lock(lock_);
  // Returns a copy, so the caller reads it while other threads keep posting.
  return posts_;
}

std::vector<ManualTaskRunner::TaskId> ManualTaskRunner::cancelled() const {
  std::lock_guard<std::mutex> lock(lock_);
  return cancelled_;
}

}  // namespace testing
}  // namespace host
