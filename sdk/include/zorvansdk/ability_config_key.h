// The key of one ability-configuration subscription.
#ifndef ZORVANSDK_ABILITY_CONFIG_KEY_H_
#define ZORVANSDK_ABILITY_CONFIG_KEY_H_

#include <string>

namespace zorvansdk {

// Identifies one subscription; UnregisterAbilityConfigDelegate matches keys on group_id and id
// only.
struct AbilityConfigKey {
  AbilityConfigKey(const std::string& group_id, const std::string& id,
                   bool flag)
      : group_id(group_id), id(id), flag(flag) {}
  AbilityConfigKey(const AbilityConfigKey& other) = default;
  AbilityConfigKey& operator=(const AbilityConfigKey& other) = default;

  std::string group_id;
  std::string id;
  // This field has no default, so every key gets it from the three-argument constructor or from a
  // copy.
  bool flag;
};

}  // namespace zorvansdk

#endif  // ZORVANSDK_ABILITY_CONFIG_KEY_H_
