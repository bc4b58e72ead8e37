/*
 * Walks from the module service to the host's module runtime and then to its model provider,
 * stopping with null at the first missing link; HostModel then asks that provider for a model by
 * id.
 */
#include "advertisements/home_banner/banner_host_models.h"

#include "framework/model/model_impl.h"
#include "framework/module/module_runtime.h"
#include "framework/module/module_service.h"

namespace advertisements {

framework::IModelProvider* HostModelProvider() {
  framework::module::IModuleService* service =
      framework::module::GetModuleService();
  framework::module::IModuleRuntime* runtime =
      service ? service->GetHostModuleRuntime() : nullptr;
  return runtime ? runtime->GetModelProvider() : nullptr;
}

framework::ModelImpl* HostModel(int model_id) {
  framework::IModelProvider* provider = HostModelProvider();
  return provider ? provider->ModelOf(model_id) : nullptr;
}

}  // namespace advertisements
