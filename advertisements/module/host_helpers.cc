/*
 * Thin wrappers over the host. A configuration value is read by calling the host's configuration
 * model with a map of group id and id, and the typed getters fall back to a default unless the
 * stored value has exactly the asked type. A model lookup goes from the runtime to its model
 * provider to the model, stopping with null at the first missing link, and the unsubscribe helpers
 * build on it. The action report logs the analytics event named in a view action's parameters.
 */
#include "advertisements/module/host_helpers.h"

#include "framework/model/model_impl.h"
#include "framework/module/module_runtime.h"
#include "framework/module/module_service.h"
#include "zorvan_common/utils/analytics.h"

namespace advertisements {

using base::variant::Variant;

Variant GetConfigValue(const std::string& group_id, const std::string& id) {
  Variant args;
  args.Set("group_id", group_id);
  args.Set("id", id);
  // Stays a default-constructed variant when the model is missing or the call fills nothing; the
  // typed getters then return their defaults.
  Variant result;
  if (framework::ModelImpl* model =
          framework::module::GetAppModuleModel(kHostControlConfigModelId)) {
    model->Call(kCallGetConfigValue, &args, &result);
  }
  return result;
}

bool GetConfigBool(const std::string& group_id, const std::string& id,
                   bool default_value) {
  const Variant value = GetConfigValue(group_id, id);
  return value.GetType() == Variant::kTypeBoolean ? value.AsBoolean()
                                                  : default_value;
}

std::string GetConfigString(const std::string& group_id, const std::string& id,
                            const std::string& default_value) {
  const Variant value = GetConfigValue(group_id, id);
  return value.GetType() == Variant::kTypeString ? value.AsString()
                                                 : default_value;
}

framework::ModelImpl* GetRuntimeModel(framework::module::IModuleRuntime* runtime,
                                      int model_id) {
  if (!runtime) return nullptr;
  framework::IModelProvider* provider = runtime->GetModelProvider();
  return provider ? provider->ModelOf(model_id) : nullptr;
}

framework::ModelImpl* UnsubscribeRuntimeModelEvents(
    framework::module::IModuleRuntime* runtime, int model_id,
    unsigned long observer) {
  framework::ModelImpl* model = GetRuntimeModel(runtime, model_id);
  // With no model, nothing is unsubscribed and null is returned.
  if (model) model->Unsubscribe(observer);
  return model;
}

framework::ModelImpl* UnsubscribeModelEvents(int model_id,
                                             unsigned long observer) {
  framework::module::IModuleService* service =
      framework::module::GetModuleService();
  return UnsubscribeRuntimeModelEvents(
      service ? service->GetHostModuleRuntime() : nullptr, model_id, observer);
}

void LogActionStatisticsReport(const Variant* params) {
  if (!params || !params->IsMap()) return;
  if (const Variant* report_id = params->Get("statistics_report_id")) {
    zorvan_common::utils::analytics::LogEvent(
        report_id->IsString() ? report_id->AsString()
                              : framework::VariantToString(*report_id));
  }
}

}  // namespace advertisements
