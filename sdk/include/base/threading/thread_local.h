// The host's per-thread store of values by key.
#ifndef BASE_THREADING_THREAD_LOCAL_H_
#define BASE_THREADING_THREAD_LOCAL_H_

#include <string>

namespace base {
namespace threading {

class ThreadLocal {
 public:
  using ReleaseCallback = void (*)(void* value);

  // The calling thread's value for key, or null.
  static void* GetValue(const std::string& key);
  // Prepares the calling thread's store; repeated calls do nothing.
  static void EnsureInitializedForCurrentThread();
  // Stores value for the calling thread; release is called with it when the
  // thread ends or the value is replaced.
  static void SetValue(const std::string& key, void* value,
                       ReleaseCallback release);
};

}  // namespace threading
}  // namespace base

#endif  // BASE_THREADING_THREAD_LOCAL_H_
