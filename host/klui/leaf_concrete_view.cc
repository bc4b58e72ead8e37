/*
 * Wraps a native view made by the Qt view factory as a leaf of the declarative tree. The
 * constructor hangs it under the parent being built and inside the tree's native container. Events
 * and content updates flow back from the native side, while properties and event subscriptions
 * flow out to it only while it still exists.
 */
#include "klui/leaf_concrete_view.h"

#include <utility>

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "host/klui/native_container_view.h"
#include "klui/event_emitter.h"
#include "klui/kl_qt_abstract_view.h"
#include "klui/kl_qt_view_customizable_factory.h"
#include "klui/native_view.h"

namespace klui {

LeafConcreteView::LeafConcreteView(KLContext* context, const char* view_type,
                                   ModifierObject&& modifier, KLEnvironmentObject&&)
    : View(ViewKind::kLeaf, Scope<View>::Current()),
      Eventable<View>(this),
      context_(context),
      view_type_(view_type ? view_type : "") {
  // The view's own chain is built from the passed modifier's context and handed over with
  // TakeModifier.
  ModifierBase chain;
  chain.MoveContext(modifier);
  TakeModifier(std::move(chain));

  View* build = parent();
  // The container is found through the inherited environment entry; each native view takes the
  // next slot in it. Without a parent or container, the index is 0 and the factory gets a null
  // container.
  std::shared_ptr<NativeContainerView> container =
      build ? std::static_pointer_cast<NativeContainerView>(
                  build->EnvironmentGet(kNativeContainerKey, /*inherited=*/true))
            : nullptr;
  const int index = container ? container->TakeSubViewIndex() : 0;
  native_ = KLQtViewCustomizableFactory::Instance()->Create(view_type_, container.get(), index);
  if (native_) {
    // Handlers capture this raw, so the destructor clears them before the native is deleted.
    native_->SetEventHandler([this](long id, const Variant& args, Variant& result) {
      event_emitter()->Emit(id, &args, &result);
    });
    native_->SetContentUpdateListener([this] { NotifyChanged(); });
    // Qt-backed natives are tracked through their widget so native_view can tell when Qt has
    // destroyed it.
    if (KLQtAbstractView* qt = native_->AsQtAbstractView()) {
      qt->PaintWithContentHook();
      native_is_widget_ = true;
      native_widget_ = qt->AsQWidget();
    }
  }

  // The parent takes ownership; a leaf built with no parent deletes itself on the event loop's
  // next turn.
  if (build) {
    build->AppendChild(std::unique_ptr<View>(this));
  } else if (QCoreApplication::instance()) {
    QTimer::singleShot(0, QCoreApplication::instance(), [this] { delete this; });
  }
}

LeafConcreteView::~LeafConcreteView() {
  // Gone with its Qt parent already: nothing left to tell or delete.
  NativeView* native = native_view();
  // Both handlers are cleared first, so nothing reaches this half-destroyed view while the native
  // goes.
  native_ = nullptr;
  if (!native) return;
  native->SetEventHandler(nullptr);
  native->SetContentUpdateListener(nullptr);
  delete native;
}

NativeView* LeafConcreteView::native_view() const {
  // The widget is gone, so native_ no longer points at a live object.
  if (native_is_widget_ && !native_widget_) return nullptr;
  return native_;
}

void LeafConcreteView::SubscribeEvent(long id) {
  if (NativeView* native = native_view()) native->SubscribeEvent(id);
}

void LeafConcreteView::PropertyChanged(const std::string& name, const Variant& value) {
  if (NativeView* native = native_view()) native->ApplyProperty(name, &value);
}

}  // namespace klui
