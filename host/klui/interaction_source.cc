/*
 * Holds a button's ButtonState as an integer Variant in a shared observable node and casts it back
 * on each read. SetState stores through SetIfNotEqual, so an equal state is not set again.
 */
#include "klui/interaction_source.h"

#include "base/variant/variant.h"

namespace klui {

std::shared_ptr<MutableInteractionSource> MutableInteractionSource::Create() {
  return std::shared_ptr<MutableInteractionSource>(new MutableInteractionSource());
}

MutableInteractionSource::MutableInteractionSource()
    : state_(std::make_shared<framework::MutableObservable>(
          base::variant::Variant(static_cast<long long>(ButtonState::kNormal)))) {}

MutableInteractionSource::~MutableInteractionSource() = default;

ButtonState MutableInteractionSource::state() const {
  return static_cast<ButtonState>(state_->Get().AsInteger());
}

void MutableInteractionSource::SetState(ButtonState state) {
  state_->SetIfNotEqual(base::variant::Variant(static_cast<long long>(state)));
}

}  // namespace klui
