// Receiver of configuration values that the host fetches for a client part.
#ifndef ZORVANSDK_CONFIGURE_VALUE_DELEGATE_H_
#define ZORVANSDK_CONFIGURE_VALUE_DELEGATE_H_

#include <cstdint>

namespace zorvansdk {

// Where a configuration value stands when its receiver is told.
enum ConfigureValueState : uint32_t {
  kConfigureValueStateUnknown = 0,
  kConfigureValueStateRequesting = 1,
  // A fresh value from the backend.
  kConfigureValueStateUpdated = 2,
  kConfigureValueStateFailed = 3,
  // The value kept from an earlier session.
  kConfigureValueStateCached = 4,
};

class IConfigureValueDelegate {
 public:
  virtual ~IConfigureValueDelegate() = default;

  // `id` names the value and `configure` holds its text; `version` is the
  // value's version text. Any of the texts may be null.
  virtual void OnConfigureChange(const char* id, const char* configure,
                                 const char* version,
                                 ConfigureValueState& state) = 0;
};

}  // namespace zorvansdk

#endif  // ZORVANSDK_CONFIGURE_VALUE_DELEGATE_H_
