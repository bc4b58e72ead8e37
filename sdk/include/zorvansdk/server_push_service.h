// The host's server push channel: pushes reach delegates by push type.
#ifndef ZORVANSDK_SERVER_PUSH_SERVICE_H_
#define ZORVANSDK_SERVER_PUSH_SERVICE_H_

#include <cstdint>

#include "zorvansdk/xmpp_common_push_delegate.h"

namespace zorvansdk {

class IServerPushService {
 public:
  // True when the pair was newly registered; null or a repeated pair gives
  // false and changes nothing. The delegate is not owned.
  virtual bool RegisterXmppCommonPushDelegate(
      int32_t push_type, IXmppCommonPushDelegate* delegate) = 0;
  // True when the pair was registered. Allowed from inside a delivery: the
  // delegate is not called again for that push or any later one.
  virtual bool UnregisterXmppCommonPushDelegate(
      int32_t push_type, IXmppCommonPushDelegate* delegate) = 0;

 protected:
  ~IServerPushService() = default;
};

}  // namespace zorvansdk

#endif  // ZORVANSDK_SERVER_PUSH_SERVICE_H_
