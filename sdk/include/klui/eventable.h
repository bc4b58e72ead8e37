// Event subscription for a view: handlers go to the view's emitter, and
// the view is told that the event is wanted.
#ifndef KLUI_EVENTABLE_H_
#define KLUI_EVENTABLE_H_

#include <functional>

#include "base/variant/variant.h"

namespace klui {

class View;

template <class V>
class Eventable;

template <>
class Eventable<View> {
 public:
  using Handler = std::function<void(View* view, const base::variant::Variant* args,
                                     base::variant::Variant* result)>;

  explicit Eventable(View* view) : view_(view) {}

  // Nothing happens without a view.
  void OnEvent(long id, Handler handler);

 private:
  View* view_;
};

}  // namespace klui

#endif  // KLUI_EVENTABLE_H_
