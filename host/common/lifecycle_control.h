// Stand-in host controls over the application lifecycle notices, for tests
// and the demo. UI thread only.
#ifndef HOST_COMMON_LIFECYCLE_CONTROL_H_
#define HOST_COMMON_LIFECYCLE_CONTROL_H_

#include <cstddef>
#include <cstdint>

namespace host {
namespace lifecycle {

// Each tells every listener, in the order they were added, synchronously.
// Returns how many were told.
size_t NotifyStateChanged(int64_t state);
size_t NotifyWillQuit();
size_t NotifyActivated();

size_t ListenerCount();
// Forgets every listener.
void Reset();

}  // namespace lifecycle
}  // namespace host

#endif  // HOST_COMMON_LIFECYCLE_CONTROL_H_
