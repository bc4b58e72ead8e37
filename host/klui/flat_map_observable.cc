/*
 * Follows an inner observable picked from a source's value. Each time the source is set, the pick
 * function chooses a new inner node, the old inner node's observer is removed, and this node takes
 * the new one's value. Create must be used, since it stores the self reference that Follow's
 * observers are built from, subscribes to the source and makes the first pick.
 */
#include "host/klui/flat_map_observable.h"

namespace klui {

namespace {
// How many times pick runs when it keeps setting its own source; after that its last result
// stands.
constexpr int kMaxPasses = 16;
}  // namespace

std::shared_ptr<FlatMapObservable> FlatMapObservable::Create(
    KLObservableObject source, KLObservableObject::FlatMapFunction pick) {
  std::shared_ptr<FlatMapObservable> node(
      new FlatMapObservable(std::move(source), std::move(pick)));
  // Follow builds its observer's weak reference from self_, so it has to be set before the first
  // Repick.
  node->self_ = node;
  if (std::shared_ptr<framework::MutableObservable> observable = node->source_.observable()) {
    std::weak_ptr<FlatMapObservable> weak = node;
    node->source_node_ = observable;
    node->source_subscription_ =
        observable->AddObserver([weak](const Variant*, const Variant*) {
          if (std::shared_ptr<FlatMapObservable> self = weak.lock()) self->Repick();
        });
  }
  node->Repick();
  return node;
}

FlatMapObservable::FlatMapObservable(KLObservableObject source,
                                     KLObservableObject::FlatMapFunction pick)
    : source_(std::move(source)), pick_(std::move(pick)) {}

FlatMapObservable::~FlatMapObservable() {
  Unfollow();
  if (std::shared_ptr<framework::MutableObservable> source = source_node_.lock())
    source->RemoveObserver(source_subscription_);
}

void FlatMapObservable::Repick() {
  // A source set while pick runs only marks the loop below to run again with the latest value,
  // instead of nesting.
  if (picking_) {
    dirty_ = true;
    return;
  }
  picking_ = true;
  KLObservableObject inner;
  int passes = 0;
  do {
    dirty_ = false;
    if (std::shared_ptr<framework::MutableObservable> source = source_.observable())
      input_ = source->Shared();
    // Before the source ever gives a value, pick gets the empty variant; with no pick function the
    // inner handle is empty.
    inner = pick_ ? pick_(input_ ? *input_ : framework::GetEmptyVariant()) : KLObservableObject();
  } while (dirty_ && ++passes < kMaxPasses);
  picking_ = false;
  Follow(std::move(inner));
  // Following only reacts to later changes, so the new inner node's current value is taken at
  // once.
  TakeInner();
}

void FlatMapObservable::Follow(KLObservableObject inner) {
  Unfollow();
  inner_ = std::move(inner);
  std::shared_ptr<framework::MutableObservable> node = inner_.observable();
  if (!node) return;
  std::weak_ptr<FlatMapObservable> weak = self_;
  inner_node_ = node;
  inner_subscription_ = node->AddObserver([weak](const Variant*, const Variant*) {
    if (std::shared_ptr<FlatMapObservable> self = weak.lock()) self->TakeInner();
  });
}

void FlatMapObservable::Unfollow() {
  if (std::shared_ptr<framework::MutableObservable> node = inner_node_.lock())
    node->RemoveObserver(inner_subscription_);
  inner_node_.reset();
  // Zero marks that nothing is subscribed, which TakeInner reads.
  inner_subscription_ = 0;
}

void FlatMapObservable::TakeInner() {
  // An inner node that went away leaves its last value standing.
  if (std::shared_ptr<framework::MutableObservable> node = inner_.observable()) {
    Variant value = node->Get();
    SetIfNotEqual(std::move(value));
  } else if (inner_node_.expired() && inner_subscription_ == 0) {
    SetIfNotEqual(Variant());
  }
}

}  // namespace klui
