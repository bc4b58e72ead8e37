/*
 * Owns the single KitState shared by the kit's pieces and returns its records by value, so callers
 * get snapshots that later changes do not touch. ResetQtKit clears the records and empties the
 * decoded, scaled, laid-out text and text bounds caches. It leaves live_proxies, live_loaders,
 * live_views and module_resources as they are, so objects still alive stay registered.
 */
#include "host/qtkit/qtkit_state.h"

#include "host/qtkit/decoded_picture_cache.h"
#include "host/qtkit/laid_out_text.h"
#include "host/qtkit/scaled_picture_cache.h"
#include "host/qtkit/text_bounds_cache.h"

namespace host {
namespace qtkit {

KitState& State() {
  static auto* state = new KitState();
  return *state;
}

std::vector<ResourceLoad> ResourceLoads() { return State().resource_loads; }
std::vector<framework::Service*> CreatedNavigateProxies() {
  return State().created_proxies;
}
std::vector<framework::Service*> DeletedNavigateProxies() {
  return State().deleted_proxies;
}
size_t LiveNavigateProxyCount() { return State().live_proxies.size(); }
std::vector<ProxyCall> NavigateProxyCalls() { return State().proxy_calls; }
NavigatorCounts NavigatorManagerCounts() { return State().navigator_counts; }
std::vector<ViewFuncRegistration> ViewFuncRegistrations() {
  return State().view_func_registrations;
}
std::vector<DesktopUIModuleLoader*> LiveViewLoaders() {
  return State().live_loaders;
}
std::vector<std::string> MisuseReports() { return State().misuse_reports; }

void ResetQtKit() {
  KitState& s = State();
  s.resource_loads.clear();
  s.created_proxies.clear();
  s.deleted_proxies.clear();
  s.proxy_calls.clear();
  // The constructed, initialized and uninitialized counts all return to zero.
  s.navigator_counts = {};
  s.view_func_registrations.clear();
  s.misuse_reports.clear();
  ForgetDecodedPictures();
  LaidOutTextCache::Shared().Forget();
  TextBoundsCache::Shared().Forget();
  ScaledPictureCache::Shared().Forget();
}

}  // namespace qtkit
}  // namespace host
