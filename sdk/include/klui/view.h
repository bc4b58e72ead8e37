// A declarative view node: its kind, the modifier chain and properties it
// was built with, its children in emission order, an environment of shared
// entries by key inherited from the parent, and where the last layout put
// it. Properties follow their observables and keep the last value they saw
// once a source is gone. The scope names the view being built.
#ifndef KLUI_VIEW_H_
#define KLUI_VIEW_H_

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/variant/variant.h"
#include "klui/modifier/modifier_base.h"
#include "klui/modifier/modifier_element.h"
#include "klui/observable.h"
#include "klui/view_model_handle.h"

namespace framework {
class MutableObservable;
}  // namespace framework

namespace klui {

class EventEmitter;
class NativeView;

enum class ViewKind : int {
  kWidget,          // a widget's root, holding its view model
  kConditional,     // KLIf: the content of the branch its condition picks
  kVisibility,      // KLVisibility: content drawn only while "visible" holds
  kBox,             // children stacked in one area
  kRow,             // children along the row
  kColumn,          // children down the column
  kText,            // "text"
  kSpacer,
  kImage,           // "drawable"
  kComponentImage,  // "url", with "placeholder" while it has no picture
  kButton,          // content from its button state, a click function
  kLeaf,            // a native view made by view type, fed its properties
};

// In the widget's coordinates, dp.
struct Rect {
  double x = 0.0;
  double y = 0.0;
  double width = 0.0;
  double height = 0.0;
};

class View {
 public:
  using Variant = base::variant::Variant;

  // A view of its own, not owned by the parent it names.
  View();
  explicit View(View* parent);
  View(ViewKind kind, View* parent);
  View(const View&) = delete;
  View& operator=(const View&) = delete;
  virtual ~View();

  // The entry stored under the key; with `inherited`, the nearest
  // ancestor's when this view has none. Null when nobody has one.
  std::shared_ptr<void> EnvironmentGet(const std::string& key, bool inherited) const;
  void EnvironmentSet(const std::string& key, std::shared_ptr<void> entry);

  ViewKind kind() const { return kind_; }
  // "widget", "if", "visibility", "box", "row", "column", "text", "spacer",
  // "image", "component_image", "button", "leaf".
  static const char* KindName(ViewKind kind);
  View* parent() const { return parent_; }
  // The topmost ancestor (this view when it has no parent).
  View* root();
  const std::vector<std::unique_ptr<View>>& children() const { return children_; }
  // Owns the child from now on, after the others.
  View* AppendChild(std::unique_ptr<View> child);
  // Destroys every child.
  void ClearChildren();

  // The chain and text style the view was built with; the view owns it.
  void TakeModifier(ModifierBase&& modifier);
  const ModifierBase& modifier() const { return modifier_; }
  // The last element of that kind (and, for property and semantics
  // elements, that name); null when there is none.
  const ModifierElement* FindElement(ModifierElement::Kind kind, const std::string& name = "") const;
  // The current value of the last property element of that name; null
  // when there is none. Where the observable holds it, not copied: it stays
  // while the observable lives and is not set again.
  const Variant& PropertyElementValue(const std::string& name) const;
  // The value of the semantics property "tag_name"; "" when untagged.
  std::string Tag() const;

  // Binds a property to an observable; with `notify`, the view's tree hears
  // of every change of it.
  void SetProperty(const char* name, KLObservableObject&& value, bool notify);
  // The current value, or the last one seen once the source is gone; null
  // when the property is not set. Where it is held, not copied: it stays
  // until the observable is set again or goes, the property is bound again,
  // or the view goes.
  const Variant& Property(const std::string& name) const;
  bool HasProperty(const std::string& name) const { return properties_.count(name) != 0; }
  // The names of the bound properties, in the order they were first bound.
  const std::vector<std::string>& property_names() const { return property_names_; }

  // The view's handlers of its events by id; made on first use.
  EventEmitter* event_emitter();
  // The view wants the event from its native side; views without one
  // have nothing to tell.
  virtual void SubscribeEvent(long id);
  // The native side of a leaf view; null for every other view.
  virtual NativeView* native_view() const;

  // The view model of the widget this view belongs to.
  void SetViewModel(KLViewModel view_model);
  KLViewModel FindViewModel() const;

  // Where the last layout put it.
  const Rect& frame() const { return frame_; }
  void set_frame(const Rect& frame) { frame_ = frame; }
  // False inside a KLVisibility whose value is false.
  bool visible() const;

  // Called on the tree's root whenever something that changes the layout
  // or the picture changed; the root's layout is stale from then on.
  void SetChangeListener(std::function<void()> listener);
  bool layout_stale() const { return layout_stale_; }
  void set_layout_stale(bool stale) { layout_stale_ = stale; }
  void NotifyChanged();

  // Builds in progress in this tree; a conditional whose condition changes
  // meanwhile is updated once the outermost build ends.
  int build_depth() const { return build_depth_; }
  void EnterBuild() { ++build_depth_; }
  void LeaveBuild() { --build_depth_; }
  // Brings a view that waited for the end of a build up to date; true when
  // it had waited (its children may then be new).
  virtual bool Settle() { return false; }

 protected:
  // A bound property's value, when it is bound and whenever it changes.
  virtual void PropertyChanged(const std::string& name, const Variant& value);
  // Watches an observable for the life of this view.
  void Watch(const KLObservableObject& value,
             std::function<void(const Variant& value)> on_change);

 private:
  struct BoundProperty {
    KLObservableObject value;
    Variant last;
  };
  struct Subscription {
    std::weak_ptr<framework::MutableObservable> observable;
    int id;
  };
  // Watches an observable whose every change marks this view changed.
  void WatchChanges(const KLObservableObject& value);

  ViewKind kind_ = ViewKind::kBox;
  View* parent_ = nullptr;
  std::map<std::string, std::shared_ptr<void>> environment_;
  ModifierBase modifier_;
  std::map<std::string, BoundProperty> properties_;
  std::vector<std::string> property_names_;
  std::unique_ptr<EventEmitter> event_emitter_;
  KLViewModel view_model_;
  bool has_view_model_ = false;
  Rect frame_;
  std::function<void()> change_listener_;
  bool layout_stale_ = true;
  int build_depth_ = 0;
  std::vector<Subscription> subscriptions_;
  std::vector<std::unique_ptr<View>> children_;
};

template <class T>
class Scope;

// Names the view being built for as long as it lives; scopes nest.
template <>
class Scope<View> {
 public:
  explicit Scope(View* view);
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;
  ~Scope();

  // The view of the innermost live scope; null outside any.
  static View* Current();

 private:
  View* previous_;
};

}  // namespace klui

#endif  // KLUI_VIEW_H_
