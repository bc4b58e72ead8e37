/*
 * Hands view model creation to Build. Build makes the view model of a known type and stamps the
 * type into it; for any other type it logs and returns null.
 */
#include "advertisements/module/advertisements_view_model_provider_impl.h"

#include "advertisements/module/advertisements_view_model_builder.h"

namespace advertisements {

AdvertisementsViewModelProviderImpl::AdvertisementsViewModelProviderImpl(
    framework::module::IModuleRuntime* runtime)
    : ViewModelProviderBaseImpl(runtime) {}

AdvertisementsViewModelProviderImpl::~AdvertisementsViewModelProviderImpl() =
    default;

std::shared_ptr<framework::StatefulViewModel>
AdvertisementsViewModelProviderImpl::CreateViewModel(int type) {
  return Build(type);
}

}  // namespace advertisements
