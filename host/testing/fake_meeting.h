// The meeting in one place: joining and leaving set what every part of the
// host answers about the meeting together, then tell the meeting model's
// subscribers, as the client does when the local user joins or leaves.
//
// Joining sets the common-utils meeting id and item
// (zorvan_common::utils::GetMeetingId, GetCurrentMeetingItem) and the
// meeting model's (514) answers: Call 29 {"meeting_id"}, Call 31
// {"meeting_type"}, Call 3 {"meeting_item": item}; then fires 514 event 1
// (join complete) with {"meeting_id"}. Leaving fires 514 event 2 (leave
// complete) while those answers still stand, so the leave handlers still
// see the meeting they leave, then clears all of them.
#ifndef HOST_TESTING_FAKE_MEETING_H_
#define HOST_TESTING_FAKE_MEETING_H_

#include <cstdint>
#include <string>

#include "base/variant/variant.h"

namespace host {
namespace testing {

class FakeHost;

inline constexpr int kMeetingCallItem = 3;
inline constexpr int kMeetingCallId = 29;
inline constexpr int kMeetingCallType = 31;
inline constexpr unsigned kMeetingEventJoinComplete = 1;
inline constexpr unsigned kMeetingEventLeaveComplete = 2;

struct MeetingJoin {
  // Not 0: 0 is the host's "no meeting".
  uint64_t meeting_id = 0;
  std::string meeting_type;
  // The meeting item's other keys (such as "creator_uid", "creator_appid",
  // "begin_time"); "meeting_id" is set from meeting_id.
  base::variant::Variant item = base::variant::Variant::EmptyMap();
};

// Empty on success; otherwise why nothing changed and nothing was fired (in
// a meeting already, meeting id 0, an item that is not a map).
std::string JoinMeeting(FakeHost& host, const MeetingJoin& join);
// Empty on success; outside a meeting nothing is fired and the answer says so.
std::string LeaveMeeting(FakeHost& host);

}  // namespace testing
}  // namespace host

#endif  // HOST_TESTING_FAKE_MEETING_H_
