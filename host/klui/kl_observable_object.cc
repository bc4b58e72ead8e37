#include "klui/observable.h"

#include "host/klui/constant_observable.h"
#include "host/klui/derived_observable.h"
#include "host/klui/flat_map_observable.h"

namespace klui {

using base::variant::Variant;

// Nothing sets a constant, so what is derived from constants alone is
// computed once, as a derived node computes it when made, and is a constant
// too: no listening node for each literal size or colour of a view.

namespace {
// A new derived node is owned by the handle that is returned.
KLObservableObject Own(std::shared_ptr<framework::MutableObservable> node) {
  return KLObservableObject(std::move(node));
}

const Variant& Input(const std::vector<const Variant*>& in, size_t index) {
  return index < in.size() && in[index] ? *in[index] : framework::GetEmptyVariant();
}
}  // namespace

KLObservableObject::KLObservableObject(const Variant& constant)
    : owned_(std::make_shared<ConstantObservable>(constant)) {}

KLObservableObject KLObservableObject::Field(std::string name, int) {
  if (IsConstant(*this)) {
    const Variant* member = current().Get(name);
    return KLObservableObject(member ? *member : Variant());
  }
  return Own(DerivedObservable::Create(
      {*this}, [name = std::move(name)](std::vector<const Variant*> in) {
        const Variant* member = Input(in, 0).Get(name);
        return member ? *member : Variant();
      }));
}

KLObservableObject KLObservableObject::Map(MapFunction&& function, int) const {
  if (IsConstant(*this)) return KLObservableObject(function ? function(current()) : Variant());
  return Own(DerivedObservable::Create(
      {*this}, [function = std::move(function)](std::vector<const Variant*> in) {
        return function ? function(Input(in, 0)) : Variant();
      }));
}

KLObservableObject KLObservableObject::FlatMap(FlatMapFunction&& function, int) const {
  return Own(FlatMapObservable::Create(*this, std::move(function)));
}

KLObservableObject KLObservableObject::Zip(std::initializer_list<KLObservableObject> sources,
                                           ZipFunction&& function, int) {
  bool constant = sources.size() > 0;
  for (const KLObservableObject& source : sources) constant = constant && IsConstant(source);
  if (constant) {
    std::vector<const Variant*> in;
    in.reserve(sources.size());
    for (const KLObservableObject& source : sources) in.push_back(&source.current());
    return KLObservableObject(function ? function(std::move(in)) : Variant());
  }
  // The same signature as the node's own function: no wrapper needed.
  return Own(DerivedObservable::Create(std::vector<KLObservableObject>(sources),
                                       std::move(function)));
}

}  // namespace klui
