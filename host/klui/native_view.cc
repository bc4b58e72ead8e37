/*
 * Gives the default behaviour of a native view. Properties are ignored, measuring yields the
 * minimum size, and placing does nothing. Events and content updates reach whichever handler was
 * set last.
 */
#include "klui/native_view.h"

#include <utility>

namespace klui {

NativeView::NativeView() = default;
NativeView::~NativeView() = default;

const std::string& NativeView::ViewType() const {
  // The string is on the heap and never destroyed, so the reference stays valid even during static
  // destruction.
  static const std::string* none = new std::string();
  return *none;
}

void NativeView::ApplyProperty(const std::string&, const Variant*) {}

void NativeView::Measure(uint32_t, const KLDSize& min_size, const KLDSize&, KLDSize& out_size) {
  out_size = min_size;
}

void NativeView::Place(double, double, double, double) {}

KLQtAbstractView* NativeView::AsQtAbstractView() { return nullptr; }

void NativeView::SubscribeEvent(long id) { subscribed_events_.insert(id); }

void NativeView::SetEventHandler(EventHandler handler) { event_handler_ = std::move(handler); }

void NativeView::SetContentUpdateListener(std::function<void()> listener) {
  content_update_listener_ = std::move(listener);
}

void NativeView::DeliverEvent(long id, const Variant& args, Variant& result) {
  // The result is reset first, so with no handler the caller gets an empty Variant.
  result = Variant();
  // A copy: the handler may replace itself, or end the view's tree.
  EventHandler handler = event_handler_;
  if (handler) handler(id, args, result);
}

void NativeView::DeliverContentUpdate() {
  // It is copied for the same reason as the event handler.
  std::function<void()> listener = content_update_listener_;
  if (listener) listener();
}

}  // namespace klui
