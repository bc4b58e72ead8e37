// Stand-in host: the end of the singleton scope, for tests and the demo.
#ifndef HOST_BASE_SCOPE_CONTROL_H_
#define HOST_BASE_SCOPE_CONTROL_H_

#include <cstddef>

namespace base {

// Destroys every registered singleton, newest first, and empties the scope.
void EndSingletonScope();
size_t ScopeSingletonCount();

}  // namespace base

#endif  // HOST_BASE_SCOPE_CONTROL_H_
