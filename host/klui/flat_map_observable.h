// A node of the observable core that follows the node a function picks for
// its source's current value: it takes the picked node's value, and picks
// again whenever the source is set.
#ifndef HOST_KLUI_FLAT_MAP_OBSERVABLE_H_
#define HOST_KLUI_FLAT_MAP_OBSERVABLE_H_

#include <memory>
#include <utility>

#include "base/variant/variant.h"
#include "framework/observable/mutable_observable.h"
#include "klui/observable.h"

namespace klui {

class FlatMapObservable : public framework::MutableObservable {
 public:
  using Variant = base::variant::Variant;

  static std::shared_ptr<FlatMapObservable> Create(KLObservableObject source,
                                                   KLObservableObject::FlatMapFunction pick);
  ~FlatMapObservable() override;

 private:
  FlatMapObservable(KLObservableObject source, KLObservableObject::FlatMapFunction pick);
  void Repick();
  void Follow(KLObservableObject inner);
  void Unfollow();
  void TakeInner();

  KLObservableObject source_;
  // The source's last value; null until it gives one.
  std::shared_ptr<const Variant> input_;
  std::weak_ptr<framework::MutableObservable> source_node_;
  int source_subscription_ = 0;
  KLObservableObject::FlatMapFunction pick_;
  KLObservableObject inner_;
  std::weak_ptr<framework::MutableObservable> inner_node_;
  int inner_subscription_ = 0;
  std::weak_ptr<FlatMapObservable> self_;
  bool picking_ = false;
  bool dirty_ = false;
};

}  // namespace klui

#endif  // HOST_KLUI_FLAT_MAP_OBSERVABLE_H_
