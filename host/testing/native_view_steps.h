// The native views' steps: native_view makes a native view by view type
// through the native-view factory, inside a container of the given size in
// the host window, feeds it properties and lays it out; native_click
// presses a mouse button at a point of it. Every event the native view
// dispatches is a "view_event" line. The views go before the library does.
#ifndef HOST_TESTING_NATIVE_VIEW_STEPS_H_
#define HOST_TESTING_NATIVE_VIEW_STEPS_H_

#include <string>
#include <utility>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "host/klui/native_container_view.h"
#include "host/testing/step_context.h"

namespace klui {
class NativeView;
}  // namespace klui

namespace host {
namespace testing {

inline constexpr char kNativeNames[] = "native";

class NativeViewSteps {
 public:
  NativeViewSteps();
  ~NativeViewSteps();

  static const std::vector<StepKind>& Kinds();

  std::vector<std::string> Names() const;
  // Destroys every native view and its container (traced as cleanup).
  void Finish(StepContext& ctx);

 private:
  // The container lives in the host window; the widgets are watched, so
  // that whatever Qt took down with the window is not deleted again.
  struct Held {
    QPointer<klui::NativeContainerView> container;
    klui::NativeView* view = nullptr;
    QPointer<QWidget> widget;
  };

  static StepPlay ReadNativeView(StepFields& f);
  static StepPlay ReadNativeClick(StepFields& f);

  Held* Find(const std::string& as);
  void Drop(const std::string& as);

  std::vector<std::pair<std::string, Held>> held_;
};

}  // namespace testing
}  // namespace host

#endif  // HOST_TESTING_NATIVE_VIEW_STEPS_H_
