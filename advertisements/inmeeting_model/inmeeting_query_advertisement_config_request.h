// The backend request for advertisement material, in its two forms: the
// material of one pushed advertisement, and the advertisement of a business
// slot.
#ifndef ADVERTISEMENTS_INMEETING_MODEL_INMEETING_QUERY_ADVERTISEMENT_CONFIG_REQUEST_H_
#define ADVERTISEMENTS_INMEETING_MODEL_INMEETING_QUERY_ADVERTISEMENT_CONFIG_REQUEST_H_

#include "advertisements/inmeeting_model/plugin_in_meeting_query_advertisement_req_info.h"
#include "base/json/json_value.h"
#include "zorvansdk/plugin/result.h"
#include "zorvansdk/plugin/zorvan_signal_request.h"

namespace advertisements {

inline constexpr char kQueryAdvertisementConfigPath[] =
    "/v2/activity-logic/adverting/get-material-data";
inline constexpr char kQueryAdvertisementVersion[] = "1.0";

// Create with std::make_shared: the layer runs only shared requests.
class InMeetingQueryAdvertisementConfigRequest
    : public zorvansdk::plugin::ZorvanSignalRequest {
 public:
  InMeetingQueryAdvertisementConfigRequest();
  ~InMeetingQueryAdvertisementConfigRequest() override;

  // The by-advertisement form: the query's four texts and the version as
  // request parameters, signed, no body. Returns this request.
  InMeetingQueryAdvertisementConfigRequest* InitData(
      const PluginInMeetingQueryAdvertisementReqInfo& info);
  // The by-business-id form: a body {"bm_id", "parameters"}, where
  // "parameters" is a copy of `parameters` only when that is an object.
  // Returns this request.
  InMeetingQueryAdvertisementConfigRequest* InitData(
      int bm_id, base::json::JsonValue* parameters);

  using zorvansdk::plugin::ZorvanSignalRequest::HandleBizResponse;
  // Hands every answer to the run callback, failed ones included: the
  // receiver decides by the business code alone.
  void HandleBizResponse(bool success,
                         const zorvansdk::plugin::Result* result,
                         const base::json::JsonValue& response) override;
};

}  // namespace advertisements

#endif  // ADVERTISEMENTS_INMEETING_MODEL_INMEETING_QUERY_ADVERTISEMENT_CONFIG_REQUEST_H_
