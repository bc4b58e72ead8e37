// The view model of the easter egg's view: turns the business model's
// display events into view properties and the view's actions into typed
// calls.
#ifndef ADVERTISEMENTS_EASTER_EGG_INMEETING_ADVERTISEMENTS_VIEW_MODEL_H_
#define ADVERTISEMENTS_EASTER_EGG_INMEETING_ADVERTISEMENTS_VIEW_MODEL_H_

#include "base/variant/variant.h"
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

class InmeetingAdvertisementsViewModel
    : public zorvan::ExtensionViewModelT<framework::StatefulViewModel> {
 public:
  InmeetingAdvertisementsViewModel();
  ~InmeetingAdvertisementsViewModel() override;
};

}  // namespace advertisements

#endif  // ADVERTISEMENTS_EASTER_EGG_INMEETING_ADVERTISEMENTS_VIEW_MODEL_H_
