// The waiting-room advertisement's contribution to the waiting-room
// container; its visibility follows the advertisement model's broadcasts.
#ifndef ADVERTISEMENTS_WAITING_ROOM_ADVERTISEMENTS_WAIT_ROOM_EXTENSION_H_
#define ADVERTISEMENTS_WAITING_ROOM_ADVERTISEMENTS_WAIT_ROOM_EXTENSION_H_

#include "base/variant/variant.h"
#include "framework/extension/extension.h"

namespace advertisements {

class AdvertisementsWaitRoomExtension : public zorvan::ModuleExtension {
 public:
  using Variant = base::variant::Variant;

  AdvertisementsWaitRoomExtension();
  ~AdvertisementsWaitRoomExtension() override;

  void GetItemVisible(Variant* item) override;
  framework::module::IModuleRuntime* GetModuleRuntime() override;
  void OnInit(const Variant* params) override;
  void OnUninit() override;
  int GetViewModelType() override;

  void OnWaitRoomAdUiDataChanged(const Variant* payload);
};

}  // namespace advertisements

#endif  // ADVERTISEMENTS_WAITING_ROOM_ADVERTISEMENTS_WAIT_ROOM_EXTENSION_H_
