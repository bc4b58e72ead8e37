#include "advertisements/inmeeting_model/advertisements_service.h"

#include <algorithm>
#include <utility>

#include "advertisements/inmeeting_model/advertisement_client_event_notice_request.h"
#include "advertisements/inmeeting_model/service_singleton.h"
#include "advertisements/module/log_writer.h"

namespace advertisements {
namespace {

using ClientEventNoticeParam = AdvertisementsService::ClientEventNoticeParam;

bool SameNotice(const ClientEventNoticeParam& a,
                const ClientEventNoticeParam& b) {
  return a.notice_type == b.notice_type && a.content == b.content;
}

}  // namespace

AdvertisementsService::AdvertisementsService() = default;
AdvertisementsService::~AdvertisementsService() {
  // No reply may reach this service, nor its library once unloaded; what
  // waits goes with it unsent.
  waiting_.clear();
  CancelPending();
}

AdvertisementsService* AdvertisementsService::GetInstance() {
  return ServiceSingleton<AdvertisementsService>::Get();
}

AdvertisementsService* AdvertisementsService::GetExistingInstance() {
  return ServiceSingleton<AdvertisementsService>::GetExisting();
}

int AdvertisementsService::MakeAdvertisementClientEventNotice(
    ClientEventNoticeParam param, NoticeCallback&& callback) {
  if (!request_) return Send(param, std::move(callback));
  // A repeat would tell the backend the same thing twice; a line without
  // end would hold every sender's state.
  if (IsOffered(param) || waiting_.size() >= kMaxWaitingNotices) {
    ADV_LOG(3) << "is requesting";
    return kClientEventNoticePending;
  }
  waiting_.push_back({std::move(param), std::move(callback)});
  return kClientEventNoticePending;
}

int AdvertisementsService::Send(const ClientEventNoticeParam& param,
                                NoticeCallback&& callback) {
  std::weak_ptr<AdvertisementsService> weak_service = weak_from_this();
  auto request = std::make_shared<AdvertisementClientEventNoticeRequest>();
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
    if (service && unanswered) service->EndPending(unanswered);
  });
  // Pending before it is sent: the layer may let go of it, or answer it,
  // before SendNotice returns, and that ends it like any other end. Once
  // the send returns, the pending notice may already be a later one.
  request_ = request;
  if (!request->SendNotice(param, std::move(closure))) {
    // A refused run is never answered.
    if (request_ == request) request_.reset();
    return kClientEventNoticeNotTaken;
  }
  return kClientEventNoticeSent;
}

bool AdvertisementsService::IsOffered(const ClientEventNoticeParam& param) const {
  // A notice offered again from its own reply's callback is a retry: the
  // one pending then has had its answer.
  if (request_ && !request_->answered() &&
      SameNotice(request_->param(), param)) {
    return true;
  }
  return std::any_of(waiting_.begin(), waiting_.end(),
                     [&param](const WaitingNotice& waiting) {
                       return SameNotice(waiting.param, param);
                     });
}

void AdvertisementsService::EndPending(const RequestHold& request) {
  if (!request || request_ != request) return;
  request_.reset();
  SendWaiting();
}

void AdvertisementsService::SendWaiting() {
  // A sender's callback may have ended the singleton scope: the service
  // then only lives to the end of that reply, and what waits is dropped.
  if (GetExistingInstance() != this) {
    waiting_.clear();
    return;
  }
  while (!request_ && !waiting_.empty()) {
    WaitingNotice next = std::move(waiting_.front());
    waiting_.pop_front();
    Send(next.param, std::move(next.callback));
  }
}

void AdvertisementsService::DropWaitingNotices() { waiting_.clear(); }

void AdvertisementsService::CancelClientEventNotice() {
  if (!request_) return;
  CancelPending();
  SendWaiting();
}

void AdvertisementsService::CancelPending() {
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
  // Notices offered from the callback wait behind this one and go right
  // after it.
  if (*callback) {
    (*callback)(status_code, biz_code, std::move(msg));
  } else {
    ADV_LOG(3) << "please set callback!";
  }
  // The sender's callback may have cancelled this notice and offered the
  // next one, which stays pending.
  service->EndPending(request.lock());
}

}  // namespace advertisements
