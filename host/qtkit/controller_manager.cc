/*
 * A process-wide registry of URIs, the controllers bound to them, and a fallback flag.
 */
#include "qtkit/controller_manager.h"

#include <utility>

ControllerManager* ControllerManager::Instance() {
  // Built on first use and never deleted here.
  static auto* manager = new ControllerManager();
  return manager;
}

ControllerManager::ControllerManager() = default;

void ControllerManager::RegisterUri(const std::string& uri) { uris_.insert(uri); }

void ControllerManager::RegisterController(
    const std::string& uri, std::shared_ptr<framework::Controller> controller) {
  uris_.insert(uri);
  controllers_[uri] = std::move(controller);
}

// Drops the URI and any controller registered under it.
void ControllerManager::UnregisterUri(const std::string& uri) {
  uris_.erase(uri);
  controllers_.erase(uri);
}

void ControllerManager::SetFallback(bool fallback) { fallback_ = fallback; }
