// Stand-in host: the one registry of host models behind every lookup path
// (GetAppModuleModel and the host runtime's model provider).
#ifndef HOST_FRAMEWORK_MODEL_REGISTRY_H_
#define HOST_FRAMEWORK_MODEL_REGISTRY_H_

#include <cstddef>

namespace framework {
class ModelImpl;
}  // namespace framework

namespace host {

// The registry does not own the model; unregister it before destroying it.
void RegisterHostModel(int model_id, framework::ModelImpl* model);
void UnregisterHostModel(int model_id);
framework::ModelImpl* FindHostModel(int model_id);
void ClearHostModels();
// The module is about to be unloaded: drops every subscription to a host
// model, all of them the module's (the host's own code watches events
// through ModelImpl::SetFireObserver). Returns how many.
size_t ForgetHostModelSubscriptions();

}  // namespace host

#endif  // HOST_FRAMEWORK_MODEL_REGISTRY_H_
