// Stand-in host: the view models the host built, what they publish and the
// actions they take, for the trace layer, tests and the demo. UI thread only.
//
// Every view model gets a serial when it is constructed (1, 2, ... in the
// process), kept until it is destroyed; a serial is never given twice, so a
// serial of a view model that is gone finds nothing.
#ifndef HOST_FRAMEWORK_VIEW_MODEL_CONTROL_H_
#define HOST_FRAMEWORK_VIEW_MODEL_CONTROL_H_

#include <functional>
#include <string>

#include "base/variant/variant.h"
#include "framework/view_model/view_model.h"

namespace host {

struct ViewModelOutput {
  enum class Kind {
    kProp,    // a property value was published (SetPropValue or its observable)
    kState,   // a state took a value: when it was set, and at every change
    kAction,  // an action reached the view model's Handle
  };
  Kind kind = Kind::kProp;
  int serial = 0;
  int view_model_type = 0;
  // The property, state or action id.
  int id = 0;
  // The value, or the action's payload; has_value false for an action
  // without payload.
  bool has_value = true;
  base::variant::Variant value;
};

// Observers see every output of every view model as it happens; several may
// watch at once. Returns the id that removes it (0: an empty callback).
int AddViewModelObserver(std::function<void(const ViewModelOutput&)> observer);
void RemoveViewModelObserver(int observer_id);

// 0 for null or a view model that is gone.
int ViewModelSerial(const framework::ViewModel* view_model);
// Null when no live view model has the serial.
framework::ViewModel* FindViewModel(int serial);

// Sends an action to a live view model as its view would (Handle). Empty on
// success, else why nothing was sent.
std::string SendViewAction(int serial, int action,
                           const base::variant::Variant* payload);

// The host reports one lifecycle transition of an attached view model, from
// the state it is in: to 2 (hidden), 3 (in the background) or 5 (shown
// again, only after 2 or 3). 0 created, 1 attached and 4 detached come with
// showing and hiding the contribution, never from here. Empty on success,
// else why the host did not report it (the view model hears nothing).
std::string ReportViewLifecycle(framework::ViewModel* view_model,
                                framework::ViewLifecycle to);

// Internal to the host's containers: tells the view model of a transition
// the container made (DidChangeLifecycleState, then LifecycleStateChanged).
void NotifyViewLifecycle(framework::ViewModel* view_model,
                         framework::ViewLifecycle from,
                         framework::ViewLifecycle to);

// The number's name, such as "2 (hidden)".
std::string ViewLifecycleName(framework::ViewLifecycle state);

}  // namespace host

#endif  // HOST_FRAMEWORK_VIEW_MODEL_CONTROL_H_
