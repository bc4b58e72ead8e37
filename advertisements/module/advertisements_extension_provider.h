// The module's three extensions by id.
#ifndef ADVERTISEMENTS_MODULE_ADVERTISEMENTS_EXTENSION_PROVIDER_H_
#define ADVERTISEMENTS_MODULE_ADVERTISEMENTS_EXTENSION_PROVIDER_H_

#include "framework/extension/extension.h"

namespace advertisements {

// Created by the module runtime's CreateExtensionProvider.
class AdvertisementsExtensionProvider
    : public framework::extension::ExtensionProviderBase {
 public:
  AdvertisementsExtensionProvider();
  ~AdvertisementsExtensionProvider() override;

 protected:
  // Returns a new shared extension on each call with a known extension id, never a cached one, and
  // logs any other id and returns null for it.
  std::shared_ptr<framework::IExtensionInterface> InnerBuild(
      const framework::ExtensionBuilderParam& param) override;
};

}  // namespace advertisements

#endif  // ADVERTISEMENTS_MODULE_ADVERTISEMENTS_EXTENSION_PROVIDER_H_
