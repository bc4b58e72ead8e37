/*
 * Keeps one process-wide meeting state and a count of each query behind the zorvan_common
 * in-meeting and breakout-room queries. Each flag query goes through Ask, which counts the query
 * and then answers its flag. Set, Get, Queries and Reset are the host's controls over that state.
 * IsInMeeting does not read the state; it answers whether the host has a meeting id.
 */
#include <cstdint>

#include "host/common/meeting_state_control.h"
#include "zorvan_common/utils/inmeeting_utils.h"
#include "zorvan_common/utils/meeting_utils.h"

namespace host {
namespace meeting_state {
namespace {

struct State {
  MeetingState state;
  QueryCounts queries;
};

State& GetState() {
  // Never deleted, so the state stays usable for the whole process, exit included.
  static State* state = new State();
  return *state;
}

// The two member pointers pick a flag and its counter. For example,
// Ask(&MeetingState::waiting_room, &QueryCounts::waiting_room) adds 1 to queries.waiting_room and
// returns state.waiting_room. The count rises whether the answer is true or false.
bool Ask(bool MeetingState::*flag, int QueryCounts::*count) {
  ++(GetState().queries.*count);
  return GetState().state.*flag;
}

}  // namespace

void Set(const MeetingState& state) { GetState().state = state; }

MeetingState Get() { return GetState().state; }

QueryCounts Queries() { return GetState().queries; }

// Clears the flags and the counters together.
void Reset() { GetState() = State(); }

}  // namespace meeting_state
}  // namespace host

namespace zorvan_common {
namespace utils {
namespace inmeeting {

using host::meeting_state::Ask;
using host::meeting_state::MeetingState;
using host::meeting_state::QueryCounts;

// One meeting state for every query: in a meeting exactly while the host
// has a current meeting id.
bool IsInMeeting(bool /*strict*/) {
  // The id itself is discarded: only the success of GetMeetingId decides the answer, and `strict`
  // changes nothing.
  uint64_t id = 0;
  return GetMeetingId(id);
}

bool IsSharingWhiteboard() {
  return Ask(&MeetingState::whiteboard, &QueryCounts::whiteboard);
}

bool IsTogetherModeMeeting() {
  return Ask(&MeetingState::together_mode, &QueryCounts::together_mode);
}

bool IsInWaitingRoom() {
  return Ask(&MeetingState::waiting_room, &QueryCounts::waiting_room);
}

bool IsThirdPartAppVisible() {
  return Ask(&MeetingState::third_party_app_visible,
             &QueryCounts::third_party_app_visible);
}

bool IsScreenSharingBySelf() {
  return Ask(&MeetingState::self_screen_share, &QueryCounts::self_screen_share);
}

}  // namespace inmeeting

namespace breakoutroom {

bool IsBreakoutRoomStarted() {
  return host::meeting_state::Ask(
      &host::meeting_state::MeetingState::breakout_started,
      &host::meeting_state::QueryCounts::breakout_started);
}

}  // namespace breakoutroom
}  // namespace utils
}  // namespace zorvan_common
