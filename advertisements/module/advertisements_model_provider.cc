/*
 * Creates the module's two models by id. Init runs the base initialisation and then looks up the
 * business model, so it exists from the start, while the advertisement model waits for its first
 * lookup. Any other id gets null.
 */
#include "advertisements/module/advertisements_model_provider.h"

#include "advertisements/easter_egg/inmeeting_advertisements_biz_model.h"
#include "advertisements/inmeeting_model/inmeeting_advertisements_model.h"

namespace advertisements {

AdvertisementsModelProvider::AdvertisementsModelProvider(
    framework::module::IModuleRuntime* runtime)
    : ModelProviderBaseImpl(runtime) {}

AdvertisementsModelProvider::~AdvertisementsModelProvider() = default;

void AdvertisementsModelProvider::Init() {
  ModelProviderBaseImpl::Init();
  // Called only for the creation it causes; the returned pointer is not kept.
  ModelOf(kInmeetingAdvertisementsBizModelId);
}

void AdvertisementsModelProvider::UnInit() { ModelProviderBaseImpl::UnInit(); }

framework::ModelImpl* AdvertisementsModelProvider::CreateModelById(int model_id) {
  switch (model_id) {
    case kInmeetingAdvertisementsBizModelId:
      return new InmeetingAdvertisementsBizModel();
    case kInmeetingAdvertisementsModelId:
      return new InmeetingAdvertisementsModel();
    default:
      return nullptr;
  }
}

}  // namespace advertisements
