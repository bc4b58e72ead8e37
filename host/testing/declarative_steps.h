// The declarative views' steps: inspect reads a node of a shown
// declarative widget by its semantics tag, laid out in its frame; click
// with a tag (read here for the click step) clicks the middle of that
// node on the widget's canvas; pointer with "as" moves the pointer there,
// or to a point of the canvas, without a click.
#ifndef HOST_TESTING_DECLARATIVE_STEPS_H_
#define HOST_TESTING_DECLARATIVE_STEPS_H_

#include <vector>

#include "host/testing/step_context.h"

namespace host {
namespace testing {

class DeclarativeSteps {
 public:
  static const std::vector<StepKind>& Kinds();
  // The click step's form with "tag".
  static StepPlay ReadClickTag(StepFields& f);
  // The pointer step's form with "as": over a point or a tagged node of
  // the widget's canvas.
  static StepPlay ReadPointerOnCanvas(StepFields& f);
  // Turns the event loop until no canvas of a shown contribution is still
  // fetching a picture (for at most a few seconds).
  static void WaitForPictures(StepContext& ctx);

 private:
  static StepPlay ReadInspect(StepFields& f);
};

}  // namespace testing
}  // namespace host

#endif  // HOST_TESTING_DECLARATIVE_STEPS_H_
