/*
 * Supplies no services: every service id, known or not, yields null.
 */
#include "advertisements/module/advertisements_service_provider.h"

namespace advertisements {

AdvertisementsServiceProvider::AdvertisementsServiceProvider() = default;
AdvertisementsServiceProvider::~AdvertisementsServiceProvider() = default;

framework::Service* AdvertisementsServiceProvider::CreateServiceById(int) {
  return nullptr;
}

}  // namespace advertisements
