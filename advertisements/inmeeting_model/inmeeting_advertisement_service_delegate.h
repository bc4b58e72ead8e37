// The receiver of the advertisement query service's replies.
#ifndef ADVERTISEMENTS_INMEETING_MODEL_INMEETING_ADVERTISEMENT_SERVICE_DELEGATE_H_
#define ADVERTISEMENTS_INMEETING_MODEL_INMEETING_ADVERTISEMENT_SERVICE_DELEGATE_H_

#include <string>

#include "base/json/json_value.h"

namespace advertisements {

// Not owned by the service, and never deleted through this interface.
class IInMeetingAdvertisementServiceDelegate {
 public:
  // The reply to a material query of one advertisement. `success`: the
  // reply's business code is 0, whatever its transport status; `data`: a
  // JSON string value holding the reply's data text, for the receiver to
  // parse.
  virtual void OnResponseQueryAdvertisementConfigComplete(
      const std::string& task_id, bool success, const std::string& msg,
      const base::json::JsonValue* data) = 0;
  // The reply to a query by business id; `data` is the reply's data text.
  virtual void OnResponseQueryAdByBizIdComplete(bool is_succeed,
                                                const std::string& msg,
                                                const std::string& data) {
    (void)is_succeed;
    (void)msg;
    (void)data;
  }

 protected:
  ~IInMeetingAdvertisementServiceDelegate() = default;
};

}  // namespace advertisements

#endif  // ADVERTISEMENTS_INMEETING_MODEL_INMEETING_ADVERTISEMENT_SERVICE_DELEGATE_H_
