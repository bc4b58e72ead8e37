// The view model of the easter egg's view: turns the business model's
// display events into view properties, contribution visibility, a web page
// or an alert, and the view's actions into typed calls. It keeps no state of
// its own.
#ifndef ADVERTISEMENTS_EASTER_EGG_INMEETING_ADVERTISEMENTS_VIEW_MODEL_H_
#define ADVERTISEMENTS_EASTER_EGG_INMEETING_ADVERTISEMENTS_VIEW_MODEL_H_

#include <cstdint>
#include <memory>
#include <optional>

#include "advertisements/easter_egg/typed_biz_model_inmeeting_advertisements.h"
#include "base/variant/variant.h"
#include "framework/extension/extension.h"
#include "framework/view_model/view_model.h"
#include "zorvan/extension_view_model.h"

namespace advertisements {

inline constexpr int kInmeetingAdvertisementsViewModelType = 0x22aa417a;

// Properties.
inline constexpr int kPropEasterEggToastInfo = 0x8b5c7;
inline constexpr int kPropEasterEggPendantInfo = 0x43d1f;
inline constexpr int kPropHideEasterEgg = 0x3b43f;
inline constexpr int kPropOpenMiniProgramInfo = 0x226ee;

// Actions.
inline constexpr int kActionOpenAdvertisements = 0x5d373;
inline constexpr int kActionClickClose = 0x65488;
inline constexpr int kActionAnimationDidEnd = 0x69019;
inline constexpr int kActionAlertViewDidShow = 0xa4a50;

// Where a click landed ("type" of kActionOpenAdvertisements).
enum AdvClickHotspot : uint32_t {
  kAdvClickHotspotLinkText = 1,
  kAdvClickHotspotToastImage = 2,
  kAdvClickHotspotPendantImage = 3,
};

// Which face an action is about ("type" of the close and animation actions).
enum AdvertisementsUIType : uint32_t {
  kAdvertisementsUITypeToast = 1,
  kAdvertisementsUITypePendant = 2,
};

// The typed UI-data keys of two actions; the egg's view sends "type" only.
inline constexpr char InmeetingAdOpenAdvertisementsFields_kIntegerAdvClickHotpotParamType[] =
    "InmeetingAdOpenAdvertisementsFields_kIntegerAdvClickHotpotParamType";
inline constexpr char InmeetingAdAnimationDidEndFields_kIntegerAdvertisementsUITypeParamType[] =
    "InmeetingAdAnimationDidEndFields_kIntegerAdvertisementsUITypeParamType";

// Localized texts of the external-app alert.
inline constexpr int kOpenThirdAppAlertContentAsset = 0x7d23cfa9;
inline constexpr int kOpenThirdAppAlertAppNameAsset = 0x340dd85e;
inline constexpr int kOpenThirdAppAlertPositiveAsset = 0x57e2f387;
// Above the largest int: the host takes asset ids as int.
inline constexpr int kOpenThirdAppAlertNegativeAsset =
    static_cast<int>(0xafa9ae26u);

class InmeetingAdvertisementsViewModel
    : public zorvan::ExtensionViewModelT<framework::StatefulViewModel> {
 public:
  using Variant = base::variant::Variant;
  using OpenAdvertisementsParams =
      TypedBizModel::InmeetingAdvertisements::OpenAdvertisementsParams;
  using AdvertisementsUITypeParams =
      TypedBizModel::InmeetingAdvertisements::AdvertisementsUITypeParams;

  InmeetingAdvertisementsViewModel();
  ~InmeetingAdvertisementsViewModel() override;

  void OnViewAttached(const Variant* params) override;
  void OnViewDetached() override;
  void HandleAction(int action, const Variant* params) override;

 private:
  // The business model's display events.
  void OnEventNotifyShowEasterEggToast(const Variant* payload);
  void OnEventNotifyShowPendant(const Variant* payload);
  void OnEventNotifyHideEasterEgg(const Variant* payload);
  void OnEventNotifyOpenMiniProgram(const Variant* payload);
  void OnEventNotifyOpenWebPage(const Variant* payload);
  void OnEventNotifyShowOpenThirdAppAlert(const Variant* payload);
  void OpenThirdAppAlertCallback(int64_t alert_id, int button, Variant* data);

  // The view's actions.
  void HandleOpenAdvertisements(const Variant* params);
  void HandleClickClose(const Variant* params);
  void HandleAnimationDidEnd(const Variant* params);
  void HandleAlertViewDidShow(const Variant* params);

  // The typed client of the business model: nothing without the module's
  // runtime, the model, or a call it refused.
  std::optional<Variant> CallBizModel(int call_id, const Variant* params);
  std::optional<Variant> CallOpenAdvertisements(
      const OpenAdvertisementsParams& params);
  std::optional<Variant> CallClickCloseEasterEgg(
      const AdvertisementsUITypeParams& params);
  std::optional<Variant> CallEasterEggAnimationDidEnd(
      const AdvertisementsUITypeParams& params);
  std::optional<Variant> CallAlertViewDidShow(const Variant* params);
  std::optional<Variant> CallConfirmOpenThirdApp();

  // Empty when the extension is gone or of another kind.
  std::weak_ptr<framework::extension::ExtensionImpl> GetExtensionImpl() const;
  void UpdateItemStatus(bool visible);

  unsigned long Observer() const {
    return reinterpret_cast<unsigned long>(this);
  }
};

}  // namespace advertisements

#endif  // ADVERTISEMENTS_EASTER_EGG_INMEETING_ADVERTISEMENTS_VIEW_MODEL_H_
