// Configuration switches, model lookups and the action report that every
// feature shares.
#ifndef ADVERTISEMENTS_MODULE_HOST_HELPERS_H_
#define ADVERTISEMENTS_MODULE_HOST_HELPERS_H_

#include <string>

#include "base/variant/variant.h"

namespace framework {
class ModelImpl;
namespace module {
class IModuleRuntime;
}  // namespace module
}  // namespace framework

namespace advertisements {

inline constexpr int kHostControlConfigModelId = 539;
inline constexpr int kCallGetConfigValue = 1;

// The host configuration value of (group id, id); null when the host has
// none or no configuration model.
base::variant::Variant GetConfigValue(const std::string& group_id,
                                      const std::string& id);
// The stored value only when it is of the asked kind itself (a stored 1 or
// "true" is not a boolean); the default otherwise.
bool GetConfigBool(const std::string& group_id, const std::string& id,
                   bool default_value);
std::string GetConfigString(const std::string& group_id, const std::string& id,
                            const std::string& default_value);

// A model of the given runtime, or null when the runtime, its model provider
// or the model is missing.
framework::ModelImpl* GetRuntimeModel(framework::module::IModuleRuntime* runtime,
                                      int model_id);
// Drops every subscription of observer on that model; returns the model.
framework::ModelImpl* UnsubscribeRuntimeModelEvents(
    framework::module::IModuleRuntime* runtime, int model_id,
    unsigned long observer);
// The same for a model of the host.
framework::ModelImpl* UnsubscribeModelEvents(int model_id,
                                             unsigned long observer);

// The analytics event a view's action names in its "statistics_report_id",
// a string or any value as its text; nothing without one.
void LogActionStatisticsReport(const base::variant::Variant* params);

}  // namespace advertisements

#endif  // ADVERTISEMENTS_MODULE_HOST_HELPERS_H_
