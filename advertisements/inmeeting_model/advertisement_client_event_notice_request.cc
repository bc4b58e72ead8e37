#include "advertisements/inmeeting_model/advertisement_client_event_notice_request.h"

#include <string>
#include <utility>

#include "advertisements/module/log_writer.h"
#include "zorvansdk/cgi_request_method.h"
#include "zorvansdk/utils/cgi.h"

namespace advertisements {

AdvertisementClientEventNoticeRequest::AdvertisementClientEventNoticeRequest() =
    default;

AdvertisementClientEventNoticeRequest::
    ~AdvertisementClientEventNoticeRequest() = default;

bool AdvertisementClientEventNoticeRequest::SendNotice(
    const ClientEventNoticeParam& param, NoticeCallback callback) {
  callback_ = std::move(callback);
  param_ = param;
  const std::string url =
      zorvansdk::utils::cgi::MakeCgiCommonUrlPath(kClientEventNoticePath);
  SetUrl(url)
      ->AddParams("notice_type", param_.notice_type.c_str())
      ->AddParams("content", param_.content.c_str())
      ->WithAppUid(true)
      ->WithCommonParams(true)
      ->WithToken(true)
      ->WithSign(true)
      ->SetMethod(zorvansdk::kCGIRequestMethodPost);
  // The reply goes to `callback_` through HandleBizResponse; the run
  // callback is never called, and only watches for the layer letting go.
  // A notice let go unanswered would otherwise stay pending for good.
  struct ReleaseWatch {
    std::weak_ptr<ZORVAN_CGI::ZorvanSignalRequestBase> request;
    ~ReleaseWatch() {
      if (auto held = request.lock()) {
        static_cast<AdvertisementClientEventNoticeRequest*>(held.get())
            ->OnReleasedByLayer();
      }
    }
  };
  auto watch = std::make_shared<ReleaseWatch>();
  watch->request = weak_from_this();
  if (Run([watch](const zorvansdk::plugin::Result*) {})) return true;
  // A refused run is never answered; the callback may hold its sender's
  // state, which must not stay tied to this request.
  callback_ = nullptr;
  unanswered_ = nullptr;
  return false;
}

void AdvertisementClientEventNoticeRequest::Cancel() {
  ZorvanSignalRequest::Cancel();
  callback_ = nullptr;
  unanswered_ = nullptr;
}

void AdvertisementClientEventNoticeRequest::SetUnansweredCallback(
    std::function<void()> unanswered) {
  unanswered_ = std::move(unanswered);
}

void AdvertisementClientEventNoticeRequest::OnReleasedByLayer() {
  // An answer took the callback, a cancel or a refusal dropped it: only a
  // notice let go unanswered still holds one.
  if (!callback_) return;
  callback_ = nullptr;
  std::function<void()> unanswered = std::move(unanswered_);
  unanswered_ = nullptr;
  if (unanswered) unanswered();
}

void AdvertisementClientEventNoticeRequest::HandleBizResponse(
    bool /*success*/, const zorvansdk::plugin::Result* result,
    const base::json::JsonValue& /*response*/) {
  if (!callback_) return;
  // The callback releases the service's hold on this request.
  const auto keep_alive = weak_from_this().lock();
  const zorvansdk::plugin::Result missing;
  if (!result) result = &missing;
  if (result->biz_code != 0 || result->status_code != 200) {
    ADV_LOG(3) << "result.status_code: " << static_cast<int>(result->status_code)
               << " ,biz_code: " << static_cast<long>(result->biz_code);
  }
  // Taken out first: the callback may cancel this request, which would
  // otherwise destroy the function while it runs.
  NoticeCallback callback = std::move(callback_);
  callback_ = nullptr;
  answered_ = true;
  callback(result->status_code, static_cast<long>(result->biz_code),
           result->msg);
}

}  // namespace advertisements
