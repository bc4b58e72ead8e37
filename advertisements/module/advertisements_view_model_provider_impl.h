// The module's view models by type.
#ifndef ADVERTISEMENTS_MODULE_ADVERTISEMENTS_VIEW_MODEL_PROVIDER_IMPL_H_
#define ADVERTISEMENTS_MODULE_ADVERTISEMENTS_VIEW_MODEL_PROVIDER_IMPL_H_

#include "framework/module/module_runtime_base.h"

namespace advertisements {

// Created by the module runtime with the runtime itself, which it passes on to its base.
class AdvertisementsViewModelProviderImpl
    : public framework::ViewModelProviderBaseImpl {
 public:
  explicit AdvertisementsViewModelProviderImpl(
      framework::module::IModuleRuntime* runtime);
  ~AdvertisementsViewModelProviderImpl() override;

 protected:
  // Returns a new shared view model on each call, or null for an unknown type.
  std::shared_ptr<framework::StatefulViewModel> CreateViewModel(int type) override;
};

}  // namespace advertisements

#endif  // ADVERTISEMENTS_MODULE_ADVERTISEMENTS_VIEW_MODEL_PROVIDER_IMPL_H_
