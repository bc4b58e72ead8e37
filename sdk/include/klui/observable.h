// The declarative library's observable handle over the framework's
// observable core: it either follows an observable (a view-model property or
// state), owns one (a derived value), holds a constant, or is empty.
#ifndef KLUI_OBSERVABLE_H_
#define KLUI_OBSERVABLE_H_

#include <memory>
#include <utility>

#include "base/variant/variant.h"
#include "framework/observable/mutable_observable.h"

namespace klui {

class KLObservableObject {
 public:
  KLObservableObject() = default;
  explicit KLObservableObject(std::weak_ptr<framework::MutableObservable> follow)
      : followed_(std::move(follow)) {}
  explicit KLObservableObject(std::shared_ptr<framework::MutableObservable> owned)
      : owned_(std::move(owned)) {}
  explicit KLObservableObject(const base::variant::Variant& constant)
      : owned_(std::make_shared<framework::MutableObservable>(constant)) {}

  bool IsEmpty() const { return !owned_ && followed_.expired(); }
  // The observable itself; null when empty or when the followed one is gone.
  std::shared_ptr<framework::MutableObservable> observable() const {
    return owned_ ? owned_ : followed_.lock();
  }

 private:
  std::shared_ptr<framework::MutableObservable> owned_;
  std::weak_ptr<framework::MutableObservable> followed_;
};

}  // namespace klui

#endif  // KLUI_OBSERVABLE_H_
