/*
 * Builds the POST request to the material-data path in two forms and hands every response to
 * run_callback_. The by-advertisement InitData sends the task, material, tc type, meeting id and
 * version as signed parameters. The by-business-id InitData sends a JSON body with bm_id and, when
 * given as an object, the parameters, and asks for no signature. Both return this, so calls can be
 * chained.
 */
#include "advertisements/inmeeting_model/inmeeting_query_advertisement_config_request.h"

#include <string>

#include "advertisements/inmeeting_model/log_json_text.h"
#include "advertisements/module/log_writer.h"
#include "zorvansdk/cgi_request_method.h"
#include "zorvansdk/utils/cgi.h"

namespace advertisements {

InMeetingQueryAdvertisementConfigRequest::
    InMeetingQueryAdvertisementConfigRequest() = default;

InMeetingQueryAdvertisementConfigRequest::
    ~InMeetingQueryAdvertisementConfigRequest() = default;

InMeetingQueryAdvertisementConfigRequest*
InMeetingQueryAdvertisementConfigRequest::InitData(
    const PluginInMeetingQueryAdvertisementReqInfo& info) {
  const std::string url = zorvansdk::utils::cgi::MakeCgiCommonUrlPath(
      kQueryAdvertisementConfigPath);
  SetUrl(url)
      ->SetMethod(zorvansdk::kCGIRequestMethodPost)
      ->WithAppUid(true)
      ->WithCommonParams(true)
      ->WithToken(true)
      ->WithSign(true);
  AddParams("task_id", info.task_id.c_str())
      ->AddParams("material_id", info.material_id.c_str())
      ->AddParams("tc_type", info.tc_type.c_str())
      ->AddParams("meeting_id", info.meeting_id.c_str())
      ->AddParams("version", kQueryAdvertisementVersion);
  return this;
}

InMeetingQueryAdvertisementConfigRequest*
InMeetingQueryAdvertisementConfigRequest::InitData(
    int bm_id, base::json::JsonValue* parameters) {
  base::json::JsonValue body = base::json::JsonValue::Object();
  body.Set("bm_id", base::json::JsonValue(bm_id));
  // A null or non-object parameters value is left out, so the body is then just bm_id.
  if (parameters && parameters->IsObject()) body.Set("parameters", *parameters);
  const std::string url = zorvansdk::utils::cgi::MakeCgiCommonUrlPath(
      kQueryAdvertisementConfigPath);
  const std::string text = body.ToStyledString();
  ADV_LOG(6) << "request params : " << text;
  SetUrl(url)
      ->SetMethod(zorvansdk::kCGIRequestMethodPost)
      ->WithAppUid(true)
      ->WithCommonParams(true)
      ->SetBody(text.c_str())
      ->WithToken(true);
  return this;
}

void InMeetingQueryAdvertisementConfigRequest::HandleBizResponse(
    bool success, const zorvansdk::plugin::Result* result,
    const base::json::JsonValue& response) {
  // Without a run callback the answer is dropped.
  if (!run_callback_) return;
  // The callback may drop the last outside hold on this request.
  const auto keep_alive = weak_from_this().lock();
  // Success only adds a log line; the callback runs either way.
  if (success && response["data"].IsObject()) {
    ADV_LOG(6) << "query advertisement material data success : "
               << StyledLogText(response);
  }
  // A reply record is always handed on, so that the closure releases its
  // hold on this request even if the layer ever gives none.
  const zorvansdk::plugin::Result missing;
  // missing is a default Result on the stack and is valid only during the call.
  run_callback_(result ? result : &missing);
}

}  // namespace advertisements
