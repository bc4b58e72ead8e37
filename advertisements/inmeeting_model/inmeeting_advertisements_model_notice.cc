#include "advertisements/inmeeting_model/inmeeting_advertisements_model.h"

#include "advertisements/module/log_writer.h"
#include "zorvan_common/utils/meeting_utils.h"

namespace advertisements {

using base::variant::Variant;

// Client event notices -------------------------------------------------------

// The notice service is not there yet: a complete notice is checked and
// then refused, so callers see it as not sent.
bool InmeetingAdvertisementsModel::InvokeCallFunMakeClientEventNotice(
    const Variant* params, Variant*) {
  if (!params || !params->Has("notice_type") || !params->Has("content")) {
    ADV_LOG(1) << "params is illegal";
    return false;
  }
  return false;
}

}  // namespace advertisements
