#include <algorithm>
#include <atomic>
#include <utility>
#include <vector>

#include "host/common/common_log.h"
#include "host/common/push_control.h"
#include "host/common/ui_thread.h"
#include "host/common/unload_sweep.h"
#include "zorvansdk/server_push_service.h"
#include "zorvansdk/utils/service.h"

namespace host {
namespace push {
namespace {

using zorvansdk::IXmppCommonPushDelegate;

struct Registration {
  int32_t push_type;
  IXmppCommonPushDelegate* delegate;
  unload::Owner owner;
};

class ServerPushService : public zorvansdk::IServerPushService {
 public:
  bool RegisterXmppCommonPushDelegate(
      int32_t push_type, IXmppCommonPushDelegate* delegate) override {
    // A null delegate or a repeated (type, delegate) pair is refused. The same delegate may still
    // register under several types.
    if (!delegate || IsRegistered(push_type, delegate)) return false;
    registrations_.push_back({push_type, delegate, unload::OwnerOfCaller()});
    return true;
  }

  bool UnregisterXmppCommonPushDelegate(
      int32_t push_type, IXmppCommonPushDelegate* delegate) override {
    // Removes the first match only, which is the only match because Register refuses duplicates.
    auto it = std::find_if(registrations_.begin(), registrations_.end(),
                           [&](const Registration& r) {
                             return r.push_type == push_type && r.delegate == delegate;
                           });
    if (it == registrations_.end()) return false;
    registrations_.erase(it);
    return true;
  }

  bool IsRegistered(int32_t push_type,
                    const IXmppCommonPushDelegate* delegate) const {
    return std::any_of(registrations_.begin(), registrations_.end(),
                       [&](const Registration& r) {
                         return r.push_type == push_type &&
                                r.delegate == delegate;
                       });
  }

  size_t Count(int32_t push_type) const {
    return static_cast<size_t>(std::count_if(
        registrations_.begin(), registrations_.end(),
        [&](const Registration& r) { return r.push_type == push_type; }));
  }

  size_t Deliver(int32_t push_type, const base::json::JsonValue& payload) {
    // A delegate may unregister itself or others while being told.
    std::vector<IXmppCommonPushDelegate*> snapshot;
    // The snapshot fixes who may be told when the delivery starts. A delegate registered during
    // the loop waits for the next push.
    for (const Registration& r : registrations_) {
      if (r.push_type == push_type) snapshot.push_back(r.delegate);
    }
    size_t told = 0;
    for (IXmppCommonPushDelegate* delegate : snapshot) {
      // Rechecking skips a delegate that an earlier callback unregistered. For example, with A and
      // B registered, if A unregisters B while being told, only A is called and the result is 1.
      if (!IsRegistered(push_type, delegate)) continue;
      delegate->OnXmppCommonPushResult(push_type, payload);
      ++told;
    }
    return told;
  }

  void Clear() { registrations_.clear(); }
  size_t ForgetModules() { return unload::EraseModuleRecords(registrations_); }
  size_t CountModules() const { return unload::CountModuleRecords(registrations_); }

 private:
  std::vector<Registration> registrations_;
};

ServerPushService& Service() {
  // Never deleted, so it stays reachable for the whole process.
  static auto* service = new ServerPushService();
  return *service;
}

// Gates only GetServerPushService. Registration and delivery on the object already handed out keep
// working.
std::atomic<bool> g_available{true};

[[maybe_unused]] const bool g_swept = unload::JoinSweep(
    {"push listener", "push listeners", 70, [] { return Service().ForgetModules(); },
     [] { return Service().CountModules(); }});

}  // namespace

size_t DeliverPushValue(int32_t push_type,
                        const base::json::JsonValue& payload) {
  if (!host::ui_thread::OnUiThread()) {
    // The payload is copied into the task. The call returns 0 because no delegate has been told
    // yet.
    host::ui_thread::PostTask(
        [push_type, payload] { Service().Deliver(push_type, payload); });
    return 0;
  }
  return Service().Deliver(push_type, payload);
}

size_t DeliverPush(int32_t push_type, const std::string& payload_json) {
  base::json::JsonValue payload;
  // A nonzero result is a parse failure. That case is logged, and the push is still delivered.
  if (payload.ParseFromJson(payload_json) != 0) {
    ZV_HOST_LOG(3, "push payload is not JSON, type " +
                       std::to_string(push_type));
  }
  return DeliverPushValue(push_type, payload);
}

void SetServiceAvailable(bool available) { g_available = available; }

size_t DelegateCount(int32_t push_type) { return Service().Count(push_type); }

bool IsRegistered(int32_t push_type,
                  const zorvansdk::IXmppCommonPushDelegate* delegate) {
  return Service().IsRegistered(push_type, delegate);
}

void Reset() {
  Service().Clear();
  // Also turns the service back on.
  g_available = true;
}

}  // namespace push
}  // namespace host

namespace zorvansdk {
namespace utils {
namespace service {

IServerPushService* GetServerPushService() {
  // While unavailable, callers get null, but the registrations and pushes are untouched.
  if (!host::push::g_available) return nullptr;
  return &host::push::Service();
}

}  // namespace service
}  // namespace utils
}  // namespace zorvansdk
