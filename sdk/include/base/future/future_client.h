// The producer side of the host's futures: a client is resolved once, carries
// at most one continuation, and is abandoned if it dies unresolved. The
// module compiles this header in, so it answers asynchronous calls with
// clients made here.
#ifndef BASE_FUTURE_FUTURE_CLIENT_H_
#define BASE_FUTURE_FUTURE_CLIENT_H_

#include <atomic>
#include <cassert>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "base/future/task_runner.h"
#include "base/location.h"
#include "base/variant/variant.h"

namespace base {

// Holds a state that only changes by compare-and-set under the mutex, so that
// concurrent transitions pick exactly one winner. A default-made State is the
// initial one.
template <class State, class Mutex>
class StateHolder {
 public:
  StateHolder() = default;
  StateHolder(const StateHolder&) = delete;
  StateHolder& operator=(const StateHolder&) = delete;
  virtual ~StateHolder() = default;

  State GetState() const {
    std::lock_guard<Mutex> lock(mutex_);
    return state_;
  }

 protected:
  bool TransitState(State from, State to) {
    std::lock_guard<Mutex> lock(mutex_);
    if (state_ != from) return false;
    state_ = to;
    return true;
  }
  // For readers that run after the last transition a holder can make.
  State state_unlocked() const { return state_; }
  Mutex& mutex() const { return mutex_; }

 private:
  State state_ = State();
  mutable Mutex mutex_;
};

namespace future {

enum class FutureState : int32_t {
  kPending = 0,
  kResolved = 1,
  kAbandoned = 2,
};

// What a future ends with: nothing yet, an exception, or a value. Owns its
// pointee, so a moved-from slot is empty rather than sharing it.
template <class T>
class ResultSlot {
 public:
  enum Kind : int32_t { kEmpty = 0, kException = 1, kValue = 2 };

  ResultSlot() = default;
  ResultSlot(ResultSlot&& other) noexcept
      : kind_(other.kind_), pointee_(other.pointee_) {
    other.kind_ = kEmpty;
    other.pointee_ = nullptr;
  }
  ResultSlot& operator=(ResultSlot&& other) noexcept {
    if (this != &other) {
      Reset();
      kind_ = other.kind_;
      pointee_ = other.pointee_;
      other.kind_ = kEmpty;
      other.pointee_ = nullptr;
    }
    return *this;
  }
  ResultSlot(const ResultSlot&) = delete;
  ResultSlot& operator=(const ResultSlot&) = delete;
  ~ResultSlot() { Reset(); }

  static ResultSlot FromValue(T value) {
    ResultSlot slot;
    slot.kind_ = kValue;
    slot.pointee_ = new T(std::move(value));
    return slot;
  }
  static ResultSlot FromException(std::exception_ptr exception) {
    ResultSlot slot;
    slot.kind_ = kException;
    slot.pointee_ = new std::exception_ptr(std::move(exception));
    return slot;
  }

  void Reset() {
    if (kind_ == kValue) {
      delete static_cast<T*>(pointee_);
    } else if (kind_ == kException) {
      delete static_cast<std::exception_ptr*>(pointee_);
    }
    kind_ = kEmpty;
    pointee_ = nullptr;
  }

  Kind kind() const { return static_cast<Kind>(kind_); }
  bool empty() const { return kind_ == kEmpty; }
  // Null unless the slot holds that kind.
  T* value() const {
    return kind_ == kValue ? static_cast<T*>(pointee_) : nullptr;
  }
  const std::exception_ptr* exception() const {
    return kind_ == kException ? static_cast<std::exception_ptr*>(pointee_)
                               : nullptr;
  }

 private:
  int32_t kind_ = kEmpty;
  void* pointee_ = nullptr;
};

// The result a deadline resolves a client with (see SetDeadline).
class FutureDeadlineExceeded : public std::exception {
 public:
  const char* what() const noexcept override {
    return "future deadline exceeded";
  }
};

class FutureClientBase
    : public std::enable_shared_from_this<FutureClientBase> {
 public:
  virtual ~FutureClientBase() = default;
};

// Always owned by a std::shared_ptr: posted tasks and the state callback
// reach the client through it.
//
// The consumer setters do not synchronise with a Resolve running on another
// thread: attach while the client is pending and before the producer can
// resolve it, or on the resolving thread.
template <class T>
class FutureClient : public FutureClientBase,
                     public StateHolder<FutureState, std::mutex> {
 public:
  using Result = ResultSlot<T>;
  using StateCallback =
      std::function<void(std::shared_ptr<FutureClient<T>> client, int state)>;
  using ThenFunc = std::function<void(Result&& result)>;

  FutureClient() = default;
  ~FutureClient() override { Abandon(); }

  // Producer side.

  // False, dropping `result`, when the client is no longer pending.
  bool Resolve(Result&& result, int64_t delay, const Location& location) {
    if (!TransitState(FutureState::kPending, FutureState::kResolved)) {
      return false;
    }
    result_ = std::move(result);
    delay_ = delay;
    CallThenFuncIfAvailable(location);
    return true;
  }

  void CallThenFuncIfAvailable(const Location& location) {
    assert(!then_runnable_id_);
    if (!then_func_) return;
    if (task_runner_) {
      // Weak, so that a queued continuation never keeps its client alive.
      std::weak_ptr<FutureClientBase> weak = weak_from_this();
      TaskRunner::Task task = [weak]() {
        std::shared_ptr<FutureClient<T>> self = Lock(weak);
        if (!self || self->destroyed_.load()) return;
        self->RunContinuationStep();
        self->RunStateCallbackStep();
      };
      then_runnable_id_ =
          delay_ != 0
              ? task_runner_->PostDelayedTask(std::move(task), delay_, location)
              : task_runner_->PostTask(std::move(task), location);
      return;
    }
    // The continuation may drop the last outside reference.
    std::shared_ptr<FutureClientBase> keep_alive = weak_from_this().lock();
    RunContinuationStep();
    RunStateCallbackStep();
  }

  // Consumer side.

  // The future to hand out; it can be taken once, later calls give null.
  std::shared_ptr<FutureClient<T>> GetFuture() {
    if (consumer_flags_ & kFutureTakenFlag) return nullptr;
    consumer_flags_ |= kFutureTakenFlag;
    return Lock(weak_from_this());
  }

  // Set before the continuation: it decides where that runs.
  void SetTaskRunner(std::shared_ptr<TaskRunner> task_runner) {
    std::lock_guard<std::mutex> lock(mutex());
    task_runner_ = std::move(task_runner);
  }

  // Called once, after the continuation, with the state the client has then.
  void SetStateCallback(StateCallback callback) {
    std::lock_guard<std::mutex> lock(mutex());
    state_callback_ = std::move(callback);
  }

  // Attaches the one continuation. A client resolved before anyone listened
  // runs it now the way Resolve would have: through the runner when one is
  // set, else at once. False for an empty function or a second continuation.
  bool SetThen(ThenFunc then, const Location& location = Location()) {
    if (!then || (consumer_flags_ & kThenAttachedFlag)) return false;
    consumer_flags_ |= kThenAttachedFlag;
    FutureState state;
    {
      std::lock_guard<std::mutex> lock(mutex());
      then_func_ = std::move(then);
      state = state_unlocked();
    }
    if (state == FutureState::kResolved) CallThenFuncIfAvailable(location);
    return true;
  }

  // Resolves the client with FutureDeadlineExceeded if it is still pending
  // `delay` runner units from now. Needs a runner; one deadline per client.
  bool SetDeadline(int64_t delay, const Location& location = Location()) {
    if (!task_runner_ || deadline_task_id_ != 0 ||
        GetState() != FutureState::kPending) {
      return false;
    }
    std::weak_ptr<FutureClientBase> weak = weak_from_this();
    deadline_task_id_ = task_runner_->PostDelayedTask(
        [weak, location]() {
          std::shared_ptr<FutureClient<T>> self = Lock(weak);
          if (!self || self->destroyed_.load()) return;
          self->deadline_task_id_ = 0;
          self->Resolve(Result::FromException(
                            std::make_exception_ptr(FutureDeadlineExceeded())),
                        0, location);
        },
        delay, location);
    return true;
  }

  // The result until a continuation takes it.
  const Result& result() const { return result_; }

 private:
  static constexpr uint64_t kFutureTakenFlag = 1;
  static constexpr uint64_t kThenAttachedFlag = 2;

  static std::shared_ptr<FutureClient<T>> Lock(
      const std::weak_ptr<FutureClientBase>& weak) {
    return std::static_pointer_cast<FutureClient<T>>(weak.lock());
  }

  void RunContinuationStep() {
    {
      std::lock_guard<std::mutex> lock(mutex());
      if (state_unlocked() != FutureState::kResolved) return;
    }
    CancelIfPosted(&deadline_task_id_);
    if (then_func_) {
      Result result(std::move(result_));
      then_func_(std::move(result));
      then_func_ = nullptr;
    }
  }

  void RunStateCallbackStep() {
    if (!state_callback_) return;
    state_callback_(Lock(weak_from_this()),
                    static_cast<int>(state_unlocked()));
    state_callback_ = nullptr;
  }

  void Abandon() {
    destroyed_.store(true);
    if (!TransitState(FutureState::kPending, FutureState::kAbandoned)) return;
    if (!then_func_) return;
    CancelIfPosted(&then_runnable_id_);
    CancelIfPosted(&deadline_task_id_);
    then_func_ = nullptr;
  }

  void CancelIfPosted(TaskRunner::TaskId* id) {
    if (*id == 0) return;
    if (task_runner_) task_runner_->CancelTask(*id);
    *id = 0;
  }

  // The consumer's bookkeeping: future taken, continuation attached.
  uint64_t consumer_flags_ = 0;
  Result result_;
  // No use on this host; kept so the layout matches the module's view.
  Result reserved_result_;
  StateCallback state_callback_;
  int64_t delay_ = 0;
  // No use on this host; kept so the layout matches the module's view.
  int64_t reserved_value_ = 0;
  TaskRunner::TaskId then_runnable_id_ = 0;
  TaskRunner::TaskId deadline_task_id_ = 0;
  ThenFunc then_func_;
  std::shared_ptr<TaskRunner> task_runner_;
  std::atomic<bool> destroyed_{false};
};

// A client already resolved with `value`: nothing can be attached before it
// resolves, so resolving runs nothing.
inline std::shared_ptr<FutureClient<variant::Variant>> MakeReadyFuture(
    variant::Variant&& value, int64_t delay = 0) {
  auto client = std::make_shared<FutureClient<variant::Variant>>();
  std::shared_ptr<FutureClient<variant::Variant>> future = client->GetFuture();
  client->Resolve(
      ResultSlot<variant::Variant>::FromValue(std::move(value)), delay,
      Location(std::string(), 0));
  return future;
}

}  // namespace future
}  // namespace base

#endif  // BASE_FUTURE_FUTURE_CLIENT_H_
