// Stand-in host internals shared by the Qt kit's pieces.
#ifndef HOST_QTKIT_QTKIT_STATE_H_
#define HOST_QTKIT_QTKIT_STATE_H_

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/qtkit/qtkit_control.h"

namespace host {
namespace qtkit {

struct KitState {
  std::vector<ResourceLoad> resource_loads;
  // Resource files (path, root) Qt holds for modules' loads, until the
  // module's library is closed.
  std::vector<std::pair<std::string, std::string>> module_resources;
  std::vector<framework::Service*> created_proxies;
  std::vector<framework::Service*> deleted_proxies;
  std::vector<framework::Service*> live_proxies;
  std::vector<ProxyCall> proxy_calls;
  NavigatorCounts navigator_counts;
  std::vector<ViewFuncRegistration> view_func_registrations;
  std::vector<DesktopUIModuleLoader*> live_loaders;
  std::map<uint64_t, std::weak_ptr<AppBaseView>> live_views;
  std::vector<std::string> misuse_reports;
};

// Never destroyed: views and loaders may outlive static destruction order.
KitState& State();

}  // namespace qtkit
}  // namespace host

#endif  // HOST_QTKIT_QTKIT_STATE_H_
