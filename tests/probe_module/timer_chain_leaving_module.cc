// A library in the module's shape, loaded the way the host loads a module,
// that leaves a chain of timers at its unload: each link's capture, as it is
// destroyed, makes and starts the next. The host's unload must sweep the
// chain to its end, or a link left pending runs this library's code after it
// is gone. ADV_CHAIN_LINKS long; with ADV_CHAIN_PINNED the library keeps
// itself mapped past its unload, so that a chain longer than the host will
// sweep stays harmless in the process that loaded it.
#include <dlfcn.h>

#include <memory>
#include <vector>

#include "base/location.h"
#include "zorvan_common/utils/timer.h"

namespace {

using zorvan_common::utils::timer::ZVTimer;

// Never freed: the handles outlive the library, and do nothing once the
// host has let go of their timers.
std::vector<std::unique_ptr<ZVTimer>>* kept_timers = nullptr;

void Leave(int links_left);

class Link {
 public:
  explicit Link(int links_left) : links_left_(links_left) {}
  Link(const Link&) = delete;
  Link& operator=(const Link&) = delete;
  ~Link() {
    if (links_left_ > 0) Leave(links_left_);
  }

 private:
  const int links_left_;
};

void Leave(int links_left) {
  auto link = std::make_shared<Link>(links_left - 1);
  kept_timers->push_back(zorvan_common::utils::timer::CreateTimer(
      [link] {}, base::Location(__FILE__, __LINE__)));
  kept_timers->back()->Start(60000, 0);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void Activate() {
#if defined(ADV_CHAIN_PINNED)
  Dl_info self;
  if (dladdr(reinterpret_cast<void*>(&Activate), &self) && self.dli_fname)
    dlopen(self.dli_fname, RTLD_NOW | RTLD_NODELETE);
#endif
  kept_timers = new std::vector<std::unique_ptr<ZVTimer>>();
  Leave(ADV_CHAIN_LINKS);
}

extern "C" __attribute__((visibility("default"))) void Deactivate() {}
