// A node of the observable core whose value is computed from other nodes:
// recomputed whenever a source is set, and only then; notifying its own
// observers only when its value changes.
#ifndef HOST_KLUI_DERIVED_OBSERVABLE_H_
#define HOST_KLUI_DERIVED_OBSERVABLE_H_

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "base/variant/variant.h"
#include "framework/observable/mutable_observable.h"
#include "klui/observable.h"

namespace klui {

class DerivedObservable : public framework::MutableObservable {
 public:
  using Variant = base::variant::Variant;
  using Compute = std::function<Variant(std::vector<const Variant*>)>;

  // Subscribes to the sources and computes the first value.
  // A null function computes null.
  static std::shared_ptr<DerivedObservable> Create(std::vector<KLObservableObject> sources,
                                                   Compute compute);
  ~DerivedObservable() override;

 private:
  // Only Create makes one, in one allocation with its count.
  struct Made {};

 public:
  DerivedObservable(Made, std::vector<KLObservableObject> sources, Compute compute);

 private:
  void Recompute();

  // Sources are held as their handles hold them: a followed source can go
  // away, and then its last value stands in for it.
  std::vector<KLObservableObject> sources_;
  // Null until a source gives a value.
  std::vector<std::shared_ptr<const Variant>> inputs_;
  std::vector<std::pair<std::weak_ptr<framework::MutableObservable>, int>> subscriptions_;
  Compute compute_;
  bool computing_ = false;
  bool dirty_ = false;
};

}  // namespace klui

#endif  // HOST_KLUI_DERIVED_OBSERVABLE_H_
