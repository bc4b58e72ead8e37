// The native side of a declarative leaf view: what the library creates by
// view type through the native-view factory, feeds with the leaf view's
// property values, measures, places and tells which events the view wants.
// The native side answers through its event handler, which the library
// points at the view's emitter.
#ifndef KLUI_NATIVE_VIEW_H_
#define KLUI_NATIVE_VIEW_H_

#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include "base/variant/variant.h"
#include "klui/dimension.h"

namespace klui {

class KLQtAbstractView;

class NativeView {
 public:
  using Variant = base::variant::Variant;
  using EventHandler = std::function<void(long id, const Variant& args, Variant& result)>;

  NativeView();
  NativeView(const NativeView&) = delete;
  NativeView& operator=(const NativeView&) = delete;
  virtual ~NativeView();

  // The view type the native side was made for; "" for a container.
  virtual const std::string& ViewType() const;
  // Hands the value of the leaf view's property to the native side; a
  // name it has no use for is ignored.
  virtual void ApplyProperty(const std::string& name, const Variant* value);
  // The content's size under the bounds, in dp. Modes follow the library's
  // size negotiation; a side of -1 means the content has no size of its own.
  virtual void Measure(uint32_t mode, const KLDSize& min_size, const KLDSize& max_size,
                       KLDSize& out_size);
  // Where the last layout put the view, in its container's coordinates.
  virtual void Place(double x, double y, double width, double height);

  // The Qt side of this view; null for a native view of another kind. The
  // library asks this instead of casting.
  virtual KLQtAbstractView* AsQtAbstractView();

  // The leaf view wants the event from now on.
  void SubscribeEvent(long id);
  bool IsEventSubscribed(long id) const { return subscribed_events_.count(id) != 0; }
  // Where the native side's events go; the library sets it.
  void SetEventHandler(EventHandler handler);
  // Whether the content must be measured and painted again; the library
  // listens here.
  void SetContentUpdateListener(std::function<void()> listener);

 protected:
  // Delivers an event to the handler; a result of null when none listens.
  void DeliverEvent(long id, const Variant& args, Variant& result);
  void DeliverContentUpdate();

 private:
  std::set<long> subscribed_events_;
  EventHandler event_handler_;
  std::function<void()> content_update_listener_;
};

}  // namespace klui

#endif  // KLUI_NATIVE_VIEW_H_
