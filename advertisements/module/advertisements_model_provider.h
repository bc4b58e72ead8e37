// The module's models by id.
#ifndef ADVERTISEMENTS_MODULE_ADVERTISEMENTS_MODEL_PROVIDER_H_
#define ADVERTISEMENTS_MODULE_ADVERTISEMENTS_MODEL_PROVIDER_H_

#include "framework/module/module_runtime_base.h"

namespace advertisements {

class AdvertisementsModelProvider : public framework::ModelProviderBaseImpl {
 public:
  explicit AdvertisementsModelProvider(framework::module::IModuleRuntime* runtime);
  ~AdvertisementsModelProvider() override;

  // The business model is made at once; the advertisement model at its
  // first lookup.
  void Init() override;
  void UnInit() override;

 protected:
  framework::ModelImpl* CreateModelById(int model_id) override;
};

}  // namespace advertisements

#endif  // ADVERTISEMENTS_MODULE_ADVERTISEMENTS_MODEL_PROVIDER_H_
