/*
 * Gives each loader a table of view factories keyed by extension point and extension id, each with
 * an optional filter that can refuse a request. A loader joins the shared live_loaders list once,
 * when it is bound to a runtime or registers a view, and leaves it when destroyed. FindViewLoader
 * searches that list, newest first, for a loader that has the view.
 */
#include "qtkit/desktop_ui_module_loader.h"

#include <algorithm>
#include <utility>

#include "host/qtkit/qtkit_state.h"

namespace {

void KeepLive(DesktopUIModuleLoader* loader) {
  auto& live = host::qtkit::State().live_loaders;
  // The search keeps each loader in the list only once.
  if (std::find(live.begin(), live.end(), loader) == live.end())
    live.push_back(loader);
}

}  // namespace

DesktopUIModuleLoader::~DesktopUIModuleLoader() {
  auto& live = host::qtkit::State().live_loaders;
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void DesktopUIModuleLoader::BindModuleRuntime(
    framework::module::IModuleRuntime* runtime) {
  runtime_ = runtime;
  KeepLive(this);
}

void DesktopUIModuleLoader::RegisterGetExtensionViewFunc(
    const std::string& point, const std::string& extension_id,
    ViewFunc view_func, FilterFunc filter) {
  // Registering the same point and id again replaces the earlier factory and filter.
  extension_views_[point][extension_id] = {std::move(view_func),
                                           std::move(filter)};
  host::qtkit::State().view_func_registrations.push_back(
      {this, point, extension_id});
  KeepLive(this);
}

std::shared_ptr<AppBaseView> DesktopUIModuleLoader::MakeView(
    const std::string& point, const std::string& extension_id) const {
  auto by_point = extension_views_.find(point);
  if (by_point == extension_views_.end()) return nullptr;
  auto it = by_point->second.find(extension_id);
  if (it == by_point->second.end() || !it->second.view_func) return nullptr;
  // The filter is asked on every call; a refusal, an unknown id or an empty factory all give null.
  if (it->second.filter && !it->second.filter(point, extension_id))
    return nullptr;
  return it->second.view_func();
}

// This ignores the filter and empty factories, so FindViewLoader may pick a loader whose MakeView
// then returns null.
bool DesktopUIModuleLoader::HasView(const std::string& point,
                                    const std::string& extension_id) const {
  auto by_point = extension_views_.find(point);
  return by_point != extension_views_.end() &&
         by_point->second.count(extension_id) > 0;
}

namespace host {
namespace qtkit {

DesktopUIModuleLoader* FindViewLoader(const std::string& point,
                                      const std::string& extension_id) {
  const auto& live = State().live_loaders;
  // When several loaders register the same point and id, the one that joined last wins.
  for (auto it = live.rbegin(); it != live.rend(); ++it) {
    if ((*it)->HasView(point, extension_id)) return *it;
  }
  return nullptr;
}

}  // namespace qtkit
}  // namespace host
