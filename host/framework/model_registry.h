// Stand-in host: the one registry of host models behind every lookup path
// (GetAppModuleModel and the host runtime's model provider).
#ifndef HOST_FRAMEWORK_MODEL_REGISTRY_H_
#define HOST_FRAMEWORK_MODEL_REGISTRY_H_

namespace framework {
class ModelImpl;
}  // namespace framework

namespace host {

// The registry does not own the model; unregister it before destroying it.
void RegisterHostModel(int model_id, framework::ModelImpl* model);
void UnregisterHostModel(int model_id);
framework::ModelImpl* FindHostModel(int model_id);
void ClearHostModels();

}  // namespace host

#endif  // HOST_FRAMEWORK_MODEL_REGISTRY_H_
