/*
 * Builds a client event notice from a Variant map holding "notice_type" and "content" and passes
 * it to the AdvertisementsService singleton, with OnClientEventNoticeEnd as the completion
 * callback. That callback only logs: the status, business code and message it gets are ignored.
 */
#include "advertisements/inmeeting_model/inmeeting_advertisements_model.h"

#include "advertisements/inmeeting_model/advertisements_service.h"
#include "advertisements/module/log_writer.h"

namespace advertisements {

using base::variant::Variant;

// Client event notices -------------------------------------------------------

// Fire-and-forget: a notice the service refuses is lost without a line here.
bool InmeetingAdvertisementsModel::InvokeCallFunMakeClientEventNotice(
    const Variant* params, Variant* /*result*/) {
  // Both keys must be present, but their values are not checked here.
  if (!params || !params->Has("notice_type") || !params->Has("content")) {
    ADV_LOG(1) << "params is illegal";
    return false;
  }
  AdvertisementsService* service = AdvertisementsService::GetInstance();
  AdvertisementsService::ClientEventNoticeParam param;
  param.notice_type = params->GetString("notice_type");
  param.content = params->GetString("content");
  // True means only that the notice was handed over, not that it was delivered.
  service->MakeAdvertisementClientEventNotice(param, &OnClientEventNoticeEnd);
  return true;
}

void InmeetingAdvertisementsModel::OnClientEventNoticeEnd(int /*status_code*/,
                                                          long /*biz_code*/,
                                                          std::string /*msg*/) {
  ADV_LOG(6) << "notice end";
}

}  // namespace advertisements
