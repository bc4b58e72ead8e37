// The node a constant's handle owns. Nothing sets it, so what reads a
// constant reads it once and never listens to it.
#ifndef HOST_KLUI_CONSTANT_OBSERVABLE_H_
#define HOST_KLUI_CONSTANT_OBSERVABLE_H_

#include <utility>

#include "base/variant/variant.h"
#include "framework/observable/mutable_observable.h"
#include "klui/observable.h"

namespace klui {

class ConstantObservable final : public framework::MutableObservable {
 public:
  explicit ConstantObservable(base::variant::Variant value)
      : MutableObservable(std::move(value)) {}
};

// Whether the handle's observable is a constant's node.
inline bool IsConstant(const KLObservableObject& value) {
  return dynamic_cast<const ConstantObservable*>(value.observable().get()) != nullptr;
}

}  // namespace klui

#endif  // HOST_KLUI_CONSTANT_OBSERVABLE_H_
