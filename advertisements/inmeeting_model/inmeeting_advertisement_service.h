// The process-wide service that sends the advertisement material query and
// hands every reply to its one delegate, the advertisement model.
#ifndef ADVERTISEMENTS_INMEETING_MODEL_INMEETING_ADVERTISEMENT_SERVICE_H_
#define ADVERTISEMENTS_INMEETING_MODEL_INMEETING_ADVERTISEMENT_SERVICE_H_

#include <memory>
#include <string>
#include <vector>

#include "advertisements/inmeeting_model/inmeeting_advertisement_service_delegate.h"
#include "advertisements/inmeeting_model/plugin_in_meeting_query_advertisement_req_info.h"
#include "base/json/json_value.h"
#include "zorvansdk/plugin/result.h"
#include "zorvansdk/plugin/zorvan_signal_request.h"

namespace advertisements {

class InMeetingQueryAdvertisementConfigRequest;

// Use on the UI thread. Each query has its own request, held by its reply
// closure until the reply has been handled; the closures hold the service
// weakly, and the service cancels the requests still in flight when it is
// destroyed, so no reply reaches it, or its library once unloaded.
class InMeetingAdvertisementService
    : public std::enable_shared_from_this<InMeetingAdvertisementService> {
 public:
  InMeetingAdvertisementService(const InMeetingAdvertisementService&) = delete;
  InMeetingAdvertisementService& operator=(
      const InMeetingAdvertisementService&) = delete;

  // The process instance, created on first use and destroyed when the host
  // ends its singleton scope. Not owned by the caller.
  static InMeetingAdvertisementService* GetInstance();
  // The process instance if there is one; never creates it, so that code
  // running at teardown does not bring the service back.
  static InMeetingAdvertisementService* GetExistingInstance();

  // Not owned; null clears it.
  void SetDelegate(IInMeetingAdvertisementServiceDelegate* delegate);
  // Clears the delegate only while it is still `delegate`, so that a
  // receiver going away never detaches its successor.
  void ClearDelegate(IInMeetingAdvertisementServiceDelegate* delegate);
  IInMeetingAdvertisementServiceDelegate* delegate() const {
    return delegate_;
  }

  // True when the layer took the request; the reply comes later through the
  // delegate, never from these calls. A refused request is never answered.
  bool QueryAdvertisementConfig(
      const PluginInMeetingQueryAdvertisementReqInfo& info);
  // `parameters` may be null; only an object is sent.
  bool QueryAdvertisementConfigByBizId(int bm_id,
                                       base::json::JsonValue* parameters);

 private:
  using RequestHold = std::shared_ptr<InMeetingQueryAdvertisementConfigRequest>;

  template <typename Service>
  friend class ServiceSingleton;

  InMeetingAdvertisementService();
  ~InMeetingAdvertisementService();

  // Reply closures. Each releases `request`, its hold on the request, after
  // the delegate has been told.
  static void OnQueryAdvertisementConfigResponse(
      const std::weak_ptr<InMeetingAdvertisementService>& weak_service,
      RequestHold* request, const std::string& task_id,
      const zorvansdk::plugin::Result* result);
  static void OnQueryAdByBizIdResponse(
      const std::weak_ptr<InMeetingAdvertisementService>& weak_service,
      RequestHold* request, const zorvansdk::plugin::Result* result);

  // Runs `request`, remembering it while it is in flight.
  bool RunRequest(const RequestHold& request,
                  zorvansdk::plugin::ZorvanSignalRequest::RunCallback closure);

  IInMeetingAdvertisementServiceDelegate* delegate_ = nullptr;
  std::vector<std::weak_ptr<InMeetingQueryAdvertisementConfigRequest>>
      in_flight_;
};

}  // namespace advertisements

#endif  // ADVERTISEMENTS_INMEETING_MODEL_INMEETING_ADVERTISEMENT_SERVICE_H_
