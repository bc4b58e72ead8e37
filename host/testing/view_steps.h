// The views and UI steps: build_extension, release, load_qt_ui,
// unload_qt_ui, show, hide, view_action, alert_answer, lifecycle, click,
// pointer, finish_animations, screenshot. The
// contributions they hold are named ("built" and "shown" names), so that a
// scenario that takes down or acts on a name nothing made is refused
// before it plays.
#ifndef HOST_TESTING_VIEW_STEPS_H_
#define HOST_TESTING_VIEW_STEPS_H_

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "host/qtkit/animation_clock.h"
#include "host/testing/step_context.h"

namespace framework {
class IExtensionInterface;
class StatefulViewModel;
class ViewModel;
}  // namespace framework

namespace host {
namespace testing {

class ShownContribution;

inline constexpr char kShownNames[] = "shown";
inline constexpr char kBuiltNames[] = "built";

class ViewSteps {
 public:
  ViewSteps();
  ~ViewSteps();

  static const std::vector<StepKind>& Kinds();

  bool holds_contributions() const { return !shown_.empty() || !built_.empty(); }
  bool qt_ui_loaded() const { return qt_ui_loaded_; }
  std::vector<std::string> Names(const std::string& space) const;
  ShownContribution* shown(const std::string& name) const;
  QWidget* window() const { return window_.get(); }
  // The widget the host's pointer is over, as the pointer step left it.
  QPointer<QWidget>* pointer() { return &pointer_over_; }
  // The host window, made and shown on first use.
  QWidget* EnsureWindow();

  // The host follows what its extensions say about their items.
  void SyncVisibility();

  // Takes down, in the host's order, what the steps left: contributions
  // hidden, built extensions released, the Qt UI unloaded (while the
  // library is there), each traced as a cleanup step; then the window.
  void FinishContributions(StepContext& ctx);
  void FinishQtUi(StepContext& ctx);
  void DropWindow();

 private:
  // What the host needs of a library before it may go: nothing of it shown
  // and the module deactivated.
  struct Built {
    std::shared_ptr<framework::IExtensionInterface> extension;
    std::shared_ptr<framework::StatefulViewModel> view_model;
  };

  static StepPlay ReadBuildExtension(StepFields& f);
  static StepPlay ReadRelease(StepFields& f);
  static StepPlay ReadLoadQtUi(StepFields& f);
  static StepPlay ReadUnloadQtUi(StepFields& f);
  static StepPlay ReadShow(StepFields& f);
  static StepPlay ReadHide(StepFields& f);
  static StepPlay ReadViewAction(StepFields& f);
  static StepPlay ReadAlertAnswer(StepFields& f);
  static StepPlay ReadLifecycle(StepFields& f);
  static StepPlay ReadClick(StepFields& f);
  static StepPlay ReadPointer(StepFields& f);
  static StepPlay ReadFinishAnimations(StepFields& f);
  static StepPlay ReadScreenshot(StepFields& f);

  // The view model a shown or built contribution holds; null, with the
  // step failed, when it has none or it is gone.
  framework::ViewModel* ViewModelOf(StepContext& ctx, const std::string& as) const;
  static void Drop(Built& built);

  bool qt_ui_loaded_ = false;
  std::vector<std::pair<std::string, Built>> built_;
  std::vector<std::pair<std::string, std::unique_ptr<ShownContribution>>> shown_;
  std::unique_ptr<QWidget> window_;
  QPointer<QWidget> pointer_over_;
  // Qt's animations stand still on it from the first window on, so that a
  // trace does not depend on the machine's speed; finish_animations ends
  // them.
  std::unique_ptr<host::qtkit::ManualAnimationClock> animation_clock_;
};

}  // namespace testing
}  // namespace host

#endif  // HOST_TESTING_VIEW_STEPS_H_
