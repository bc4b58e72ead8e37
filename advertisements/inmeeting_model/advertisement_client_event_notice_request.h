// The backend request that carries one client event notice.
#ifndef ADVERTISEMENTS_INMEETING_MODEL_ADVERTISEMENT_CLIENT_EVENT_NOTICE_REQUEST_H_
#define ADVERTISEMENTS_INMEETING_MODEL_ADVERTISEMENT_CLIENT_EVENT_NOTICE_REQUEST_H_

#include <functional>

#include "advertisements/inmeeting_model/advertisements_service.h"
#include "base/json/json_value.h"
#include "zorvansdk/plugin/result.h"
#include "zorvansdk/plugin/zorvan_signal_request.h"

namespace advertisements {

inline constexpr char kClientEventNoticePath[] =
    "/v2/activity-logic/adverting/client-event-notice";

// Create with std::make_shared: the layer runs only shared requests.
class AdvertisementClientEventNoticeRequest
    : public zorvansdk::plugin::ZorvanSignalRequest {
 public:
  using ClientEventNoticeParam = AdvertisementsService::ClientEventNoticeParam;
  using NoticeCallback = AdvertisementsService::NoticeCallback;

  AdvertisementClientEventNoticeRequest();
  ~AdvertisementClientEventNoticeRequest() override;

  // Builds the request from `param` and runs it; true when the layer took
  // it. The reply reaches `callback` only, at most once; a refused run keeps
  // nothing of it.
  bool SendNotice(const ClientEventNoticeParam& param, NoticeCallback callback);

  // Hides the base's Cancel: also forgets the callback, so that no reply,
  // delivered or not, reaches the sender.
  void Cancel();

  // Called, instead of the callback, when the layer lets the sent notice go
  // without an answer (its transport dropped it). Set before SendNotice.
  void SetUnansweredCallback(std::function<void()> unanswered);

  using zorvansdk::plugin::ZorvanSignalRequest::HandleBizResponse;
  // Hands status code, business code and message of every reply to the
  // callback, failed ones included.
  void HandleBizResponse(bool success,
                         const zorvansdk::plugin::Result* result,
                         const base::json::JsonValue& response) override;

  const ClientEventNoticeParam& param() const { return param_; }
  // True once its reply has been handed to the callback.
  bool answered() const { return answered_; }

 private:
  // The run callback's watch ends here once the layer has let go.
  void OnReleasedByLayer();

  NoticeCallback callback_;
  std::function<void()> unanswered_;
  ClientEventNoticeParam param_;
  bool answered_ = false;
};

}  // namespace advertisements

#endif  // ADVERTISEMENTS_INMEETING_MODEL_ADVERTISEMENT_CLIENT_EVENT_NOTICE_REQUEST_H_
