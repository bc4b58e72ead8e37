// Values of interactive views: button state, cursor, semantics merging.
#ifndef KLUI_INTERACTION_VALUES_H_
#define KLUI_INTERACTION_VALUES_H_

#include <cstdint>

namespace klui {

enum class ButtonState : int64_t {
  kNormal = 0,
  kHover = 1,
  kPressed = 2,
};

// The codes of the Qt cursor shapes.
enum class CursorShape : int64_t {
  kArrow = 0,
  kUpArrow = 1,
  kCross = 2,
  kWait = 3,
  kIBeam = 4,
  kSizeVer = 5,
  kSizeHor = 6,
  kSizeBDiag = 7,
  kSizeFDiag = 8,
  kSizeAll = 9,
  kBlank = 10,
  kSplitV = 11,
  kSplitH = 12,
  kPointingHand = 13,
  kForbidden = 14,
  kWhatsThis = 15,
  kBusy = 16,
  kOpenHand = 17,
  kClosedHand = 18,
};

// What a semantics property does to one of the same name further out.
enum class SemanticsPropertyMergePolicy : int64_t {
  kReplace = 0,
  kMerge = 1,
};

}  // namespace klui

#endif  // KLUI_INTERACTION_VALUES_H_
