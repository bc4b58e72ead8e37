// The module lifecycle steps: load, activate, deactivate, unload,
// manifest, create_runtime, runtime_manifest, activate_runtime.
#ifndef HOST_TESTING_LIFECYCLE_STEPS_H_
#define HOST_TESTING_LIFECYCLE_STEPS_H_

#include <string>
#include <vector>

#include "host/testing/module_library.h"
#include "host/testing/step_context.h"

namespace host {
namespace testing {

class LifecycleSteps {
 public:
  static const std::vector<StepKind>& Kinds();

  bool library_open() const { return library_.is_open(); }

  // Deactivates the module and closes the library, whatever the steps left,
  // each traced as a cleanup step; contributions and the Qt UI go first.
  void FinishDeactivate(StepContext& ctx);
  // False, with the reason in `error` and a "failed" line traced, when the
  // library's close found fault with the module (ModuleLibrary::Close).
  bool FinishUnload(StepContext& ctx, std::string* error);

 private:
  static StepPlay ReadLoad(StepFields& f);
  static StepPlay ReadActivate(StepFields& f);
  static StepPlay ReadDeactivate(StepFields& f);
  static StepPlay ReadUnload(StepFields& f);
  static StepPlay ReadManifest(StepFields& f);
  static StepPlay ReadCreateRuntime(StepFields& f);
  static StepPlay ReadRuntimeManifest(StepFields& f);
  static StepPlay ReadActivateRuntime(StepFields& f);

  ModuleLibrary library_;
  bool activated_ = false;
  int runtime_serial_ = 0;
};

}  // namespace testing
}  // namespace host

#endif  // HOST_TESTING_LIFECYCLE_STEPS_H_
