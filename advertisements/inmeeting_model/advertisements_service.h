// The process-wide service that tells the backend what happened to an
// advertisement on the client, one client event notice at a time.
#ifndef ADVERTISEMENTS_INMEETING_MODEL_ADVERTISEMENTS_SERVICE_H_
#define ADVERTISEMENTS_INMEETING_MODEL_ADVERTISEMENTS_SERVICE_H_

#include <functional>
#include <memory>
#include <string>


namespace advertisements {

class AdvertisementClientEventNoticeRequest;

// Results of AdvertisementsService::MakeAdvertisementClientEventNotice.
// Sent: the callback follows with the reply.
inline constexpr int kClientEventNoticeSent = 0;
// The signalling layer did not take the notice; the callback is never called.
inline constexpr int kClientEventNoticeNotTaken = 7;
// Another notice waits for its reply; this one was dropped unsent and its
// callback is never called.
inline constexpr int kClientEventNoticePending = 11;

// Use on the UI thread. Holds the one pending notice; its reply closure
// holds the service weakly, and a service that is destroyed cancels the
// pending notice, so no reply reaches it. A notice the layer lets go
// without an answer ends the pending state like a refused send.
class AdvertisementsService
    : public std::enable_shared_from_this<AdvertisementsService> {
 public:
  struct ClientEventNoticeParam {
    // Decimal text.
    std::string notice_type;
    // Base64 of the styled JSON text of the notice content.
    std::string content;
  };
  // (status code, business code, message) of the reply.
  using NoticeCallback =
      std::function<void(int status_code, long biz_code, std::string msg)>;

  AdvertisementsService(const AdvertisementsService&) = delete;
  AdvertisementsService& operator=(const AdvertisementsService&) = delete;

  // The process instance, created on first use and destroyed when the host
  // ends its singleton scope. Not owned by the caller.
  static AdvertisementsService* GetInstance();

  // One of the kClientEventNotice... codes. The callback is called at most
  // once, never from inside this call.
  int MakeAdvertisementClientEventNotice(ClientEventNoticeParam param,
                                         NoticeCallback&& callback);
  // Stops the pending notice, if any, so that the next one can be sent; its
  // callback is never called.
  void CancelClientEventNotice();

  bool has_pending_notice() const { return request_ != nullptr; }

 private:
  using RequestHold = std::shared_ptr<AdvertisementClientEventNoticeRequest>;

  template <typename Service>
  friend class ServiceSingleton;

  AdvertisementsService();
  ~AdvertisementsService();

  // The reply closure of the notice `request`; ends the pending state only
  // while that notice is still the pending one.
  static void OnClientEventNoticeResponse(
      const std::weak_ptr<AdvertisementsService>& weak_service,
      const std::weak_ptr<AdvertisementClientEventNoticeRequest>& request,
      NoticeCallback* callback, int status_code, long biz_code,
      std::string msg);

  // The pending notice; empty when none is pending.
  RequestHold request_;
};

}  // namespace advertisements

#endif  // ADVERTISEMENTS_INMEETING_MODEL_ADVERTISEMENTS_SERVICE_H_
