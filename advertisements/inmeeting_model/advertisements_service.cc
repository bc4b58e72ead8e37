#include "advertisements/inmeeting_model/advertisements_service.h"

#include <utility>

#include "advertisements/inmeeting_model/advertisement_client_event_notice_request.h"
#include "advertisements/inmeeting_model/service_singleton.h"
#include "advertisements/module/log_writer.h"

namespace advertisements {

AdvertisementsService::AdvertisementsService() = default;
AdvertisementsService::~AdvertisementsService() {
  // No reply may reach this service, nor its library once unloaded.
  CancelClientEventNotice();
}

AdvertisementsService* AdvertisementsService::GetInstance() {
  return ServiceSingleton<AdvertisementsService>::Get();
}

int AdvertisementsService::MakeAdvertisementClientEventNotice(
    ClientEventNoticeParam param, NoticeCallback&& callback) {
  if (request_) {
    ADV_LOG(3) << "is requesting";
    return kClientEventNoticePending;
  }
  std::weak_ptr<AdvertisementsService> weak_service = weak_from_this();
  auto request = std::make_shared<AdvertisementClientEventNoticeRequest>();
  request_ = request;
  std::weak_ptr<AdvertisementClientEventNoticeRequest> weak_request = request;
  auto closure = [weak_service, weak_request,
                  callback = std::move(callback)](
                     int status_code, long biz_code, std::string msg) mutable {
    OnClientEventNoticeResponse(weak_service, weak_request, &callback,
                                status_code, biz_code, std::move(msg));
  };
  request->SetUnansweredCallback([weak_service, weak_request] {
    // Like a refused send: the next notice may go.
    const std::shared_ptr<AdvertisementsService> service = weak_service.lock();
    const RequestHold unanswered = weak_request.lock();
    if (service && unanswered && service->request_ == unanswered) {
      service->request_.reset();
    }
  });
  if (request->SendNotice(param, std::move(closure))) {
    return kClientEventNoticeSent;
  }
  // A refused run is never answered: staying pending would refuse every
  // later notice for good.
  if (request_ == request) request_.reset();
  return kClientEventNoticeNotTaken;
}

void AdvertisementsService::CancelClientEventNotice() {
  if (!request_) return;
  RequestHold request = std::move(request_);
  request_.reset();
  request->Cancel();
}

void AdvertisementsService::OnClientEventNoticeResponse(
    const std::weak_ptr<AdvertisementsService>& weak_service,
    const std::weak_ptr<AdvertisementClientEventNoticeRequest>& request,
    NoticeCallback* callback, int status_code, long biz_code,
    std::string msg) {
  const std::shared_ptr<AdvertisementsService> service = weak_service.lock();
  if (!service) return;
  if (*callback) {
    (*callback)(status_code, biz_code, std::move(msg));
  } else {
    ADV_LOG(3) << "please set callback!";
  }
  // The sender's callback may have cancelled this notice and offered the
  // next one, which stays pending.
  const RequestHold replied = request.lock();
  if (replied && service->request_ == replied) service->request_.reset();
}

}  // namespace advertisements
