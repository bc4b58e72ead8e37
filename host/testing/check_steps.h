// The checks: expect looks in the trace.
#ifndef HOST_TESTING_CHECK_STEPS_H_
#define HOST_TESTING_CHECK_STEPS_H_

#include <vector>

#include "host/testing/step_context.h"

namespace host {
namespace testing {

class CheckSteps {
 public:
  static const std::vector<StepKind>& Kinds();

 private:
  static StepPlay ReadExpect(StepFields& f);
};

}  // namespace testing
}  // namespace host

#endif  // HOST_TESTING_CHECK_STEPS_H_
