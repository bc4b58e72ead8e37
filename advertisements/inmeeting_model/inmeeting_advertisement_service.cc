/*
 * Sends advertisement config queries through the signalling layer and passes each reply to one
 * delegate. Every query builds its own request; its reply closure holds that request strongly and
 * the service only weakly, so the request lives until its reply is handled, and a reply that
 * arrives after the service is gone is only logged. The service keeps weak handles to the requests
 * it has run, so its destructor can cancel the ones still alive. Replies that arrive while no
 * delegate is set are logged and dropped.
 */
#include "advertisements/inmeeting_model/inmeeting_advertisement_service.h"

#include <algorithm>
#include <utility>

#include "advertisements/inmeeting_model/inmeeting_query_advertisement_config_request.h"
#include "advertisements/inmeeting_model/service_singleton.h"
#include "advertisements/module/log_writer.h"

namespace advertisements {

InMeetingAdvertisementService::InMeetingAdvertisementService() = default;
InMeetingAdvertisementService::~InMeetingAdvertisementService() {
  // No reply may reach this service, nor its library once unloaded: the
  // layer lets each cancelled request go on a later turn.
  for (const std::weak_ptr<InMeetingQueryAdvertisementConfigRequest>& weak :
       in_flight_) {
    // The lock fails for requests whose closures have already released them, so only requests
    // still waiting for a reply are cancelled.
    if (RequestHold request = weak.lock()) request->Cancel();
  }
}

bool InMeetingAdvertisementService::RunRequest(
    const RequestHold& request,
    zorvansdk::plugin::ZorvanSignalRequest::RunCallback closure) {
  // A refused run leaves in_flight_ unchanged and returns false to the caller.
  if (!request->Run(std::move(closure))) return false;
  // Expired handles, whose reply closures have already let go, are pruned on each successful run,
  // so the vector holds at most the live requests plus any that expired since the last run.
  in_flight_.erase(
      std::remove_if(in_flight_.begin(), in_flight_.end(),
                     [](const auto& weak) { return weak.expired(); }),
      in_flight_.end());
  in_flight_.push_back(request);
  return true;
}

InMeetingAdvertisementService* InMeetingAdvertisementService::GetInstance() {
  return ServiceSingleton<InMeetingAdvertisementService>::Get();
}

InMeetingAdvertisementService*
InMeetingAdvertisementService::GetExistingInstance() {
  return ServiceSingleton<InMeetingAdvertisementService>::GetExisting();
}

void InMeetingAdvertisementService::SetDelegate(
    IInMeetingAdvertisementServiceDelegate* delegate) {
  // Replaces any earlier delegate without telling it.
  delegate_ = delegate;
}

void InMeetingAdvertisementService::ClearDelegate(
    IInMeetingAdvertisementServiceDelegate* delegate) {
  // A pointer comparison only: a receiver that was replaced by another leaves the newer one in
  // place.
  if (delegate_ == delegate) delegate_ = nullptr;
}

bool InMeetingAdvertisementService::QueryAdvertisementConfig(
    const PluginInMeetingQueryAdvertisementReqInfo& info) {
  ADV_LOG(6) << "[adv] request easter egg info with t_id: " << info.task_id
             << ", m_id: " << info.meeting_id << ", tc_type: " << info.tc_type;
  // Weak, so a request still waiting for its reply never keeps the service alive past its
  // singleton scope.
  std::weak_ptr<InMeetingAdvertisementService> weak_service = weak_from_this();
  auto request = std::make_shared<InMeetingQueryAdvertisementConfigRequest>();
  request->InitData(info);
  // The closure becomes the request's run callback, so its hold on the
  // request lasts exactly until the reply has been handled (or the layer
  // lets the request go without one).
  auto closure = [weak_service, hold = request,
                  task_id = info.task_id](
                     const zorvansdk::plugin::Result* result) mutable {
    // The hold is passed by pointer so the handler can reset the closure's own copy, which
    // releases the request once the delegate has been told; task_id is copied into the closure for
    // the same reply.
    OnQueryAdvertisementConfigResponse(weak_service, &hold, task_id, result);
  };
  return RunRequest(request, std::move(closure));
}

bool InMeetingAdvertisementService::QueryAdvertisementConfigByBizId(
    int bm_id, base::json::JsonValue* parameters) {
  std::weak_ptr<InMeetingAdvertisementService> weak_service = weak_from_this();
  auto request = std::make_shared<InMeetingQueryAdvertisementConfigRequest>();
  request->InitData(bm_id, parameters);
  auto closure = [weak_service, hold = request](
                     const zorvansdk::plugin::Result* result) mutable {
    OnQueryAdByBizIdResponse(weak_service, &hold, result);
  };
  return RunRequest(request, std::move(closure));
}

void InMeetingAdvertisementService::OnQueryAdvertisementConfigResponse(
    const std::weak_ptr<InMeetingAdvertisementService>& weak_service,
    RequestHold* request, const std::string& task_id,
    const zorvansdk::plugin::Result* result) {
  const std::shared_ptr<InMeetingAdvertisementService> service =
      weak_service.lock();
  // A null result is replaced by a default-constructed Result, so the same branches run and the
  // request is still released.
  const zorvansdk::plugin::Result missing;
  if (!result) result = &missing;
  if (!service) {
    ADV_LOG(4) << "service has released";
  } else if (!service->delegate_) {
    ADV_LOG(1) << "Please set delegate!";
  } else {
    // The reply's data text is wrapped whole, as a JSON string value; the delegate does the
    // parsing.
    const base::json::JsonValue data(result->data);
    // Success depends only on biz_code being 0; the transport status is not read here.
    service->delegate_->OnResponseQueryAdvertisementConfigComplete(
        task_id, result->biz_code == 0, result->msg, &data);
  }
  // Reached on every branch, including a released service or a missing delegate, so the request is
  // always released after its reply; its weak handle in in_flight_ then expires and is pruned on
  // the next run.
  request->reset();
}

void InMeetingAdvertisementService::OnQueryAdByBizIdResponse(
    const std::weak_ptr<InMeetingAdvertisementService>& weak_service,
    RequestHold* request, const zorvansdk::plugin::Result* result) {
  const std::shared_ptr<InMeetingAdvertisementService> service =
      weak_service.lock();
  const zorvansdk::plugin::Result missing;
  if (!result) result = &missing;
  if (!service) {
    ADV_LOG(4) << "service has released";
  } else if (!service->delegate_) {
    ADV_LOG(1) << "Please set delegate!";
  } else {
    service->delegate_->OnResponseQueryAdByBizIdComplete(
        result->biz_code == 0, result->msg, result->data);
  }
  request->reset();
}

}  // namespace advertisements
