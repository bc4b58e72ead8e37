// Listener of the host's ability-configuration service.
#ifndef ZORVANSDK_ABILITY_CONFIG_DELEGATE_H_
#define ZORVANSDK_ABILITY_CONFIG_DELEGATE_H_

#include "zorvansdk/ability_config_key.h"

namespace zorvansdk {

class IAbilityConfigDelegate {
 public:
  // A value under a key the listener registered for changed; the new value
  // is read from the configuration, not from the notice.
  virtual void OnAbilityConfigChanged(const AbilityConfigKey& key) = 0;

 protected:
  // Never deleted through this interface.
  ~IAbilityConfigDelegate() = default;
};

}  // namespace zorvansdk

#endif  // ZORVANSDK_ABILITY_CONFIG_DELEGATE_H_
