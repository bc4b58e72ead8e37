/*
 * Puts a recording proxy in front of the runtime's navigate service and counts NavigatorManager's
 * construction, init and uninit calls. Every proxy that is made, deleted or called, and each of
 * those calls, is logged in the shared qtkit State.
 */
#include "qtkit/navigator_manager.h"

#include <algorithm>

#include "host/qtkit/qtkit_state.h"

namespace {

// Stands in front of the runtime's navigate service: the host sees every
// numbered call of the module's Qt pages before the service does.
class NavigateProxyService : public framework::Service {
 public:
  explicit NavigateProxyService(framework::Service* navigate)
      : navigate_(navigate) {}

  bool Call(int id, const base::variant::Variant* in,
            base::variant::Variant* out) override {
    // The input is copied, so the record stays valid after the caller's variant is gone.
    host::qtkit::State().proxy_calls.push_back(
        {this, id, in != nullptr, in ? *in : base::variant::Variant(),
         out != nullptr});
    return navigate_ ? navigate_->Call(id, in, out) : false;
  }

 private:
  framework::Service* navigate_;
};

}  // namespace

framework::Service* CreateNavigateProxyService(framework::Service* navigate) {
  // A null service gets no proxy, and nothing is recorded for it.
  if (!navigate) return nullptr;
  auto* proxy = new NavigateProxyService(navigate);
  host::qtkit::State().created_proxies.push_back(proxy);
  host::qtkit::State().live_proxies.push_back(proxy);
  return proxy;
}

void DeleteNavigateProxyService(framework::Service* proxy) {
  auto& live = host::qtkit::State().live_proxies;
  auto it = std::find(live.begin(), live.end(), proxy);
  // Only proxies this kit made, and each once.
  if (it == live.end()) return;
  // Erasing the pointer first makes a second delete of it a no-op.
  live.erase(it);
  host::qtkit::State().deleted_proxies.push_back(proxy);
  delete proxy;
}

NavigatorManager::NavigatorManager(framework::Service* navigate_proxy)
    : navigate_proxy_(navigate_proxy) {
  ++host::qtkit::State().navigator_counts.constructed;
}

bool NavigatorManager::InitNavigatorManager() {
  // The count is taken before the checks, so refused calls are counted too.
  ++host::qtkit::State().navigator_counts.initialized;
  if (!navigate_proxy_ || initialized_) return false;
  initialized_ = true;
  return true;
}

bool NavigatorManager::UninitNavigatorManager() {
  ++host::qtkit::State().navigator_counts.uninitialized;
  if (!initialized_) return false;
  initialized_ = false;
  // Routes do not outlive an uninit, so a later init starts with none.
  routes_.clear();
  return true;
}
