/*
 * Implements the host's ViewModel base. Each property lives in its own MutableObservable, whose
 * changes fan out to bindings, stateless listeners and the host's output observers. States are
 * observables the module hands in, and their changes are forwarded to stateful listeners. A
 * process-wide book gives each live view model a serial, marks the ones built while module code
 * was calling, and lets host tools find a view model by serial, send it actions and report
 * lifecycle changes. When the module unloads, the sweep strips module-made view models of their
 * handlers and serials. The runtime pointer is paired with a lifetime token, so it reads as null
 * once the runtime is destroyed.
 */
#include "framework/view_model/view_model.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "framework/module/module_runtime.h"
#include "host/common/clock.h"
#include "host/common/run_observer.h"
#include "host/common/unload_sweep.h"
#include "host/base/observer_list.h"
#include "host/framework/alert_control.h"
#include "host/framework/view_model_control.h"
#include "host/framework/runtime_hooks.h"

namespace framework {

using base::variant::Variant;

namespace {
const Variant& NullVariant() {
  // Never freed, so the reference that GetPropValue returns for an unknown id stays valid.
  static const Variant* null = new Variant();
  return *null;
}

// The host's book of live view models and of who watches their outputs.
struct ViewModelBook {
  // Kept in step with serials: by_serial serves lookups by serial, serials gives a view model its
  // own serial.
  std::map<int, ViewModel*> by_serial;
  std::map<const ViewModel*, int> serials;
  // Made by the module: its handlers are the module's code.
  std::set<const ViewModel*> module_made;
  // Serials start at 1 and are never reused, so 0 stands for no serial in Publish and
  // ViewModelSerial.
  int next_serial = 1;
  host::ObserverList<host::ViewModelOutput> observers;
};

ViewModelBook& Book() {
  static auto* book = new ViewModelBook();
  return *book;
}

void Publish(const ViewModel* view_model, host::ViewModelOutput::Kind kind,
             int id, const Variant* value) {
  ViewModelBook& book = Book();
  // Builds nothing when no one is watching.
  if (book.observers.empty()) return;
  // Only the stand-in's watchers hear of it: a host has none.
  const host::ScopedStandInWork stand_in;
  host::ViewModelOutput output;
  output.kind = kind;
  auto it = book.serials.find(view_model);
  // A swept view model has no serial and is published with 0.
  output.serial = it == book.serials.end() ? 0 : it->second;
  output.view_model_type = view_model->type();
  output.id = id;
  output.has_value = value != nullptr;
  if (value) output.value = *value;
  book.observers.Notify(output);
}
}  // namespace

// Each view model gets its own context, which SetType stamps with the type that navigation records
// report.
ViewModel::ViewModel() : context_(std::make_shared<Context>()) {
  ViewModelBook& book = Book();
  const int serial = book.next_serial++;
  book.by_serial[serial] = this;
  book.serials[this] = serial;
  // Decided by who is calling at construction time; view models that host code builds are not
  // marked.
  if (host::unload::OwnerOfCaller() == host::unload::Owner::kModule)
    book.module_made.insert(this);
}

ViewModel::~ViewModel() {
  ViewModelBook& book = Book();
  // Leaving the book first means FindViewModel cannot reach this object while it is being torn
  // down. A swept view model has no serial left, so its alerts are not dropped here.
  book.module_made.erase(this);
  auto serial = book.serials.find(this);
  if (serial != book.serials.end()) {
    const int gone = serial->second;
    book.by_serial.erase(gone);
    book.serials.erase(serial);
    host::DropAlertsOf(gone);
  }
  for (auto& [id, state] : states_) {
    // State observables belong to others and may outlive this object, and their callbacks capture
    // this, so they are detached.
    if (state.first) state.first->RemoveObserver(state.second);
  }
  // Property observables may have been handed out by PropAsObservable, so the observer that
  // captures this is removed from them too.
  for (auto& [id, observer_id] : prop_observer_ids_) {
    auto it = observables_.find(id);
    if (it != observables_.end()) it->second->RemoveObserver(observer_id);
  }
}

bool ViewModel::IsSerialized() { return false; }
std::string ViewModel::ToJson() { return std::string(); }
bool ViewModel::FromJson(const std::string&) { return false; }
bool ViewModel::FromJson(const base::json::JsonValue&) { return false; }

std::shared_ptr<MutableObservable> ViewModel::Observable(int id) {
  auto it = observables_.find(id);
  if (it != observables_.end()) return it->second;
  auto observable = std::make_shared<MutableObservable>();
  observables_[id] = observable;
  // The one observer on each property: every change goes through it, first to Publish, then to the
  // bindings, then to the stateless listeners.
  prop_observer_ids_[id] = observable->AddObserver(
      [this, id](const Variant* value, const Variant* previous) {
        Publish(this, host::ViewModelOutput::Kind::kProp, id, value);
        auto found = bindings_.find(id);
        if (found != bindings_.end()) {
          // A copy, so callbacks that bind or unbind do not break the loop; a binding removed
          // during the loop still runs this round.
          const std::vector<Binding> snapshot = found->second;
          for (const Binding& b : snapshot) b.callback(value, previous);
        }
        if (!stateless_listeners_.empty()) {
          Variant message;
          // Stateless listeners get {"prop": id, "data": value}.
          message.Set("prop", id);
          message.Set("data", value ? *value : Variant());
          const std::vector<StateCallback> listeners = stateless_listeners_;
          for (const StateCallback& l : listeners) l(&message, nullptr);
        }
      });
  return observable;
}

int ViewModel::BindProp(int prop_id, PropCallback callback, bool notify_now) {
  // An empty callback binds nothing and returns 0.
  if (!callback) return 0;
  const int id = next_binding_id_++;
  auto observable = Observable(prop_id);
  bindings_[prop_id].push_back({id, callback});
  // Called at once when asked, or when the property already holds a non-null value; previous is
  // null for this first call.
  if (notify_now || !observable->Get().IsNull()) {
    // The callback may set the property again.
    const Variant current = observable->Get();
    callback(&current, nullptr);
  }
  return id;
}

void ViewModel::UnbindProp(int prop_id, int binding_id) {
  auto it = bindings_.find(prop_id);
  if (it == bindings_.end()) return;
  auto& list = it->second;
  // Removes every binding with that id; an unknown prop or id does nothing.
  list.erase(std::remove_if(list.begin(), list.end(),
                            [binding_id](const Binding& b) {
                              return b.id == binding_id;
                            }),
             list.end());
}

void ViewModel::UnbindAllProps(int prop_id) { bindings_.erase(prop_id); }
// Result bindings are not kept: binding returns 0 and the unbinds do nothing.
int ViewModel::BindPropSetResult(int, PropCallback) { return 0; }
void ViewModel::UnbindPropSetResult(int, int) {}
void ViewModel::UnbindAllPropsSetResult(int) {}
void ViewModel::DidAttached() {}
void ViewModel::DidCreated() {}
void ViewModel::DidDetached() {}
void ViewModel::DidDependenciesChanged() {}
void ViewModel::DidChangeLifecycleState(ViewLifecycle state) {
  // Only stores the state; LifecycleStateChanged is the separate hook that NotifyViewLifecycle
  // calls afterwards.
  lifecycle_ = state;
}
void ViewModel::LifecycleStateChanged(ViewLifecycle, ViewLifecycle) {}
void ViewModel::DeleteLater() {}
void ViewModel::SetActionDelegate(ActionDelegate delegate) {
  action_delegate_ = std::move(delegate);
}

void ViewModel::SetPropDelegate(PropCallback) {}
void ViewModel::SetAttachDelegate(LifecycleDelegate) {}
void ViewModel::SetCreateDelegate(LifecycleDelegate) {}
void ViewModel::SetNewParams(const Variant*) {}
void ViewModel::SetNewRouterParams(const Variant*) {}

void ViewModel::SetType(int type) {
  type_ = type;
  context_->view_model_type = type;
}

int ViewModel::type() const { return type_; }
Variant ViewModel::GetInspectorInfo() { return Variant(); }

void ViewModel::OnViewCreated(const Variant*) {
  // The OnView* calls set the lifecycle directly and notify no one.
  lifecycle_ = ViewLifecycle::kCreated;
}
void ViewModel::OnViewAttached(const Variant*) {
  lifecycle_ = ViewLifecycle::kAttached;
}
void ViewModel::OnViewDetached() { lifecycle_ = ViewLifecycle::kDetached; }
void ViewModel::OnViewDisposed() { lifecycle_ = ViewLifecycle::kDisposed; }
void ViewModel::OnDependenciesChanged() {}
void ViewModel::OnNewParams(const Variant*, const Variant*, bool) {}
void ViewModel::OnViewModelHandleActionBefore(int, const Variant*) {}
void ViewModel::OnViewModelHandleActionAfter(int, const Variant*) {}
void ViewModel::OnViewModelAttachedBefore() {}
void ViewModel::OnViewModelAttachedAfter() {}
void ViewModel::OnViewModelDetachedBefore() {}
void ViewModel::OnViewModelDetachedAfter() {}

void ViewModel::HandleAction(int action, const Variant* args) {
  if (action_delegate_) action_delegate_(action, args);
}

void ViewModel::Handle(int action, const Variant* args) {
  // The action may release the last reference held elsewhere.
  std::shared_ptr<ViewModel> keep = weak_from_this().lock();
  // The order: Publish, the before hook, the delegate through HandleAction, then the after hook.
  Publish(this, host::ViewModelOutput::Kind::kAction, action, args);
  OnViewModelHandleActionBefore(action, args);
  HandleAction(action, args);
  OnViewModelHandleActionAfter(action, args);
}

void ViewModel::SetPropValue(int prop_id, const Variant& value) {
  // Set takes an rvalue, hence the copy.
  Variant copy = value;
  Observable(prop_id)->Set(std::move(copy));
}

const Variant& ViewModel::GetPropValue(int prop_id) const {
  auto it = observables_.find(prop_id);
  // Const, so an unknown id creates no observable and gives the shared null variant.
  return it == observables_.end() ? NullVariant() : it->second->Get();
}

std::weak_ptr<MutableObservable> ViewModel::PropAsObservable(int id) {
  auto state = states_.find(id);
  // A state with the same id takes precedence over the property.
  if (state != states_.end() && state->second.first) return state->second.first;
  return Observable(id);
}

void ViewModel::SetState(int state_id, klui::KLObservableObject observable) {
  auto it = states_.find(state_id);
  // The old observable is detached first, so its later changes no longer reach this view model.
  if (it != states_.end() && it->second.first)
    it->second.first->RemoveObserver(it->second.second);
  std::shared_ptr<MutableObservable> target = observable.observable();
  // A null target is stored with observer id 0, and the destructor skips it.
  int observer_id = 0;
  if (target) {
    observer_id = target->AddObserver(
        [this, state_id](const Variant* value, const Variant*) {
          NotifyState(state_id, value);
        });
  }
  states_[state_id] = {target, observer_id};
  // Listeners hear the current value at once, or null when there is no target.
  NotifyState(state_id, target ? &target->Get() : nullptr);
}

const Variant* ViewModel::GetStateValue(int state_id) const {
  auto it = states_.find(state_id);
  if (it == states_.end() || !it->second.first) return nullptr;
  return &it->second.first->Get();
}

void ViewModel::NotifyState(int state_id, const Variant* value) {
  // Publish always gets a value: a null pointer becomes the null variant.
  Publish(this, host::ViewModelOutput::Kind::kState, state_id,
          value ? value : &NullVariant());
  if (stateful_listeners_.empty()) return;
  Variant message;
  message.Set("state", state_id);
  // Stateful listeners get {"state": id, "data": value}.
  message.Set("data", value ? *value : Variant());
  // A copy, so listeners added during notification are not called this round.
  const std::vector<StateCallback> listeners = stateful_listeners_;
  for (const StateCallback& l : listeners) l(&message, nullptr);
}

void ViewModel::AddStatefulListener(StateCallback callback) {
  if (callback) stateful_listeners_.push_back(std::move(callback));
}

void ViewModel::AddStatelessListener(StateCallback callback) {
  if (callback) stateless_listeners_.push_back(std::move(callback));
}

void ViewModel::RecordSubscribe(ViewModel* view_model, ModelImpl* model,
                                unsigned long observer) {
  // Nothing is recorded when the view model or the model is null.
  if (view_model && model)
    view_model->subscriptions_.emplace_back(model, observer);
}

void ViewModel::RecordClearSubscribe(ModelImpl* model) {
  // Drops every record for the model, whatever its observer id.
  subscriptions_.erase(
      std::remove_if(subscriptions_.begin(), subscriptions_.end(),
                     [model](const auto& s) { return s.first == model; }),
      subscriptions_.end());
}

bool ViewModel::IsHitActionThreshold(long action, const Variant*,
                                     unsigned long threshold) const {
  auto it = last_action_ms_.find(action);
  // An action never recorded is never throttled.
  if (it == last_action_ms_.end()) return false;
  const uint64_t now = host::clock::NowMs();
  // The host clock goes back only when a test resets it.
  if (now < it->second) return false;
  // For example, recorded at 1000 ms with a threshold of 300: at 1200, 200 < 300 gives true; at
  // 1300, 300 is not below 300 and gives false.
  return now - it->second < threshold;
}

void ViewModel::RecordLastAction4Threshold(long action) {
  // The caller records the time itself; IsHitActionThreshold only reads it.
  last_action_ms_[action] = host::clock::NowMs();
}

void UIViewModel::BindAlertUI(PropCallback) {}
void UIViewModel::UnbindAlertUI() {}
void UIViewModel::BindToastUI(PropCallback) {}
void UIViewModel::UnbindToastUI() {}
void UIViewModel::UnsubscribeAllEvent() {}
void UIViewModel::BindLoadingUI(PropCallback) {}
void UIViewModel::UnbindLoadingUI() {}
void UIViewModel::BindNotificationUI(PropCallback) {}
void UIViewModel::SetVisible(bool visible) { visible_ = visible; }
bool UIViewModel::visible() const { return visible_; }
module::IModuleRuntime* ViewModel::module_runtime() const {
  // Null once the runtime's token has expired. A runtime not built on the host base never had a
  // token, so it reads as null from the start.
  return module_runtime_lifetime_.expired() ? nullptr : module_runtime_;
}

void ViewModel::SetModuleRuntime(module::IModuleRuntime* runtime) {
  module_runtime_ = runtime;
  // The token is looked up at the time of setting; a null or unknown runtime gets an already
  // expired one.
  module_runtime_lifetime_ = host::RuntimeLifetime(runtime);
}

module::IModuleRuntime* UIViewModel::GetModuleRuntime4ATG() {
  return module_runtime();
}
void UIViewModel::SetModuleParams(module::IModuleRuntime* runtime) {
  SetModuleRuntime(runtime);
}

std::string UIViewModel::GetAssetLocalizedString(int asset_id) const {
  module::IModuleRuntime* runtime = module_runtime();
  IAssetProvider* assets = runtime ? runtime->GetAssetProvider() : nullptr;
  // Empty when the runtime is gone or has no asset provider.
  return assets ? assets->GetLocalizedString(asset_id) : std::string();
}

void StatefulViewModel::BindStateful(StateCallback callback, int) {
  // The second argument is ignored, as in BindStateless.
  AddStatefulListener(std::move(callback));
}
void StatefulViewModel::BindStateless(StateCallback callback, int) {
  AddStatelessListener(std::move(callback));
}
Variant StatefulViewModel::GetStatefulData() { return Variant(); }
int StatefulViewModel::GetCurrentState() { return 0; }
void StatefulViewModel::SetCustomParam(const Variant* param) {
  // A null param is stored as a null variant, while the hook gets the original pointer.
  custom_param_ = param ? *param : Variant();
  OnCustomParamChanged(param);
}
void StatefulViewModel::InitStatelessData() {}
void StatefulViewModel::OnCustomParamChanged(const Variant*) {}
void StatefulViewModel::InitState() {}

}  // namespace framework

namespace host {

using framework::ViewLifecycle;

// The host's hold on a view model's handlers, which the module cannot reach.
class ViewModelAccess {
 public:
  // Takes the action delegate, the bindings and the listeners out,
  // uncalled; they go when what is returned goes, so that what they hold
  // (other view models among it) is freed only then.
  static std::shared_ptr<void> TakeHandlers(framework::ViewModel* view_model) {
    using framework::ViewModel;
    struct Taken {
      ViewModel::ActionDelegate action;
      std::map<int, std::vector<ViewModel::Binding>> bindings;
      std::vector<ViewModel::StateCallback> stateful;
      std::vector<ViewModel::StateCallback> stateless;
    };
    auto taken = std::make_shared<Taken>();
    // std::exchange leaves each member empty, so the view model calls none of them again. They are
    // destroyed only when the last copy of the returned pointer goes.
    taken->action = std::exchange(view_model->action_delegate_, nullptr);
    taken->bindings = std::exchange(view_model->bindings_, {});
    taken->stateful = std::exchange(view_model->stateful_listeners_, {});
    taken->stateless = std::exchange(view_model->stateless_listeners_, {});
    return taken;
  }
};

namespace {

bool MadeByModule(const framework::ViewModel* view_model) {
  return framework::Book().module_made.count(view_model) > 0;
}

// Every view model the module made still alive, which it should have let go,
// loses its handlers uncalled and its serial, so that nothing of the host
// reaches it again. The host's own keep theirs.
size_t ForgetModuleViewModels() {
  framework::ViewModelBook& book = framework::Book();
  std::vector<framework::ViewModel*> live;
  // First pass: module-made view models leave the book, so no host lookup can find them any more.
  for (auto it = book.by_serial.begin(); it != book.by_serial.end();) {
    if (!MadeByModule(it->second)) {
      ++it;
      continue;
    }
    live.push_back(it->second);
    book.serials.erase(it->second);
    it = book.by_serial.erase(it);
  }
  // Every one emptied before any handler goes: a handler may hold the last
  // reference to a view model further on in the list.
  std::vector<std::shared_ptr<void>> taken;
  for (framework::ViewModel* view_model : live)
    taken.push_back(ViewModelAccess::TakeHandlers(view_model));
  // Handlers are destroyed here. Any view model freed by this is already out of the book, so its
  // destructor finds no serial.
  taken.clear();
  return live.size();
}

// Those the sweep has not reached: a swept one has no serial.
size_t CountModuleViewModels() {
  size_t live = 0;
  // Counts module-made view models that still hold a serial.
  for (const auto& entry : framework::Book().by_serial) live += MadeByModule(entry.second) ? 1 : 0;
  return live;
}

// First: what goes with a view model's handlers may still let the rest go
// the module's own way.
[[maybe_unused]] const bool g_swept = unload::JoinSweep(
    {"view model", "view models", 10, &ForgetModuleViewModels, &CountModuleViewModels});

}  // namespace

int AddViewModelObserver(std::function<void(const ViewModelOutput&)> observer) {
  return framework::Book().observers.Add(std::move(observer));
}

void RemoveViewModelObserver(int observer_id) {
  framework::Book().observers.Remove(observer_id);
}

int ViewModelSerial(const framework::ViewModel* view_model) {
  auto& serials = framework::Book().serials;
  auto it = serials.find(view_model);
  // 0 for an unknown or swept view model.
  return it == serials.end() ? 0 : it->second;
}

framework::ViewModel* FindViewModel(int serial) {
  auto& by_serial = framework::Book().by_serial;
  auto it = by_serial.find(serial);
  return it == by_serial.end() ? nullptr : it->second;
}

std::string SendViewAction(int serial, int action,
                           const base::variant::Variant* payload) {
  framework::ViewModel* view_model = FindViewModel(serial);
  if (!view_model) {
    // A non-empty string reports the failure; an empty one means the action was handled.
    return "no view model with serial " + std::to_string(serial) +
           " (gone, or never built)";
  }
  view_model->Handle(action, payload);
  return std::string();
}

std::string ViewLifecycleName(ViewLifecycle state) {
  // The result shows the enum's integer, then its name in parentheses.
  const int n = static_cast<int>(state);
  const char* name = "unknown";
  switch (state) {
    case ViewLifecycle::kInitialized: name = "not created"; break;
    case ViewLifecycle::kCreated: name = "created"; break;
    case ViewLifecycle::kAttached: name = "attached"; break;
    case ViewLifecycle::kHidden: name = "hidden"; break;
    case ViewLifecycle::kBackground: name = "in the background"; break;
    case ViewLifecycle::kDetached: name = "detached"; break;
    case ViewLifecycle::kShownAgain: name = "shown again"; break;
    case ViewLifecycle::kDisposed: name = "disposed"; break;
  }
  return std::to_string(n) + " (" + name + ")";
}

void NotifyViewLifecycle(framework::ViewModel* view_model, ViewLifecycle from,
                         ViewLifecycle to) {
  if (!view_model) return;
  // The state is stored before LifecycleStateChanged runs, so an override that reads lifecycle()
  // sees the new state.
  view_model->DidChangeLifecycleState(to);
  view_model->LifecycleStateChanged(from, to);
}

std::string ReportViewLifecycle(framework::ViewModel* view_model,
                                ViewLifecycle to) {
  if (!view_model) return "no view model";
  const ViewLifecycle from = view_model->lifecycle();
  // Only hidden, background and shown-again can be reported on their own; any other target is
  // refused with its reason.
  const bool reportable = to == ViewLifecycle::kHidden ||
                          to == ViewLifecycle::kBackground ||
                          to == ViewLifecycle::kShownAgain;
  if (!reportable) {
    return "lifecycle " + ViewLifecycleName(to) +
           " is not reported on its own: 0 created, 1 attached and 4 detached "
           "come with show and hide; report 2, 3 or 5";
  }
  // The current state must be attached or one of the three reportable states.
  const bool attached = from == ViewLifecycle::kAttached ||
                        from == ViewLifecycle::kHidden ||
                        from == ViewLifecycle::kBackground ||
                        from == ViewLifecycle::kShownAgain;
  if (!attached) {
    return "the view model is not attached (lifecycle " +
           ViewLifecycleName(from) + ")";
  }
  if (from == to) {
    return "the view model is in lifecycle " + ViewLifecycleName(to) +
           " already";
  }
  // Shown-again must follow hidden or background; for example, a move from attached straight to
  // shown-again is refused.
  if (to == ViewLifecycle::kShownAgain && from != ViewLifecycle::kHidden &&
      from != ViewLifecycle::kBackground) {
    return "lifecycle 5 (shown again) follows only 2 (hidden) or 3 (in the "
           "background); the view model is in " + ViewLifecycleName(from);
  }
  // Reached only after every check passes; the empty result means the change was delivered.
  NotifyViewLifecycle(view_model, from, to);
  return std::string();
}

}  // namespace host
