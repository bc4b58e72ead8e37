// A declarative leaf view whose measuring and drawing belong to a native
// view: the library makes the native side from the view type through the
// native-view factory, inside the tree's native container, feeds it every
// bound property's value, and delivers its events to the view's emitter.
#ifndef KLUI_LEAF_CONCRETE_VIEW_H_
#define KLUI_LEAF_CONCRETE_VIEW_H_

#include <memory>
#include <string>

#include <QPointer>

#include "klui/eventable.h"
#include "klui/kl_context.h"
#include "klui/modifier/modifier_base.h"
#include "klui/view.h"
#include "klui/widget_context.h"

class QWidget;

namespace klui {

class LeafConcreteViewContext : public KLContext {
 public:
  explicit LeafConcreteViewContext(int view_traits = 0) : view_traits_(view_traits) {}
  int view_traits() const { return view_traits_; }

 private:
  int view_traits_;
};

class LeafConcreteView : public View, public Eventable<View> {
 public:
  // Owns the context from now on, and joins the build in progress, which
  // owns the view. Outside a build the view is destroyed on the event
  // loop's next turn.
  LeafConcreteView(KLContext* context, const char* view_type, ModifierObject&& modifier,
                   KLEnvironmentObject&& environment);
  ~LeafConcreteView() override;

  const std::string& view_type() const { return view_type_; }
  const KLContext* view_context() const { return context_.get(); }
  // Null when no creator is registered for the view type, and once a Qt
  // native side went with its Qt parent (the native container).
  NativeView* native_view() const override;
  void SubscribeEvent(long id) override;

 protected:
  void PropertyChanged(const std::string& name, const Variant& value) override;

 private:
  std::unique_ptr<KLContext> context_;
  std::string view_type_;
  NativeView* native_ = nullptr;
  // A Qt native side is a child widget of the container and may go with it
  // before the view: it is reached only while this still holds it.
  bool native_is_widget_ = false;
  QPointer<QWidget> native_widget_;
};

}  // namespace klui

#endif  // KLUI_LEAF_CONCRETE_VIEW_H_
