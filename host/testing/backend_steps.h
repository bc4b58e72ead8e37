// The pushes and backend steps: push, backend_route, backend_hold,
// backend_delay, backend_refuse, backend_release. The fixture backend they
// steer is the context's, there from the first step.
#ifndef HOST_TESTING_BACKEND_STEPS_H_
#define HOST_TESTING_BACKEND_STEPS_H_

#include <vector>

#include "host/testing/step_context.h"

namespace host {
namespace testing {

class BackendSteps {
 public:
  static const std::vector<StepKind>& Kinds();

 private:
  static StepPlay ReadPush(StepFields& f);
  static StepPlay ReadBackendRoute(StepFields& f);
  static StepPlay ReadBackendHold(StepFields& f);
  static StepPlay ReadBackendDelay(StepFields& f);
  static StepPlay ReadBackendRefuse(StepFields& f);
  static StepPlay ReadBackendRelease(StepFields& f);
};

}  // namespace testing
}  // namespace host

#endif  // HOST_TESTING_BACKEND_STEPS_H_
