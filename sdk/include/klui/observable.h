// The declarative library's observable handle over the framework's
// observable core: it either follows an observable (a view-model property or
// state), owns one (a derived value or a constant), or is empty. Derived
// handles are nodes of the same core, so a change made by a view model
// reaches them without a copy.
#ifndef KLUI_OBSERVABLE_H_
#define KLUI_OBSERVABLE_H_

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/variant/variant.h"
#include "framework/observable/mutable_observable.h"

namespace klui {

class KLObservableObject {
 public:
  using Variant = base::variant::Variant;
  using MapFunction = std::function<Variant(const Variant&)>;
  using FlatMapFunction = std::function<KLObservableObject(const Variant&)>;
  using ZipFunction = std::function<Variant(std::vector<const Variant*>)>;

  KLObservableObject() = default;
  explicit KLObservableObject(std::weak_ptr<framework::MutableObservable> follow)
      : followed_(std::move(follow)) {}
  explicit KLObservableObject(std::shared_ptr<framework::MutableObservable> owned)
      : owned_(std::move(owned)) {}
  explicit KLObservableObject(const Variant& constant);

  bool IsEmpty() const { return !owned_ && followed_.expired(); }
  // The observable itself; null when empty or when the followed one is gone.
  std::shared_ptr<framework::MutableObservable> observable() const {
    return owned_ ? owned_ : followed_.lock();
  }
  // The current value; the empty variant when there is no observable.
  Variant value() const { return current(); }
  // The same where the observable holds it, not copied: it stays while the
  // observable lives and is not set again.
  const Variant& current() const {
    std::shared_ptr<framework::MutableObservable> node = observable();
    return node ? node->Get() : framework::GetEmptyVariant();
  }

  // Derived observables hold their sources as this handle does (owned ones
  // strongly, followed ones weakly), are recomputed when a source is set and
  // only then, notify only when their own value changes, and keep their last
  // value when a followed source goes away. Derived from constants alone,
  // the result is a constant. The option is reserved (0).
  // The named member of a map value; null when missing or not a map.
  KLObservableObject Field(std::string name, int option);
  KLObservableObject Map(MapFunction&& function, int option) const;
  // Follows the observable that the function returns for the current value.
  KLObservableObject FlatMap(FlatMapFunction&& function, int option) const;
  // The function gets the sources' current values in the sources' order.
  static KLObservableObject Zip(std::initializer_list<KLObservableObject> sources,
                                ZipFunction&& function, int option);
  // Another handle on the same observable.
  KLObservableObject Clone() const { return *this; }

 private:
  std::shared_ptr<framework::MutableObservable> owned_;
  std::weak_ptr<framework::MutableObservable> followed_;
};

}  // namespace klui

using KLObservableObject = klui::KLObservableObject;

#endif  // KLUI_OBSERVABLE_H_
