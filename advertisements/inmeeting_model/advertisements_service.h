// The process-wide service that tells the backend what happened to an
// advertisement on the client, one client event notice at a time.
#ifndef ADVERTISEMENTS_INMEETING_MODEL_ADVERTISEMENTS_SERVICE_H_
#define ADVERTISEMENTS_INMEETING_MODEL_ADVERTISEMENTS_SERVICE_H_

#include <cstddef>
#include <deque>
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
// Not sent yet: another notice waits for its reply. This one waits in line
// behind it, or was dropped as a repeat or past the line's length.
inline constexpr int kClientEventNoticePending = 11;

// Use on the UI thread. Sends one notice at a time; the notices offered
// meanwhile wait in order and go out one by one as the pending one ends (its
// reply, a cancel, or the layer letting it go without an answer). The reply
// closure holds the service weakly, and a service that is destroyed drops
// what waits and cancels the pending notice, so no reply reaches it.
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
  // The process instance if there is one; never creates it.
  static AdvertisementsService* GetExistingInstance();

  // The most notices that wait behind the pending one.
  static constexpr size_t kMaxWaitingNotices = 16;

  // One of the kClientEventNotice... codes. The callback is called at most
  // once, at this notice's own reply, never from inside this call; a notice
  // that waits and is then refused by the layer, or dropped, never calls it.
  int MakeAdvertisementClientEventNotice(ClientEventNoticeParam param,
                                         NoticeCallback&& callback);
  // Stops the pending notice, if any, so that the next one can be sent; its
  // callback is never called.
  void CancelClientEventNotice();
  // The module is going: the notices waiting behind the pending one are
  // dropped unsent, their callbacks never called. The pending one ends as
  // before.
  void DropWaitingNotices();

  bool has_pending_notice() const { return request_ != nullptr; }
  size_t waiting_notice_count() const { return waiting_.size(); }

 private:
  using RequestHold = std::shared_ptr<AdvertisementClientEventNoticeRequest>;
  struct WaitingNotice {
    ClientEventNoticeParam param;
    NoticeCallback callback;
  };

  template <typename Service>
  friend class ServiceSingleton;

  AdvertisementsService();
  ~AdvertisementsService();

  // Sends at once, the notice pending from before its send; the result is
  // kClientEventNoticeSent or ...NotTaken.
  int Send(const ClientEventNoticeParam& param, NoticeCallback&& callback);
  // True when `param` repeats the pending notice, unanswered yet, or one
  // that waits.
  bool IsOffered(const ClientEventNoticeParam& param) const;
  // Ends the pending state when `request` is still the pending notice, then
  // lets the waiting ones go.
  void EndPending(const RequestHold& request);
  // Sends waiting notices in order until one is taken.
  void SendWaiting();
  void CancelPending();

  // The reply closure of the notice `request`; ends the pending state only
  // while that notice is still the pending one.
  static void OnClientEventNoticeResponse(
      const std::weak_ptr<AdvertisementsService>& weak_service,
      const std::weak_ptr<AdvertisementClientEventNoticeRequest>& request,
      NoticeCallback* callback, int status_code, long biz_code,
      std::string msg);

  // The pending notice; empty when none is pending.
  RequestHold request_;
  // Offered while one was pending, oldest first.
  std::deque<WaitingNotice> waiting_;
};

}  // namespace advertisements

#endif  // ADVERTISEMENTS_INMEETING_MODEL_ADVERTISEMENTS_SERVICE_H_
