// Stand-in host controls over the server push channel, for tests and the
// demo.
//
// A push is delivered synchronously inside DeliverPush, which stands for the
// UI thread: called on the UI thread it runs every delegate before it
// returns; called from another thread it is posted to the UI thread
// (host/common/ui_thread.h) and runs there on a later turn.
#ifndef HOST_COMMON_PUSH_CONTROL_H_
#define HOST_COMMON_PUSH_CONTROL_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/json/json_value.h"

namespace zorvansdk {
class IXmppCommonPushDelegate;
}  // namespace zorvansdk

namespace host {
namespace push {

// Parses `payload_json` and hands the value (null when the text is not
// JSON) to every delegate registered for `push_type` when the push starts,
// in registration order; a delegate unregistered meanwhile is skipped.
// Returns how many delegates were called (0 when posted).
size_t DeliverPush(int32_t push_type, const std::string& payload_json);
size_t DeliverPushValue(int32_t push_type,
                        const base::json::JsonValue& payload);

// While false, zorvansdk::utils::service::GetServerPushService() answers
// null; registrations are kept and pushes still reach them.
void SetServiceAvailable(bool available);

size_t DelegateCount(int32_t push_type);
bool IsRegistered(int32_t push_type,
                  const zorvansdk::IXmppCommonPushDelegate* delegate);

// No registrations, service available.
void Reset();

}  // namespace push
}  // namespace host

#endif  // HOST_COMMON_PUSH_CONTROL_H_
