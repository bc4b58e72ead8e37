// The host's registry of scheme controllers, by uri.
#ifndef QTKIT_CONTROLLER_MANAGER_H_
#define QTKIT_CONTROLLER_MANAGER_H_

#include <map>
#include <memory>
#include <set>
#include <string>

#include "framework/view/controller.h"

class ControllerManager {
 public:
  static ControllerManager* Instance();

  bool HasUri(const std::string& uri) const { return uris_.count(uri) > 0; }

  // Never null: without a registered controller, or while the registry
  // falls back, the default controller answers.
  std::shared_ptr<framework::Controller> IocFind(const std::string& uri) {
    if (!fallback_) {
      auto it = controllers_.find(uri);
      if (it != controllers_.end() && it->second) return it->second;
    }
    if (!default_controller_)
      default_controller_ = std::make_shared<framework::Controller>();
    return default_controller_;
  }

  // A uri the registry knows; with a controller, that controller serves it.
  void RegisterUri(const std::string& uri);
  void RegisterController(const std::string& uri,
                          std::shared_ptr<framework::Controller> controller);
  void UnregisterUri(const std::string& uri);
  void SetFallback(bool fallback);

 private:
  ControllerManager();

  std::set<std::string> uris_;
  std::map<std::string, std::shared_ptr<framework::Controller>> controllers_;
  bool fallback_ = false;
  std::shared_ptr<framework::Controller> default_controller_;
};

#endif  // QTKIT_CONTROLLER_MANAGER_H_
