// Queries of what the meeting the client is in is doing right now.
#ifndef ZORVAN_COMMON_UTILS_INMEETING_UTILS_H_
#define ZORVAN_COMMON_UTILS_INMEETING_UTILS_H_

namespace zorvan_common {
namespace utils {
namespace inmeeting {

// The argument is the host's own refinement; callers here pass false.
bool IsInMeeting(bool strict);
bool IsSharingWhiteboard();
bool IsTogetherModeMeeting();
bool IsInWaitingRoom();
// An in-meeting web app of another provider is on screen.
bool IsThirdPartAppVisible();
// This participant shares the screen.
bool IsScreenSharingBySelf();

}  // namespace inmeeting

namespace breakoutroom {

bool IsBreakoutRoomStarted();

}  // namespace breakoutroom
}  // namespace utils
}  // namespace zorvan_common

#endif  // ZORVAN_COMMON_UTILS_INMEETING_UTILS_H_
