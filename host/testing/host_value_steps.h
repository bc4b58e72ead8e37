// The host models and values steps: host_model, host_answer, host_event,
// config, ability_config, meeting_id, meeting_item, join, leave, meeting_state, members,
// ui, localized, store_review, log_level, server_time, advance, pump,
// advertisement_dir; and the module's own models as the host reaches them:
// model_call, async_call, configure.
#ifndef HOST_TESTING_HOST_VALUE_STEPS_H_
#define HOST_TESTING_HOST_VALUE_STEPS_H_

#include <vector>

#include "host/testing/step_context.h"

namespace host {
namespace testing {

class HostValueSteps {
 public:
  static const std::vector<StepKind>& Kinds();

 private:
  static StepPlay ReadHostModel(StepFields& f);
  static StepPlay ReadHostAnswer(StepFields& f);
  static StepPlay ReadHostEvent(StepFields& f);
  static StepPlay ReadConfig(StepFields& f);
  static StepPlay ReadAbilityConfig(StepFields& f);
  static StepPlay ReadMeetingId(StepFields& f);
  static StepPlay ReadMeetingItem(StepFields& f);
  static StepPlay ReadJoin(StepFields& f);
  static StepPlay ReadLeave(StepFields& f);
  static StepPlay ReadMeetingState(StepFields& f);
  static StepPlay ReadMembers(StepFields& f);
  static StepPlay ReadUi(StepFields& f);
  static StepPlay ReadLocalized(StepFields& f);
  static StepPlay ReadStoreReview(StepFields& f);
  static StepPlay ReadLogLevel(StepFields& f);
  static StepPlay ReadServerTime(StepFields& f);
  static StepPlay ReadAdvance(StepFields& f);
  static StepPlay ReadPump(StepFields& f);
  static StepPlay ReadAdvertisementDir(StepFields& f);
  static StepPlay ReadModelCall(StepFields& f);
  static StepPlay ReadAsyncCall(StepFields& f);
  static StepPlay ReadConfigure(StepFields& f);
};

}  // namespace testing
}  // namespace host

#endif  // HOST_TESTING_HOST_VALUE_STEPS_H_
