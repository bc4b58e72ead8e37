// Why an announced in-meeting advertisement is not shown, as the analytics
// backend reads it.
#ifndef ADVERTISEMENTS_INMEETING_MODEL_NO_EASTER_EGG_SHOW_REASON_H_
#define ADVERTISEMENTS_INMEETING_MODEL_NO_EASTER_EGG_SHOW_REASON_H_

#include <string>

namespace advertisements {

// The codes are fixed numbers of the analytics backend.
using NoEasterEggShowReason = int;

inline constexpr NoEasterEggShowReason kNoShowDiscardedOtherScene = 1;
inline constexpr NoEasterEggShowReason kNoShowLeftWithTimer = 2;
inline constexpr NoEasterEggShowReason kNoShowMaterialFailed = 3;
inline constexpr NoEasterEggShowReason kNoShowMainSwitchOff = 4;
inline constexpr NoEasterEggShowReason kNoShowReviewSwitch = 5;
inline constexpr NoEasterEggShowReason kNoShowHostDisallows = 6;
inline constexpr NoEasterEggShowReason kNoShowSettingSwitchOn = 7;
inline constexpr NoEasterEggShowReason kNoShowToastExposureOff = 8;
inline constexpr NoEasterEggShowReason kNoShowAppBoxInfoMissing = 9;
inline constexpr NoEasterEggShowReason kNoShowWithdrawn = 10;
inline constexpr NoEasterEggShowReason kNoShowDiscardedScene2 = 11;
inline constexpr NoEasterEggShowReason kNoShowDiscardedScene3 = 12;
inline constexpr NoEasterEggShowReason kNoShowDiscardedScene4 = 13;
inline constexpr NoEasterEggShowReason kNoShowDiscardedScene5 = 14;

inline constexpr char kNoShowEvent[] = "e#meeting_easteregg_ad_noshow";

// One analytics event per call, even for a reason already reported.
void ReportNoEasterEggShowReason(int reason, const std::string& task_id);

}  // namespace advertisements

#endif  // ADVERTISEMENTS_INMEETING_MODEL_NO_EASTER_EGG_SHOW_REASON_H_
