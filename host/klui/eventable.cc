/*
 * Adds a handler for an event id on the bound view that passes the view to each call, then
 * subscribes the view to that event.
 */
#include "klui/eventable.h"

#include <utility>

#include "klui/event_emitter.h"
#include "klui/view.h"

namespace klui {

void Eventable<View>::OnEvent(long id, Handler handler) {
  if (!view_) return;
  View* view = view_;
  view->event_emitter()->AddHandler(
      id, [view, handler = std::move(handler)](const base::variant::Variant* args,
                                               base::variant::Variant* result) {
        if (handler) handler(view, args, result);
      });
  view->SubscribeEvent(id);
}

}  // namespace klui
