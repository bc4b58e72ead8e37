// The view model of the waiting-room advertisement: the cached advertisement
// as UI data for the media view, the mask colour, and the view's actions.
#ifndef ADVERTISEMENTS_WAITING_ROOM_WAIT_ROOM_AD_VIEW_MODEL_H_
#define ADVERTISEMENTS_WAITING_ROOM_WAIT_ROOM_AD_VIEW_MODEL_H_

#include <string>

#include "base/variant/variant.h"
#include "framework/view_model/view_model.h"
#include "zorvan/extension_view_model.h"
#include "zorvan_common/utils/business_report_params.h"
#include "zorvansdk/ability_config_delegate.h"

namespace framework {
class ModelImpl;
}  // namespace framework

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

// Keys of the UI data map, of the visibility broadcast and of the media
// control map.
inline constexpr char WaitRoomAdUiDataFields_kStringVideoErrorText[] =
    "WaitRoomAdUiDataFields_kStringVideoErrorText";
inline constexpr char WaitRoomAdUiDataFields_kBooleanShowAdvertisement[] =
    "WaitRoomAdUiDataFields_kBooleanShowAdvertisement";
inline constexpr char WaitRoomAdUiDataFields_kBooleanIsShowCornerMark[] =
    "WaitRoomAdUiDataFields_kBooleanIsShowCornerMark";
inline constexpr char WaitRoomAdUiDataFields_kStringLogoColor[] =
    "WaitRoomAdUiDataFields_kStringLogoColor";
inline constexpr char WaitRoomAdUiDataFields_kStringLogoText[] =
    "WaitRoomAdUiDataFields_kStringLogoText";
inline constexpr char WaitRoomAdUiDataFields_kStringRedirectHref[] =
    "WaitRoomAdUiDataFields_kStringRedirectHref";
inline constexpr char WaitRoomAdUiDataFields_kStringAppOriginalId[] =
    "WaitRoomAdUiDataFields_kStringAppOriginalId";
inline constexpr char WaitRoomAdUiDataFields_kStringAppOriginalUrl[] =
    "WaitRoomAdUiDataFields_kStringAppOriginalUrl";
inline constexpr char WaitRoomAdUiDataFields_kStringRedirectType[] =
    "WaitRoomAdUiDataFields_kStringRedirectType";
inline constexpr char WaitRoomAdUiDataFields_kStringAdType[] =
    "WaitRoomAdUiDataFields_kStringAdType";
inline constexpr char WaitRoomAdUiDataFields_kStringLinkText[] =
    "WaitRoomAdUiDataFields_kStringLinkText";
inline constexpr char WaitRoomAdUiDataFields_kStringLinkColor[] =
    "WaitRoomAdUiDataFields_kStringLinkColor";
inline constexpr char WaitRoomAdUiDataFields_kStringPicMaterial[] =
    "WaitRoomAdUiDataFields_kStringPicMaterial";
inline constexpr char WaitRoomAdUiDataFields_kStringVideoMaterial[] =
    "WaitRoomAdUiDataFields_kStringVideoMaterial";
inline constexpr char WaitRoomAdMediaControlDataFields_kBooleanIsReset[] =
    "WaitRoomAdMediaControlDataFields_kBooleanIsReset";

class WaitRoomAdViewModel
    : public zorvan::ExtensionViewModelT<framework::StatefulViewModel>,
      public zorvansdk::IAbilityConfigDelegate {
 public:
  using Variant = base::variant::Variant;

  WaitRoomAdViewModel();
  // Undoes what an attach left registered when no detach came, so that no
  // model or service keeps calling into a gone view model.
  ~WaitRoomAdViewModel() override;

  void OnViewAttached(const Variant* params) override;
  void OnViewDetached() override;
  void HandleAction(int action, const Variant* params) override;

  void OnAbilityConfigChanged(const zorvansdk::AbilityConfigKey& key) override;

 private:
  void DoUpDateUi();
  void UpdateMaskColor();
  void OnEventQueryWaitRoomAdInfoComplete(const Variant* payload);
  void OnEventJoinComplete(const Variant* payload);
  void OnEventThemeChanged(const Variant* payload);
  void HandleAdvertisementShown(const Variant* params);
  void HandleCloseAdvertisement(const Variant* params);
  void HandleCheckAdvertisementInfo(const Variant* params);
  void ReportWaitRoomAdEvent(int event_type);
  void FillReportCommonParams(
      zorvan_common::utils::business_report::CommonParams& params);

  // The advertisement model's call; skipped (false) without the module's
  // runtime or the model.
  bool CallAdvertisementModel(int call_id, const Variant* args,
                              Variant* result);
  void NotifyVisibility(const Variant& visibility);
  unsigned long Observer() const;

  Variant ad_info_{};
  std::string mask_color_{};
  // Set by an attach until a detach (or the destructor) undoes it.
  bool subscribed_ = false;
  // The last update showed the advertisement; a hidden one after it also
  // takes the contribution down.
  bool last_update_shown_ = false;
};

}  // namespace advertisements

#endif  // ADVERTISEMENTS_WAITING_ROOM_WAIT_ROOM_AD_VIEW_MODEL_H_
