// Where a button's interactions land: the pointer over it, a press. The
// button state that its content follows is read from here.
#ifndef KLUI_INTERACTION_SOURCE_H_
#define KLUI_INTERACTION_SOURCE_H_

#include <memory>

#include "framework/observable/mutable_observable.h"
#include "klui/interaction_values.h"

namespace klui {

class MutableInteractionSource {
 public:
  static std::shared_ptr<MutableInteractionSource> Create();
  MutableInteractionSource(const MutableInteractionSource&) = delete;
  MutableInteractionSource& operator=(const MutableInteractionSource&) = delete;
  ~MutableInteractionSource();

  ButtonState state() const;
  // Notifies the state's followers only when it changes.
  void SetState(ButtonState state);
  // The state as an observable of its 64-bit code.
  std::weak_ptr<framework::MutableObservable> state_observable() const { return state_; }

 private:
  MutableInteractionSource();
  std::shared_ptr<framework::MutableObservable> state_;
};

}  // namespace klui

#endif  // KLUI_INTERACTION_SOURCE_H_
