// The host's ability-configuration service: listeners for changes of
// configuration values, each under a (group id, id) key.
#ifndef ZORVANSDK_ABILITY_CONFIG_SERVICE_H_
#define ZORVANSDK_ABILITY_CONFIG_SERVICE_H_

#include <string>
#include <vector>

#include "zorvansdk/ability_config_delegate.h"
#include "zorvansdk/ability_config_key.h"

namespace zorvansdk {

// Used on the UI thread, which is where the changes are told as well.
class AbilityConfigService {
 public:
  // Registers `delegate` (not owned) under each of `keys`; a key it holds
  // already changes nothing. The delegate then hears OnAbilityConfigChanged
  // with the key it registered when that value changes.
  virtual void RegisterAbilityConfigDelegate(
      IAbilityConfigDelegate* delegate,
      const std::vector<AbilityConfigKey>& keys) = 0;
  // Removes `delegate` from the one key (group id, id); no change under that
  // key reaches it afterwards, even during a notice already under way.
  virtual void UnregisterAbilityConfigDelegate(
      IAbilityConfigDelegate* delegate, const std::string& group_id,
      const std::string& id) = 0;

 protected:
  virtual ~AbilityConfigService() = default;
};

}  // namespace zorvansdk

#endif  // ZORVANSDK_ABILITY_CONFIG_SERVICE_H_
