// Which users a member query counts.
#ifndef ZORVANSDK_IN_MEETING_USER_H_
#define ZORVANSDK_IN_MEETING_USER_H_

namespace zorvansdk {

enum InMeetingUserInvisible : int {
  kInMeetingUserAll = 0,
  kInMeetingUserVisible = 1,
  kInMeetingUserInvisibleOnly = 2,
};

}  // namespace zorvansdk

#endif  // ZORVANSDK_IN_MEETING_USER_H_
