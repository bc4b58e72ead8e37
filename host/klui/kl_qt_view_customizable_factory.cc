/*
 * A process-wide registry of view creators by type, shared under lock_. Create copies the creator
 * and calls it after the lock is released, so a creator may itself call into the factory.
 */
#include "klui/kl_qt_view_customizable_factory.h"

#include <utility>

namespace klui {

KLQtViewCustomizableFactory::KLQtViewCustomizableFactory() = default;

KLQtViewCustomizableFactory* KLQtViewCustomizableFactory::Instance() {
  // Never destroyed: modules register from their static initialisers and
  // may be unloaded after the host's statics are gone.
  static KLQtViewCustomizableFactory* instance = new KLQtViewCustomizableFactory();
  return instance;
}

void KLQtViewCustomizableFactory::RegisterCreator(const std::string& view_type, Creator creator) {
  std::lock_guard<std::mutex> guard(lock_);
  // Registering a type again replaces its creator.
  creators_[view_type] = std::move(creator);
}

bool KLQtViewCustomizableFactory::HasCreator(const std::string& view_type) const {
  std::lock_guard<std::mutex> guard(lock_);
  auto it = creators_.find(view_type);
  // A registered but empty creator counts as none.
  return it != creators_.end() && it->second;
}

NativeView* KLQtViewCustomizableFactory::Create(const std::string& view_type, NativeView* parent,
                                                int index) const {
  Creator creator;
  {
    std::lock_guard<std::mutex> guard(lock_);
    auto it = creators_.find(view_type);
    if (it == creators_.end()) return nullptr;
    creator = it->second;
  }
  return creator ? creator(parent, index) : nullptr;
}

void KLQtViewCustomizableFactory::Clear() {
  std::map<std::string, Creator> gone;
  {
    std::lock_guard<std::mutex> guard(lock_);
    // The swapped-out creators are destroyed when the function returns, after the lock is
    // released.
    gone.swap(creators_);
  }
}

}  // namespace klui
