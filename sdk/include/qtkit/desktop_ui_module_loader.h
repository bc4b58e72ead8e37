// The host's view loader of a module's Qt UI: which function makes the view
// of an extension shown in a contribution point.
#ifndef QTKIT_DESKTOP_UI_MODULE_LOADER_H_
#define QTKIT_DESKTOP_UI_MODULE_LOADER_H_

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "framework/module/module_runtime.h"

class AppBaseView;

class DesktopUIModuleLoader {
 public:
  using ViewFunc = std::function<std::shared_ptr<AppBaseView>()>;
  // (contribution point, extension id); an empty filter accepts both.
  using FilterFunc = std::function<bool(const std::string&, const std::string&)>;
  struct ViewInfoFuncs {
    ViewFunc view_func;
    FilterFunc filter;
  };

  DesktopUIModuleLoader() : extension_views_(), named_views_(), host_data_() {}
  DesktopUIModuleLoader(const DesktopUIModuleLoader&) = delete;
  DesktopUIModuleLoader& operator=(const DesktopUIModuleLoader&) = delete;
  virtual ~DesktopUIModuleLoader();

  // The runtime whose extensions this loader's views show; a later call
  // replaces it.
  virtual void BindModuleRuntime(framework::module::IModuleRuntime* runtime);
  // A second registration for the same point and id replaces the first.
  void RegisterGetExtensionViewFunc(const std::string& point,
                                    const std::string& extension_id,
                                    ViewFunc view_func, FilterFunc filter);

  // The host's side: a new view, or null when nothing is registered, the
  // filter refuses or the function gives none.
  std::shared_ptr<AppBaseView> MakeView(const std::string& point,
                                        const std::string& extension_id) const;
  bool HasView(const std::string& point, const std::string& extension_id) const;
  framework::module::IModuleRuntime* module_runtime() const { return runtime_; }

 private:
  std::map<std::string, std::map<std::string, ViewInfoFuncs>> extension_views_;
  std::map<std::string, ViewFunc> named_views_;
  std::shared_ptr<void> host_data_;
  framework::module::IModuleRuntime* runtime_ = nullptr;
};

#endif  // QTKIT_DESKTOP_UI_MODULE_LOADER_H_
