// The host's view-model framework. A view model publishes numbered
// properties and states, each one observable keyed by its id, and takes
// numbered actions from its view.
#ifndef FRAMEWORK_VIEW_MODEL_VIEW_MODEL_H_
#define FRAMEWORK_VIEW_MODEL_VIEW_MODEL_H_

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/json/json_value.h"
#include "base/variant/variant.h"
#include "framework/observable/mutable_observable.h"
#include "framework/strings/string_formatter.h"
#include "klui/observable.h"

namespace host {
class ViewModelAccess;
}  // namespace host

namespace framework {

class ModelImpl;
namespace module {
class IModuleRuntime;
}  // namespace module

// The host's lifecycle of a shown view, as it reports the transitions to
// the view model (LifecycleStateChanged). Modules compare the numbers only.
enum class ViewLifecycle : int {
  // Stand-in bookkeeping, never reported: not yet created.
  kInitialized = -1,
  kCreated = 0,
  kAttached = 1,
  // The page holding the view is hidden.
  kHidden = 2,
  // The client went to the background.
  kBackground = 3,
  kDetached = 4,
  // The page is shown again after being hidden or in the background.
  kShownAgain = 5,
  // Stand-in bookkeeping, never reported: disposed by the host.
  kDisposed = 6,
};

// What a view model hands to the host's navigation as its origin.
struct Context {
  int view_model_type = 0;
};

class ViewModel : public std::enable_shared_from_this<ViewModel> {
 public:
  using Variant = base::variant::Variant;
  // (new value, previous value)
  using PropCallback = std::function<void(const Variant*, const Variant*)>;
  using ActionDelegate = std::function<void(int, const Variant*)>;
  using LifecycleDelegate = std::function<void()>;
  // (message, unused) of the stateful and stateless listeners.
  using StateCallback = std::function<void(const Variant*, const Variant*)>;

  ViewModel();
  ViewModel(const ViewModel&) = delete;
  ViewModel& operator=(const ViewModel&) = delete;

  virtual bool IsSerialized();
  virtual std::string ToJson();
  virtual bool FromJson(const std::string& text);
  virtual bool FromJson(const base::json::JsonValue& json);
  virtual ~ViewModel();
  // Calls callback on every later value of the property, and at once with
  // the current value when notify_now is set or the property already holds
  // a value (not null): a view bound after its view model published still
  // gets that value. Returns the binding's id.
  virtual int BindProp(int prop_id, PropCallback callback, bool notify_now);
  virtual void UnbindProp(int prop_id, int binding_id);
  virtual void UnbindAllProps(int prop_id);
  virtual int BindPropSetResult(int prop_id, PropCallback callback);
  virtual void UnbindPropSetResult(int prop_id, int binding_id);
  virtual void UnbindAllPropsSetResult(int prop_id);
  virtual void DidAttached();
  virtual void DidCreated();
  virtual void DidDetached();
  virtual void DidDependenciesChanged();
  virtual void DidChangeLifecycleState(ViewLifecycle state);
  virtual void LifecycleStateChanged(ViewLifecycle old_state,
                                     ViewLifecycle new_state);
  virtual void DeleteLater();
  virtual void SetActionDelegate(ActionDelegate delegate);
  virtual void SetPropDelegate(PropCallback delegate);
  virtual void SetAttachDelegate(LifecycleDelegate delegate);
  virtual void SetCreateDelegate(LifecycleDelegate delegate);
  virtual void SetNewParams(const Variant* params);
  virtual void SetNewRouterParams(const Variant* params);
  virtual void SetType(int type);
  virtual int type() const;
  virtual Variant GetInspectorInfo();
  virtual void OnViewCreated(const Variant* params);
  virtual void OnViewAttached(const Variant* params);
  virtual void OnViewDetached();
  virtual void OnViewDisposed();
  virtual void OnDependenciesChanged();
  virtual void OnNewParams(const Variant* params, const Variant* router_params,
                           bool is_router);
  virtual void OnViewModelHandleActionBefore(int action, const Variant* args);
  virtual void OnViewModelHandleActionAfter(int action, const Variant* args);
  virtual void OnViewModelAttachedBefore();
  virtual void OnViewModelAttachedAfter();
  virtual void OnViewModelDetachedBefore();
  virtual void OnViewModelDetachedAfter();
  virtual void HandleAction(int action, const Variant* args);

  // The view's entry for actions: the before and after hooks around
  // HandleAction.
  void Handle(int action, const Variant* args);

  // Publishes a property value to its bindings (always, also when equal).
  void SetPropValue(int prop_id, const Variant& value);
  const Variant& GetPropValue(int prop_id) const;
  // The observable behind a property or state; created empty on demand.
  std::weak_ptr<MutableObservable> PropAsObservable(int id);
  // A state follows the given observable from now on.
  void SetState(int state_id, klui::KLObservableObject observable);
  const Variant* GetStateValue(int state_id) const;

  std::shared_ptr<const Context> context() const { return context_; }
  // Null once that runtime is gone: the host's Deactivate destroys it while
  // the host may still hold this view model.
  module::IModuleRuntime* module_runtime() const;

  // Subscriptions a view model made on models, kept so that the host can
  // check that they were cleared.
  static void RecordSubscribe(ViewModel* view_model, ModelImpl* model,
                              unsigned long observer);
  void RecordClearSubscribe(ModelImpl* model);
  size_t RecordedSubscriptionCount() const { return subscriptions_.size(); }

  ViewLifecycle lifecycle() const { return lifecycle_; }

  // True while the last time RecordLastAction4Threshold recorded `action`
  // lies less than `threshold` ms back on the host's clock; false when it
  // was never recorded. The params are the action's, unread here.
  bool IsHitActionThreshold(long action, const Variant* params,
                            unsigned long threshold) const;
  void RecordLastAction4Threshold(long action);

 protected:
  // Stateful and stateless listeners (the views' binding step).
  void AddStatefulListener(StateCallback callback);
  void AddStatelessListener(StateCallback callback);
  void SetModuleRuntime(module::IModuleRuntime* runtime);

 private:
  friend class host::ViewModelAccess;

  struct Binding {
    int id;
    PropCallback callback;
  };
  std::shared_ptr<MutableObservable> Observable(int id);
  void NotifyState(int state_id, const Variant* value);

  int type_ = 0;
  ViewLifecycle lifecycle_ = ViewLifecycle::kInitialized;
  std::shared_ptr<Context> context_;
  module::IModuleRuntime* module_runtime_ = nullptr;
  // The runtime's lifetime, kept weakly: the pointer is read only while it
  // has not expired.
  std::weak_ptr<const void> module_runtime_lifetime_;
  std::map<int, std::shared_ptr<MutableObservable>> observables_;
  std::map<int, int> prop_observer_ids_;
  std::map<int, std::vector<Binding>> bindings_;
  std::map<int, std::pair<std::shared_ptr<MutableObservable>, int>> states_;
  std::vector<StateCallback> stateful_listeners_;
  std::vector<StateCallback> stateless_listeners_;
  std::vector<std::pair<ModelImpl*, unsigned long>> subscriptions_;
  // Host clock milliseconds of each action's last recorded time.
  std::map<long, uint64_t> last_action_ms_;
  ActionDelegate action_delegate_;
  int next_binding_id_ = 1;
};

class UIViewModel : public ViewModel {
 public:
  virtual void BindAlertUI(PropCallback callback);
  virtual void UnbindAlertUI();
  virtual void BindToastUI(PropCallback callback);
  virtual void UnbindToastUI();
  virtual void UnsubscribeAllEvent();
  virtual void BindLoadingUI(PropCallback callback);
  virtual void UnbindLoadingUI();
  virtual void BindNotificationUI(PropCallback callback);
  virtual void SetVisible(bool visible);
  virtual bool visible() const;
  virtual module::IModuleRuntime* GetModuleRuntime4ATG();
  virtual void SetModuleParams(module::IModuleRuntime* runtime);

  // A localized text of the module's assets by numeric id.
  std::string GetAssetLocalizedString(int asset_id) const;
  // The same text as the pattern of a formatter for its named arguments.
  StringFormatter FormatAssetString(int asset_id) const;

  // (alert id, button, data): the user's answer to an alert. The host
  // reports the negative button as 1 and the positive one as 2; data may be
  // null.
  using AlertCallback = std::function<void(int64_t, int, Variant*)>;

  // An alert the host shows on behalf of this view model: a text and two
  // buttons. The host answers only while the view model lives.
  class AlertBuilder {
   public:
    explicit AlertBuilder(UIViewModel* owner);
    AlertBuilder& SetContent(const std::string& text);
    AlertBuilder& SetPositiveText(const std::string& text);
    AlertBuilder& SetNegativeText(const std::string& text);
    AlertBuilder& SetInteractiveCallback(AlertCallback callback);
    // The alert's id; 0 when nothing was shown (no owner).
    int64_t Show();

   private:
    UIViewModel* owner_;
    std::string content_;
    std::string positive_text_;
    std::string negative_text_;
    AlertCallback callback_;
  };

 private:
  bool visible_ = true;
};

class StatefulViewModel : public UIViewModel {
 public:
  // The callbacks receive {"state": id, "data": value} on every state
  // change, and {"prop": id, "data": value} on every property value.
  virtual void BindStateful(StateCallback callback, int options);
  virtual void BindStateless(StateCallback callback, int options);
  virtual Variant GetStatefulData();
  virtual int GetCurrentState();
  virtual void SetCustomParam(const Variant* param);
  virtual void InitStatelessData();
  virtual void OnCustomParamChanged(const Variant* param);
  virtual void InitState();

  // A typed state value that already holds its initial value.
  template <class T>
  static std::shared_ptr<KLMutableValue<std::decay_t<T>>> CreateState(
      T&& initial) {
    return std::make_shared<KLMutableValue<std::decay_t<T>>>(
        std::forward<T>(initial));
  }

 private:
  Variant custom_param_;
};

}  // namespace framework

#endif  // FRAMEWORK_VIEW_MODEL_VIEW_MODEL_H_
