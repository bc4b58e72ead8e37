// Process singletons registered with the host's singleton scope, which calls
// their destroy callbacks when the scope ends.
#ifndef BASE_SCOPE_SINGLETON_H_
#define BASE_SCOPE_SINGLETON_H_

namespace base {

// A singleton's context record derives from this.
struct ScopeSingletonContext {};

using ScopeSingletonDestroy = void (*)(ScopeSingletonContext* context);

void RegisterScopeSingleton(ScopeSingletonContext* context,
                            ScopeSingletonDestroy destroy);

}  // namespace base

#endif  // BASE_SCOPE_SINGLETON_H_
