// The material query of one pushed in-meeting advertisement.
#ifndef ADVERTISEMENTS_INMEETING_MODEL_PLUGIN_IN_MEETING_QUERY_ADVERTISEMENT_REQ_INFO_H_
#define ADVERTISEMENTS_INMEETING_MODEL_PLUGIN_IN_MEETING_QUERY_ADVERTISEMENT_REQ_INFO_H_

#include <string>

namespace advertisements {

// `meeting_id` and `tc_type` hold decimal text, sent to the backend as they
// are.
struct PluginInMeetingQueryAdvertisementReqInfo {
  std::string task_id;
  std::string material_id;
  std::string meeting_id;
  std::string tc_type;
};

}  // namespace advertisements

#endif  // ADVERTISEMENTS_INMEETING_MODEL_PLUGIN_IN_MEETING_QUERY_ADVERTISEMENT_REQ_INFO_H_
