// Navigation for a module's Qt pages: a proxy over the runtime's navigate
// service, and the manager that routes the module's pages through it.
#ifndef QTKIT_NAVIGATOR_MANAGER_H_
#define QTKIT_NAVIGATOR_MANAGER_H_

#include <map>
#include <string>

#include "framework/module/module_runtime_base.h"

// Null when there is no service to stand in front of. The caller owns the
// proxy and frees it with DeleteNavigateProxyService.
framework::Service* CreateNavigateProxyService(framework::Service* navigate);
void DeleteNavigateProxyService(framework::Service* proxy);

class NavigatorManager {
 public:
  explicit NavigatorManager(framework::Service* navigate_proxy);
  NavigatorManager(const NavigatorManager&) = delete;
  NavigatorManager& operator=(const NavigatorManager&) = delete;
  ~NavigatorManager() {}

  bool InitNavigatorManager();
  bool UninitNavigatorManager();

 private:
  framework::Service* navigate_proxy_;
  bool initialized_ = false;
  // Page scheme to the route the manager opened it with.
  std::map<std::string, std::string> routes_;
};

#endif  // QTKIT_NAVIGATOR_MANAGER_H_
