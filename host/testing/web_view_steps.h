// The host's web views and windows: pages the loopback server serves, the
// host's hand on the current web view's load, and the window minimised or
// restored.
#ifndef HOST_TESTING_WEB_VIEW_STEPS_H_
#define HOST_TESTING_WEB_VIEW_STEPS_H_

#include <vector>

#include "host/testing/step_context.h"

namespace host {
namespace testing {

class WebViewSteps {
 public:
  static const std::vector<StepKind>& Kinds();

 private:
  static StepPlay ReadServe(StepFields& f);
  static StepPlay ReadWebPage(StepFields& f);
  static StepPlay ReadWindowState(StepFields& f);
};

}  // namespace testing
}  // namespace host

#endif  // HOST_TESTING_WEB_VIEW_STEPS_H_
