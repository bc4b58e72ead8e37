// The view model of the waiting-room advertisement: the cached advertisement
// as UI data for the media view, the mask colour, and the view's actions.
#ifndef ADVERTISEMENTS_WAITING_ROOM_WAIT_ROOM_AD_VIEW_MODEL_H_
#define ADVERTISEMENTS_WAITING_ROOM_WAIT_ROOM_AD_VIEW_MODEL_H_

#include <string>

#include "base/variant/variant.h"
#include "framework/view_model/view_model.h"
#include "zorvan/extension_view_model.h"
#include "zorvansdk/ability_config_delegate.h"

namespace advertisements {

inline constexpr int kWaitRoomAdViewModelType = 0x163bc7f4;

// Properties.
inline constexpr int kPropWaitRoomAdUiData = 0x9abfb;
inline constexpr int kPropWaitRoomAdMaskColor = 0x6d278;
inline constexpr int kPropWaitRoomAdMediaControlData = 0xe260f;

// Actions from the media view.
inline constexpr int kActionAdvertisementShown = 0x36cdd;
inline constexpr int kActionCloseAdvertisement = 0x41536;
inline constexpr int kActionCheckAdvertisementInfo = 0x101d12;

// Localized texts of the module's assets.
inline constexpr int kWaitRoomAdVideoErrorAsset = 0x16612274;
inline constexpr int kWaitRoomAdLogoTextAsset = 0x1da956cb;
inline constexpr int kWaitRoomAdLinkTextAsset = 0x4ed22a1;

class WaitRoomAdViewModel
    : public zorvan::ExtensionViewModelT<framework::StatefulViewModel>,
      public zorvansdk::IAbilityConfigDelegate {
 public:
  WaitRoomAdViewModel();
  ~WaitRoomAdViewModel() override;

  void OnAbilityConfigChanged(const zorvansdk::AbilityConfigKey& key) override;

 private:
  base::variant::Variant ad_info_{};
  std::string mask_color_{};
};

}  // namespace advertisements

#endif  // ADVERTISEMENTS_WAITING_ROOM_WAIT_ROOM_AD_VIEW_MODEL_H_
