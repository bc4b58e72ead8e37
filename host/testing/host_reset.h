// The stand-in host's own state as a fresh process has it.
#ifndef HOST_TESTING_HOST_RESET_H_
#define HOST_TESTING_HOST_RESET_H_

namespace host {
namespace testing {

// Puts every host setting, record and service back as a fresh process has
// them: what one test or scenario set or left never reaches the next that
// shares its process. Posted tasks that have not run go unrun; observers
// installed with a Set form go, as do those a service's own reset drops.
// The Qt resource files a module's loads mapped go as at its library's
// close: a module linked into the process never closes it. Live objects
// stay registered: views, loaders, timers, the signalling transport. UI
// thread only.
void ResetHost();

}  // namespace testing
}  // namespace host

#endif  // HOST_TESTING_HOST_RESET_H_
