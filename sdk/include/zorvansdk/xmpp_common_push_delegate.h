// Receiver of the server pushes of the types it was registered for.
#ifndef ZORVANSDK_XMPP_COMMON_PUSH_DELEGATE_H_
#define ZORVANSDK_XMPP_COMMON_PUSH_DELEGATE_H_

#include <cstdint>

#include "base/json/json_value.h"

namespace zorvansdk {

class IXmppCommonPushDelegate {
 public:
  // Once per push of a registered type, on the UI thread.
  virtual void OnXmppCommonPushResult(int32_t push_type,
                                      const base::json::JsonValue& payload) = 0;

 protected:
  // Never deleted through this interface.
  ~IXmppCommonPushDelegate() = default;
};

}  // namespace zorvansdk

#endif  // ZORVANSDK_XMPP_COMMON_PUSH_DELEGATE_H_
