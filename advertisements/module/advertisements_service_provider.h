// The module offers no services.
#ifndef ADVERTISEMENTS_MODULE_ADVERTISEMENTS_SERVICE_PROVIDER_H_
#define ADVERTISEMENTS_MODULE_ADVERTISEMENTS_SERVICE_PROVIDER_H_

#include "framework/module/module_runtime_base.h"

namespace advertisements {

// Created by the module runtime's CreateServiceProvider.
class AdvertisementsServiceProvider : public framework::ServiceProviderBaseImpl {
 public:
  AdvertisementsServiceProvider();
  ~AdvertisementsServiceProvider() override;

 protected:
  // Returns null for every id, so any lookup of a service in this module finds nothing.
  framework::Service* CreateServiceById(int service_id) override;
};

}  // namespace advertisements

#endif  // ADVERTISEMENTS_MODULE_ADVERTISEMENTS_SERVICE_PROVIDER_H_
