// Stand-in host: what the Qt view kit recorded, and the host's side of it,
// for tests and the demo.
#ifndef HOST_QTKIT_QTKIT_CONTROL_H_
#define HOST_QTKIT_QTKIT_CONTROL_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/variant/variant.h"

class AppBaseView;
class DesktopUIModuleLoader;
class QObject;
namespace framework {
class Service;
}  // namespace framework

namespace host {
namespace qtkit {

struct ResourceLoad {
  std::string path;
  std::string root;
  bool registered;
};
// Every load a module asked for, in order; `registered` is the answer. A
// file and root registered already answer true and are not mapped again.
std::vector<ResourceLoad> ResourceLoads();
// The host is about to close a module's library: Qt forgets the resource
// files the module's loads registered, so that the next load maps the file
// as it is then (an updated module's).
void UnloadModuleResources();

struct ProxyCall {
  framework::Service* proxy;
  int id;
  bool has_argument;
  base::variant::Variant argument;
  bool has_result;
};
// Every proxy made (also those deleted since), in order.
std::vector<framework::Service*> CreatedNavigateProxies();
std::vector<framework::Service*> DeletedNavigateProxies();
size_t LiveNavigateProxyCount();
std::vector<ProxyCall> NavigateProxyCalls();

struct NavigatorCounts {
  int constructed = 0;
  int initialized = 0;
  int uninitialized = 0;
};
NavigatorCounts NavigatorManagerCounts();

struct ViewFuncRegistration {
  const DesktopUIModuleLoader* loader;
  std::string point;
  std::string extension_id;
};
std::vector<ViewFuncRegistration> ViewFuncRegistrations();
// Loaders alive now, oldest first.
std::vector<DesktopUIModuleLoader*> LiveViewLoaders();
// The newest live loader with a view for the point and id, or null.
DesktopUIModuleLoader* FindViewLoader(const std::string& point,
                                      const std::string& extension_id);

// The address a host writes as "view_context" for a view.
uint64_t ViewAddress(const AppBaseView* view);
size_t LiveViewCount();
// The host is about to close a module's library, the one that holds
// module_address: the registry of live views forgets every view that is
// gone, and every live view whose class the module defines, each reported
// as the module's misuse; the stand-in browser forgets the module's web
// views alike, their loads under way dropped untold. Views of the host's
// own classes stay findable. Returns how many live views of the module it
// dropped.
size_t ForgetModuleViews(const void* module_address);

// Programming errors the kit caught, such as rebuilding a disposed view.
std::vector<std::string> MisuseReports();

// Ends every running animation under root at once: each is set to its end,
// so its finished handlers run now, and stopped. Returns how many.
int FinishAnimations(QObject* root);

// Forgets every record, and the pictures and text layouts the kit keeps;
// live objects stay registered.
void ResetQtKit();

}  // namespace qtkit
}  // namespace host

#endif  // HOST_QTKIT_QTKIT_CONTROL_H_
