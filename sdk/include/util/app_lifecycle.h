// Application lifecycle notices: the host tells its listeners when the
// application changes state.
#ifndef UTIL_APP_LIFECYCLE_H_
#define UTIL_APP_LIFECYCLE_H_

#include <cstdint>

namespace util {
namespace applifecycle {

class IAppLifecycleListener {
 public:
  // The application's state changed to `state` (a host code).
  virtual void OnAppStateChanged(int64_t state) = 0;
  // The application is about to quit.
  virtual void OnAppWillQuit() = 0;
  // The application came back to the foreground.
  virtual void OnAppActivated() {}

 protected:
  ~IAppLifecycleListener() = default;
};

// True when newly added; the listener is not owned. Notices go to the
// listeners in the order they were added, on the UI thread.
bool AddAppLifecycleListener(IAppLifecycleListener* listener);
// True when it was listening. Allowed from inside a notice: a removed
// listener hears nothing more.
bool RemoveAppLifecycleListener(IAppLifecycleListener* listener);

}  // namespace applifecycle
}  // namespace util

#endif  // UTIL_APP_LIFECYCLE_H_
