#include "host/klui/derived_observable.h"

#include "host/klui/constant_observable.h"

namespace klui {

namespace {
// A function that keeps setting its own sources would otherwise loop for
// ever; after this many passes its last result stands.
constexpr int kMaxPasses = 16;
}  // namespace

std::shared_ptr<DerivedObservable> DerivedObservable::Create(
    std::vector<KLObservableObject> sources, Compute compute) {
  auto node = std::make_shared<DerivedObservable>(Made{}, std::move(sources), std::move(compute));
  std::weak_ptr<DerivedObservable> weak = node;
  node->subscriptions_.reserve(node->sources_.size());
  for (const KLObservableObject& source : node->sources_) {
    // A constant never changes: its value is read at each recomputation.
    if (IsConstant(source)) continue;
    std::shared_ptr<framework::MutableObservable> observable = source.observable();
    if (!observable) continue;
    const int id = observable->AddObserver([weak](const Variant*, const Variant*) {
      if (std::shared_ptr<DerivedObservable> self = weak.lock()) self->Recompute();
    });
    node->subscriptions_.emplace_back(observable, id);
  }
  node->Recompute();
  return node;
}

DerivedObservable::DerivedObservable(Made, std::vector<KLObservableObject> sources,
                                     Compute compute)
    : sources_(std::move(sources)),
      inputs_(sources_.size()),
      compute_(std::move(compute)) {}

DerivedObservable::~DerivedObservable() {
  for (auto& [source, id] : subscriptions_) {
    if (std::shared_ptr<framework::MutableObservable> alive = source.lock())
      alive->RemoveObserver(id);
  }
}

void DerivedObservable::Recompute() {
  // A source set while the function runs: run again once it returns, with
  // every source's latest value, instead of nesting.
  if (computing_) {
    dirty_ = true;
    return;
  }
  computing_ = true;
  Variant result;
  int passes = 0;
  do {
    dirty_ = false;
    std::vector<const Variant*> in;
    in.reserve(sources_.size());
    for (size_t i = 0; i < sources_.size(); ++i) {
      if (std::shared_ptr<framework::MutableObservable> source = sources_[i].observable())
        inputs_[i] = source->Shared();
      in.push_back(inputs_[i] ? inputs_[i].get() : &framework::GetEmptyVariant());
    }
    result = compute_ ? compute_(std::move(in)) : Variant();
  } while (dirty_ && ++passes < kMaxPasses);
  computing_ = false;
  SetIfNotEqual(std::move(result));
}

}  // namespace klui
