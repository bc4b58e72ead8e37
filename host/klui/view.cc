/*
 * A node of the declarative view tree. Each view owns its children through unique_ptr and points
 * back to its parent, so environment entries, view models and visibility are looked up through the
 * ancestors, and every change climbs to the root. Properties and modifier values bound to
 * observables are kept as subscriptions, which the destructor removes before the children go.
 * NotifyChanged marks the root's layout stale and runs the root's change listener. A thread-local
 * pointer, set and restored by Scope<View>, holds the view currently being built.
 */
#include "klui/view.h"

#include <utility>

#include "framework/observable/mutable_observable.h"
#include "host/klui/constant_observable.h"
#include "klui/event_emitter.h"
#include "klui/resources.h"

namespace klui {

namespace {
thread_local View* current_view = nullptr;
}  // namespace

View::View() = default;

View::View(View* parent) : parent_(parent) {}

View::View(ViewKind kind, View* parent) : kind_(kind), parent_(parent) {}

// Only observables still alive are told to drop their observer; the observers capture this view,
// so an observable that outlives the view must not keep them.
View::~View() {
  for (const Subscription& subscription : subscriptions_) {
    if (std::shared_ptr<framework::MutableObservable> alive = subscription.observable.lock())
      alive->RemoveObserver(subscription.id);
  }
  subscriptions_.clear();
  // Children first, while this view and its ancestors are still whole.
  ClearChildren();
}

// Any value outside the listed enumerators falls through to the empty name.
const char* View::KindName(ViewKind kind) {
  switch (kind) {
    case ViewKind::kWidget: return "widget";
    case ViewKind::kConditional: return "if";
    case ViewKind::kVisibility: return "visibility";
    case ViewKind::kBox: return "box";
    case ViewKind::kRow: return "row";
    case ViewKind::kColumn: return "column";
    case ViewKind::kText: return "text";
    case ViewKind::kSpacer: return "spacer";
    case ViewKind::kImage: return "image";
    case ViewKind::kComponentImage: return "component_image";
    case ViewKind::kButton: return "button";
    case ViewKind::kLeaf: return "leaf";
  }
  return "";
}

// The nearest view holding the key wins. With inherited false the loop stops after this view, so a
// key set only on the parent is not found.
std::shared_ptr<void> View::EnvironmentGet(const std::string& key, bool inherited) const {
  for (const View* view = this; view; view = inherited ? view->parent_ : nullptr) {
    auto it = view->environment_.find(key);
    if (it != view->environment_.end()) return it->second;
  }
  return nullptr;
}

void View::EnvironmentSet(const std::string& key, std::shared_ptr<void> entry) {
  environment_[key] = std::move(entry);
}

View* View::root() {
  View* view = this;
  while (view->parent_) view = view->parent_;
  return view;
}

// A null child returns null without notifying. The parent is set before the child is stored, so
// the root walk in NotifyChanged already sees the whole tree.
View* View::AppendChild(std::unique_ptr<View> child) {
  if (!child) return nullptr;
  child->parent_ = this;
  children_.push_back(std::move(child));
  NotifyChanged();
  return children_.back().get();
}

// Popping from the back destroys the children in reverse order of appending.
void View::ClearChildren() {
  // Taken out first: a child's destruction never sees a half-emptied list.
  std::vector<std::unique_ptr<View>> gone = std::move(children_);
  children_.clear();
  while (!gone.empty()) gone.pop_back();
}

// Every element value and the text colour, font size and font weight observables are subscribed,
// so a change to any of them marks the tree stale.
void View::TakeModifier(ModifierBase&& modifier) {
  modifier_.MoveContext(modifier);
  modifier.ResetContext();
  ModifierContext* context = modifier_.modifier_context();
  if (!context) return;
  for (const std::unique_ptr<ModifierElement>& element : context->elements) {
    for (const KLObservableObject& value : element->values()) WatchChanges(value);
  }
  WatchChanges(context->text_color.observable());
  WatchChanges(context->font_size.observable());
  WatchChanges(context->font_weight.observable());
}

// The loop does not stop at a match: when two elements share kind and name, the later one is
// returned.
const ModifierElement* View::FindElement(ModifierElement::Kind kind,
                                         const std::string& name) const {
  const ModifierElement* found = nullptr;
  for (size_t i = 0; i < modifier_.ElementCount(); ++i) {
    const ModifierElement* element = modifier_.ElementAt(i);
    if (element->kind() == kind && element->name() == name) found = element;
  }
  return found;
}

// Only the element's first value is read; an element with no values reads as the empty variant.
const View::Variant& View::PropertyElementValue(const std::string& name) const {
  const ModifierElement* element = FindElement(ModifierElement::Kind::kProperty, name);
  if (!element || element->values().empty()) return framework::GetEmptyVariant();
  return element->values().front().current();
}

std::string View::Tag() const {
  const ModifierElement* element = FindElement(ModifierElement::Kind::kSemantics, "tag_name");
  if (!element || element->values().empty()) return "";
  return element->values().front().value().AsStr();
}

// A null name is stored under the empty key. property_names_ keeps the order in which keys were
// first set, and setting a key again adds no second entry. PropertyChanged sees the initial value
// at once; with notify false, later changes are not followed.
void View::SetProperty(const char* name, KLObservableObject&& value, bool notify) {
  const std::string key = name ? name : "";
  if (!properties_.count(key)) property_names_.push_back(key);
  BoundProperty& property = properties_[key];
  property.value = std::move(value);
  property.last = property.value.value();
  PropertyChanged(key, property.last);
  if (!notify) return;
  // The callback captures this and relies on the destructor removing its observer.
  Watch(property.value, [this, key](const Variant& current) {
    auto it = properties_.find(key);
    if (it != properties_.end()) it->second.last = current;
    PropertyChanged(key, current);
    NotifyChanged();
  });
}

// The base view ignores property changes.
void View::PropertyChanged(const std::string&, const Variant&) {}

// Created on first use.
EventEmitter* View::event_emitter() {
  if (!event_emitter_) event_emitter_ = std::make_unique<EventEmitter>();
  return event_emitter_.get();
}

void View::SubscribeEvent(long) {}

NativeView* View::native_view() const { return nullptr; }

// A property bound to a live observable reads its current value; otherwise the value last recorded
// by SetProperty or by the watch callback.
const View::Variant& View::Property(const std::string& name) const {
  auto it = properties_.find(name);
  if (it == properties_.end()) return framework::GetEmptyVariant();
  if (std::shared_ptr<framework::MutableObservable> node = it->second.value.observable())
    return node->Get();
  return it->second.last;
}

void View::SetViewModel(KLViewModel view_model) {
  view_model_ = std::move(view_model);
  has_view_model_ = true;
}

// has_view_model_ lets a view that was given a view model stop the search; with none on any
// ancestor an empty KLViewModel is returned.
KLViewModel View::FindViewModel() const {
  for (const View* view = this; view; view = view->parent_) {
    if (view->has_view_model_) return view->view_model_;
  }
  return KLViewModel();
}

// A view is hidden when it, or any ancestor, is a visibility view whose visible property is false.
bool View::visible() const {
  for (const View* view = this; view; view = view->parent_) {
    if (view->kind_ == ViewKind::kVisibility && !view->Property("visible").AsBoolean())
      return false;
  }
  return true;
}

void View::SetChangeListener(std::function<void()> listener) {
  change_listener_ = std::move(listener);
}

// Whatever view changed, only the root's stale flag and listener are used; the listener is copied
// first because calling it may replace it.
void View::NotifyChanged() {
  View* top = root();
  top->layout_stale_ = true;
  if (top->change_listener_) {
    // A listener may replace itself.
    std::function<void()> listener = top->change_listener_;
    listener();
  }
}

// Unlike WatchChanges, the new value is passed on; a null current value reaches on_change as the
// empty variant.
void View::Watch(const KLObservableObject& value,
                 std::function<void(const Variant& value)> on_change) {
  // Nothing sets a constant: there is no change to wait for.
  if (IsConstant(value)) return;
  std::shared_ptr<framework::MutableObservable> observable = value.observable();
  if (!observable) return;
  const int id = observable->AddObserver(
      [on_change = std::move(on_change)](const Variant* current, const Variant*) {
        on_change(current ? *current : framework::GetEmptyVariant());
      });
  subscriptions_.push_back({observable, id});
}

void View::WatchChanges(const KLObservableObject& value) {
  if (IsConstant(value)) return;
  std::shared_ptr<framework::MutableObservable> observable = value.observable();
  if (!observable) return;
  // Small enough for the function's own storage: no allocation of its own.
  const int id =
      observable->AddObserver([this](const Variant*, const Variant*) { NotifyChanged(); });
  subscriptions_.push_back({observable, id});
}

// Scopes nest: each saves the previous current view and restores it, so they must end in reverse
// order. The pointer is per thread.
Scope<View>::Scope(View* view) : previous_(current_view) { current_view = view; }

Scope<View>::~Scope() { current_view = previous_; }

View* Scope<View>::Current() { return current_view; }

Resources::~Resources() = default;

}  // namespace klui
