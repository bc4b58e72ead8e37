// Stand-in host controls over the ability-configuration service
// (zorvansdk/ability_config_service.h), for tests, the trace layer and the
// demo. UI thread only.
//
// The service holds who listens under which (group id, id) key; the values
// themselves are the configuration model's (539), which the host sets
// separately. A change is told only when the host says so (Notify), so that
// a test or a scenario can set the new value first.
#ifndef HOST_COMMON_ABILITY_CONFIG_CONTROL_H_
#define HOST_COMMON_ABILITY_CONFIG_CONTROL_H_

#include <cstddef>
#include <functional>
#include <string>

namespace zorvansdk {
class IAbilityConfigDelegate;
}  // namespace zorvansdk

namespace host {
namespace ability_config {

struct AbilityConfigEvent {
  enum class Kind {
    // A delegate was registered under a key it did not hold.
    kRegistered,
    // A delegate was removed from a key it held.
    kRemoved,
    // Just before one delegate is told of a change.
    kNotified,
  };
  Kind kind = Kind::kRegistered;
  std::string group_id;
  std::string id;
  // The flag the delegate registered the key with.
  bool flag = false;
  const zorvansdk::IAbilityConfigDelegate* delegate = nullptr;
};

// "registered", "removed", "notified".
const char* AbilityConfigEventName(AbilityConfigEvent::Kind kind);

// Tells every delegate registered under (group id, id) that its value
// changed, each with the key as it registered it; a delegate removed while
// others are told is skipped. Returns how many were told.
size_t Notify(const std::string& group_id, const std::string& id);

// Registrations under one key, and in all.
size_t DelegateCount(const std::string& group_id, const std::string& id);
size_t TotalDelegateCount();
bool IsRegistered(const std::string& group_id, const std::string& id,
                  const zorvansdk::IAbilityConfigDelegate* delegate);

// Observers see every registration, removal and notice as it happens;
// several may watch. Returns the id that removes it (0: an empty callback).
int AddObserver(std::function<void(const AbilityConfigEvent&)> observer);
void RemoveObserver(int observer_id);

// While false, zorvansdk::utils::service::GetAbilityConfigService()
// answers null; registrations are kept.
void SetServiceAvailable(bool available);

// No registrations; service available. Observers stay.
void Reset();

}  // namespace ability_config
}  // namespace host

#endif  // HOST_COMMON_ABILITY_CONFIG_CONTROL_H_
