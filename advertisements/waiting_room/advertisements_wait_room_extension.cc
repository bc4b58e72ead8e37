/*
 * Ties the waiting-room extension's visibility to the in-meeting advertisement model. The
 * constructor subscribes to the model's visibility broadcast, keyed by the object's address. Each
 * broadcast then updates the item's status from its show flag, and the destructor unsubscribes
 * with the same key. If the model is missing at construction, nothing is subscribed.
 */
#include "advertisements/waiting_room/advertisements_wait_room_extension.h"

#include <memory>

#include "advertisements/inmeeting_model/inmeeting_advertisements_model.h"
#include "advertisements/module/advertisements_module.h"
#include "advertisements/module/host_helpers.h"
#include "advertisements/waiting_room/wait_room_ad_view_model.h"
#include "base/location.h"
#include "framework/model/model_impl.h"

namespace advertisements {

AdvertisementsWaitRoomExtension::AdvertisementsWaitRoomExtension() {
  framework::ModelImpl* model = GetRuntimeModel(
      GetAdvertisementsModuleRuntime(), kInmeetingAdvertisementsModelId);
  if (!model) return;
  // The address is the subscriber key the destructor unsubscribes with, which ends the callbacks
  // that capture this.
  model->SubscribeWithLocation(
      kNotifyWaitRoomAdVisibility, reinterpret_cast<unsigned long>(this),
      std::make_unique<framework::ModelImpl::EventCallback>(
          [this](const Variant* payload) { OnWaitRoomAdUiDataChanged(payload); }),
      base::Location("", 0));
}

AdvertisementsWaitRoomExtension::~AdvertisementsWaitRoomExtension() {
  UnsubscribeRuntimeModelEvents(GetAdvertisementsModuleRuntime(),
                                kInmeetingAdvertisementsModelId,
                                reinterpret_cast<unsigned long>(this));
}

// Always reports the item hidden; any showing comes later, from broadcasts through
// UpdateItemStatus.
void AdvertisementsWaitRoomExtension::GetItemVisible(Variant* item) {
  if (item) item->Set("visible", false);
}

framework::module::IModuleRuntime*
AdvertisementsWaitRoomExtension::GetModuleRuntime() {
  return GetAdvertisementsModuleRuntime();
}

void AdvertisementsWaitRoomExtension::OnInit(const Variant*) {}

void AdvertisementsWaitRoomExtension::OnUninit() {
  zorvan::ModuleExtension::OnUninit();
}

int AdvertisementsWaitRoomExtension::GetViewModelType() {
  return kWaitRoomAdViewModelType;
}

void AdvertisementsWaitRoomExtension::OnWaitRoomAdUiDataChanged(
    const Variant* payload) {
  // A broadcast with no payload leaves the status as it was.
  if (!payload) return;
  UpdateItemStatus(
      payload->GetBoolean(WaitRoomAdUiDataFields_kBooleanShowAdvertisement));
}

}  // namespace advertisements
