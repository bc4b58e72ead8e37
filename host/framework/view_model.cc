#include "framework/view_model/view_model.h"

#include <algorithm>

#include "framework/module/module_runtime.h"
#include "host/framework/runtime_hooks.h"

namespace framework {

using base::variant::Variant;

namespace {
const Variant& NullVariant() {
  static const Variant* null = new Variant();
  return *null;
}
}  // namespace

ViewModel::ViewModel() : context_(std::make_shared<Context>()) {}

ViewModel::~ViewModel() {
  for (auto& [id, state] : states_) {
    if (state.first) state.first->RemoveObserver(state.second);
  }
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
  prop_observer_ids_[id] = observable->AddObserver(
      [this, id](const Variant* value, const Variant* previous) {
        auto found = bindings_.find(id);
        if (found != bindings_.end()) {
          const std::vector<Binding> snapshot = found->second;
          for (const Binding& b : snapshot) b.callback(value, previous);
        }
        if (!stateless_listeners_.empty()) {
          Variant message;
          message.Set("prop", id);
          message.Set("data", value ? *value : Variant());
          const std::vector<StateCallback> listeners = stateless_listeners_;
          for (const StateCallback& l : listeners) l(&message, nullptr);
        }
      });
  return observable;
}

int ViewModel::BindProp(int prop_id, PropCallback callback, bool notify_now) {
  if (!callback) return 0;
  const int id = next_binding_id_++;
  auto observable = Observable(prop_id);
  bindings_[prop_id].push_back({id, callback});
  if (notify_now) callback(&observable->Get(), nullptr);
  return id;
}

void ViewModel::UnbindProp(int prop_id, int binding_id) {
  auto it = bindings_.find(prop_id);
  if (it == bindings_.end()) return;
  auto& list = it->second;
  list.erase(std::remove_if(list.begin(), list.end(),
                            [binding_id](const Binding& b) {
                              return b.id == binding_id;
                            }),
             list.end());
}

void ViewModel::UnbindAllProps(int prop_id) { bindings_.erase(prop_id); }
int ViewModel::BindPropSetResult(int, PropCallback) { return 0; }
void ViewModel::UnbindPropSetResult(int, int) {}
void ViewModel::UnbindAllPropsSetResult(int) {}
void ViewModel::DidAttached() {}
void ViewModel::DidCreated() {}
void ViewModel::DidDetached() {}
void ViewModel::DidDependenciesChanged() {}
void ViewModel::DidChangeLifecycleState(ViewLifecycle state) {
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
  OnViewModelHandleActionBefore(action, args);
  HandleAction(action, args);
  OnViewModelHandleActionAfter(action, args);
}

void ViewModel::SetPropValue(int prop_id, const Variant& value) {
  Variant copy = value;
  Observable(prop_id)->Set(std::move(copy));
}

const Variant& ViewModel::GetPropValue(int prop_id) const {
  auto it = observables_.find(prop_id);
  return it == observables_.end() ? NullVariant() : it->second->Get();
}

std::weak_ptr<MutableObservable> ViewModel::PropAsObservable(int id) {
  auto state = states_.find(id);
  if (state != states_.end() && state->second.first) return state->second.first;
  return Observable(id);
}

void ViewModel::SetState(int state_id, klui::KLObservableObject observable) {
  auto it = states_.find(state_id);
  if (it != states_.end() && it->second.first)
    it->second.first->RemoveObserver(it->second.second);
  std::shared_ptr<MutableObservable> target = observable.observable();
  int observer_id = 0;
  if (target) {
    observer_id = target->AddObserver(
        [this, state_id](const Variant* value, const Variant*) {
          NotifyState(state_id, value);
        });
  }
  states_[state_id] = {target, observer_id};
  NotifyState(state_id, target ? &target->Get() : nullptr);
}

const Variant* ViewModel::GetStateValue(int state_id) const {
  auto it = states_.find(state_id);
  if (it == states_.end() || !it->second.first) return nullptr;
  return &it->second.first->Get();
}

void ViewModel::NotifyState(int state_id, const Variant* value) {
  if (stateful_listeners_.empty()) return;
  Variant message;
  message.Set("state", state_id);
  message.Set("data", value ? *value : Variant());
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
  if (view_model && model)
    view_model->subscriptions_.emplace_back(model, observer);
}

void ViewModel::RecordClearSubscribe(ModelImpl* model) {
  subscriptions_.erase(
      std::remove_if(subscriptions_.begin(), subscriptions_.end(),
                     [model](const auto& s) { return s.first == model; }),
      subscriptions_.end());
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
  return module_runtime_lifetime_.expired() ? nullptr : module_runtime_;
}

void ViewModel::SetModuleRuntime(module::IModuleRuntime* runtime) {
  module_runtime_ = runtime;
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
  return assets ? assets->GetLocalizedString(asset_id) : std::string();
}

void StatefulViewModel::BindStateful(StateCallback callback, int) {
  AddStatefulListener(std::move(callback));
}
void StatefulViewModel::BindStateless(StateCallback callback, int) {
  AddStatelessListener(std::move(callback));
}
Variant StatefulViewModel::GetStatefulData() { return Variant(); }
int StatefulViewModel::GetCurrentState() { return 0; }
void StatefulViewModel::SetCustomParam(const Variant* param) {
  custom_param_ = param ? *param : Variant();
  OnCustomParamChanged(param);
}
void StatefulViewModel::InitStatelessData() {}
void StatefulViewModel::OnCustomParamChanged(const Variant*) {}
void StatefulViewModel::InitState() {}

}  // namespace framework
