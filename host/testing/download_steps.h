// The downloads and packages steps: download_mode, download_complete,
// list_advertisements, package, package_answer, package_push, create_file.
#ifndef HOST_TESTING_DOWNLOAD_STEPS_H_
#define HOST_TESTING_DOWNLOAD_STEPS_H_

#include <vector>

#include "host/testing/step_context.h"

namespace host {
namespace testing {

class DownloadSteps {
 public:
  static const std::vector<StepKind>& Kinds();

  // Downloads go back to fetching by themselves.
  void Finish();

 private:
  static StepPlay ReadDownloadMode(StepFields& f);
  static StepPlay ReadDownloadComplete(StepFields& f);
  static StepPlay ReadListAdvertisements(StepFields& f);
  static StepPlay ReadPackage(StepFields& f);
  static StepPlay ReadPackageAnswer(StepFields& f);
  static StepPlay ReadPackagePush(StepFields& f);
  static StepPlay ReadCreateFile(StepFields& f);

  bool manual_downloads_ = false;
};

}  // namespace testing
}  // namespace host

#endif  // HOST_TESTING_DOWNLOAD_STEPS_H_
