// Where the host's futures run their continuations. The host owns the
// implementations; a future holds one only through this interface.
#ifndef BASE_FUTURE_TASK_RUNNER_H_
#define BASE_FUTURE_TASK_RUNNER_H_

#include <cstdint>
#include <functional>

#include "base/location.h"

namespace base {
namespace future {

class TaskRunner {
 public:
  // Names a posted task; 0 never names one, so it can mean "none".
  using TaskId = uint64_t;
  using Task = std::function<void()>;

  virtual ~TaskRunner() = default;

  virtual TaskId PostTask(Task task, const Location& location) = 0;
  // `delay` is in the runner's own units.
  virtual TaskId PostDelayedTask(Task task, int64_t delay,
                                 const Location& location) = 0;
  // A task that already ran, or an unknown id, is ignored.
  virtual void CancelTask(TaskId id) = 0;
};

}  // namespace future
}  // namespace base

#endif  // BASE_FUTURE_TASK_RUNNER_H_
