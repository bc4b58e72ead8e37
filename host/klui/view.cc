#include "klui/view.h"

#include <utility>

#include "klui/resources.h"

namespace klui {

namespace {
thread_local View* current_view = nullptr;
}  // namespace

View::~View() = default;

std::shared_ptr<void> View::EnvironmentGet(const std::string& key, bool inherited) const {
  for (const View* view = this; view; view = inherited ? view->parent_ : nullptr) {
    auto it = view->environment_.find(key);
    if (it != view->environment_.end()) return it->second;
  }
  return nullptr;
}

void View::EnvironmentSet(const std::string& key, std::shared_ptr<void> entry) {
  environment_[key] = std::move(entry);
}

Scope<View>::Scope(View* view) : previous_(current_view) { current_view = view; }

Scope<View>::~Scope() { current_view = previous_; }

View* Scope<View>::Current() { return current_view; }

Resources::~Resources() = default;

}  // namespace klui
