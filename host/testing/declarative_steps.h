// The declarative views' steps: inspect reads a node of a shown
// declarative widget by its semantics tag, laid out in its frame.
#ifndef HOST_TESTING_DECLARATIVE_STEPS_H_
#define HOST_TESTING_DECLARATIVE_STEPS_H_

#include <vector>

#include "host/testing/step_context.h"

namespace host {
namespace testing {

class DeclarativeSteps {
 public:
  static const std::vector<StepKind>& Kinds();

 private:
  static StepPlay ReadInspect(StepFields& f);
};

}  // namespace testing
}  // namespace host

#endif  // HOST_TESTING_DECLARATIVE_STEPS_H_
