// Stand-in host controls over what the current meeting is doing, behind the
// in-meeting and breakout-room queries, for tests and the demo. UI thread
// only. A fresh process has all of them off. Whether the client is in a
// meeting at all is the meeting id of common_utils_control.h.
#ifndef HOST_COMMON_MEETING_STATE_CONTROL_H_
#define HOST_COMMON_MEETING_STATE_CONTROL_H_

namespace host {
namespace meeting_state {

struct MeetingState {
  bool whiteboard = false;
  bool together_mode = false;
  bool waiting_room = false;
  bool third_party_app_visible = false;
  bool self_screen_share = false;
  bool breakout_started = false;
};

void Set(const MeetingState& state);
MeetingState Get();
// Counts of each query asked since the last Reset, so that tests can tell
// which checks ran.
struct QueryCounts {
  int whiteboard = 0;
  int together_mode = 0;
  int waiting_room = 0;
  int third_party_app_visible = 0;
  int self_screen_share = 0;
  int breakout_started = 0;
};
QueryCounts Queries();
void Reset();

}  // namespace meeting_state
}  // namespace host

#endif  // HOST_COMMON_MEETING_STATE_CONTROL_H_
