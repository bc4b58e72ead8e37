/*
 * Joins and leaves the fake meeting. Each one sets or clears the common-utils meeting id and item
 * together with the meeting model's call answers, then fires the matching event. Every check comes
 * before any change, so a refused join or leave changes nothing.
 */
#include "host/testing/fake_meeting.h"

#include "host/common/common_utils_control.h"
#include "host/testing/fake_host.h"
#include "zorvan_common/utils/meeting_utils.h"

namespace host {
namespace testing {

using base::variant::Variant;

std::string JoinMeeting(FakeHost& host, const MeetingJoin& join) {
  uint64_t current = 0;
  if (zorvan_common::utils::GetMeetingId(current)) {
    return "already in meeting " + std::to_string(current) +
           "; leave it before joining another";
  }
  if (join.meeting_id == 0) return "a meeting id must not be 0";
  if (!join.item.IsMap()) return "the meeting item must be a map";

  // Working on a copy means meeting_id overrides any "meeting_id" already in join.item.
  Variant item = join.item;
  item.Set("meeting_id", join.meeting_id);
  common_utils::SetMeetingId(join.meeting_id);
  common_utils::SetCurrentMeetingItem(item);

  FakeModel& meeting = host.Model(kMeetingModelId);
  Variant id = Variant::EmptyMap();
  id.Set("meeting_id", join.meeting_id);
  Variant type = Variant::EmptyMap();
  type.Set("meeting_type", join.meeting_type);
  Variant item_answer = Variant::EmptyMap();
  item_answer.Set("meeting_item", item);
  meeting.SetCallAnswer(kMeetingCallId, id);
  meeting.SetCallAnswer(kMeetingCallType, type);
  meeting.SetCallAnswer(kMeetingCallItem, item_answer);
  // Fired only after every answer is set, so join handlers can query the meeting model and common
  // utils right away.
  meeting.Fire(kMeetingEventJoinComplete, id);
  return std::string();
}

std::string LeaveMeeting(FakeHost& host) {
  uint64_t current = 0;
  if (!zorvan_common::utils::GetMeetingId(current)) return "not in a meeting";

  FakeModel& meeting = host.Model(kMeetingModelId);
  Variant id = Variant::EmptyMap();
  id.Set("meeting_id", current);
  // Fired before anything is cleared.
  meeting.Fire(kMeetingEventLeaveComplete, id);

  meeting.ClearCallAnswer(kMeetingCallId);
  meeting.ClearCallAnswer(kMeetingCallType);
  meeting.ClearCallAnswer(kMeetingCallItem);
  common_utils::ClearMeetingId();
  common_utils::ClearCurrentMeetingItem();
  return std::string();
}

}  // namespace testing
}  // namespace host
