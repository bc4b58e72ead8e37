// The stand-in's meeting-state queries, user sets and text conversion.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/common/common_utils_control.h"
#include "host/common/meeting_state_control.h"
#include "host/testing/fake_host.h"
#include "util/convert.h"
#include "zorvan_common/utils/inmeeting_utils.h"
#include "zorvan_common/utils/member_utils.h"
#include "zorvan_common/utils/user_set.h"

namespace {

using base::variant::Variant;
using host::meeting_state::MeetingState;
namespace inmeeting = zorvan_common::utils::inmeeting;

// Builds a member record holding only the field the user set's filter reads.
Variant User(bool local_record_on) {
  Variant user = Variant::EmptyMap();
  user.Set("local_record_on", local_record_on);
  return user;
}

class MeetingStateTest : public ::testing::Test {
 protected:
  // Clears both host states after each test, so flags, query counts and the meeting id do not
  // carry into the next test.
  void TearDown() override {
    host::meeting_state::Reset();
    host::common_utils::Reset();
  }
};

TEST_F(MeetingStateTest, InAMeetingExactlyWhileTheHostHasAMeetingId) {
  EXPECT_FALSE(inmeeting::IsInMeeting(false));
  // An id of zero still counts as being in a meeting: having an id decides, not its value.
  host::common_utils::SetMeetingId(0);
  EXPECT_TRUE(inmeeting::IsInMeeting(false));
  // The argument does not change the answer in the states shown.
  EXPECT_TRUE(inmeeting::IsInMeeting(true));
  host::common_utils::ClearMeetingId();
  EXPECT_FALSE(inmeeting::IsInMeeting(false));
}

TEST_F(MeetingStateTest, EachQueryAnswersItsOwnFlagAndIsCounted) {
  // Table pairing each MeetingState flag, by member pointer, with the query that should report it
  // and the counter that should record the query.
  const struct {
    const char* name;
    bool MeetingState::*flag;
    bool (*query)();
    int host::meeting_state::QueryCounts::*count;
  } cases[] = {
      {"whiteboard", &MeetingState::whiteboard, inmeeting::IsSharingWhiteboard,
       &host::meeting_state::QueryCounts::whiteboard},
      {"together", &MeetingState::together_mode, inmeeting::IsTogetherModeMeeting,
       &host::meeting_state::QueryCounts::together_mode},
      {"waiting room", &MeetingState::waiting_room, inmeeting::IsInWaitingRoom,
       &host::meeting_state::QueryCounts::waiting_room},
      {"web app", &MeetingState::third_party_app_visible,
       inmeeting::IsThirdPartAppVisible,
       &host::meeting_state::QueryCounts::third_party_app_visible},
      {"screen", &MeetingState::self_screen_share, inmeeting::IsScreenSharingBySelf,
       &host::meeting_state::QueryCounts::self_screen_share},
      {"breakout", &MeetingState::breakout_started,
       zorvan_common::utils::breakoutroom::IsBreakoutRoomStarted,
       &host::meeting_state::QueryCounts::breakout_started},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Resetting before each case zeroes the counts and clears the previous case's flag.
    host::meeting_state::Reset();
    MeetingState state;
    state.*c.flag = true;
    host::meeting_state::Set(state);
    EXPECT_TRUE(c.query());
    // Every other query must read false, which catches a query wired to the wrong flag.
    for (const auto& other : cases) {
      if (other.flag != c.flag) {
        EXPECT_FALSE(other.query()) << other.name;
      }
    }
    // Exactly one: the query ran once above and the inner loop skips its own case, so any extra
    // call would show.
    EXPECT_EQ(host::meeting_state::Queries().*c.count, 1);
  }
}

TEST(UserSetTest, CountsTheFilteredUsersLiveWhileStarted) {
  host::testing::FakeHost host;
  // Counts in-meeting users whose local_record_on is true; as checked below, it follows member
  // changes only between Start and Stop.
  zorvan_common::utils::UserIdSet set(
      zorvan_common::utils::UserProvider::InMeetingUsers(),
      [](const Variant& user) { return user.GetBoolean("local_record_on"); });
  EXPECT_EQ(set.Count(), 0u);  // no member model yet
  host.SetMembers({User(true), User(false), User(true)});
  EXPECT_EQ(set.Count(), 0u);  // not started
  set.Start();
  // Two of the three members pass the filter.
  EXPECT_EQ(set.Count(), 2u);
  host.SetMembers({User(false)});
  EXPECT_EQ(set.Count(), 0u);
  host.SetMembers({User(true)});
  set.Stop();
  // After Stop the count reads zero even though a matching member is present.
  EXPECT_EQ(set.Count(), 0u);
}

TEST(UserSetTest, TheProviderReadsEachIndexRecordAndSkipsUnknownOnes) {
  host::testing::FakeHost host;
  host.SetMembers({User(true), User(false)});
  // An index the member model does not know answers nothing.
  host.Model(508).SetCallAnswer(2, Variant(Variant::Array{0, 7, 1}));
  const auto users = zorvan_common::utils::UserProvider::InMeetingUsers()->Users();
  ASSERT_EQ(users.size(), 2u);
  EXPECT_TRUE(users[0].GetBoolean("local_record_on"));
  EXPECT_FALSE(users[1].GetBoolean("local_record_on"));
}

TEST(MemberUtilsTest, NoSourceTypeAsksForAllUsersWithoutArguments) {
  host::testing::FakeHost host;
  host.SetMembers({User(true), User(true)});
  EXPECT_EQ(zorvan_common::utils::member::GetUserCount(), 2);
  EXPECT_EQ(zorvan_common::utils::member::GetUserIndexList().Size(), 2u);
  // Every call logged on model 508 must have been made with no input.
  for (const auto& call : host.Model(508).calls()) {
    EXPECT_FALSE(call.in.has_value()) << call.id;
  }
}

TEST(ConvertTest, ToLowerChangesAsciiLettersOnly) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"PNG", "png"},      {"JpG", "jpg"}, {"", ""},
               {"a-Z_0", "a-z_0"}, {"\xC3\x89t\xC3\xA9", "\xC3\x89t\xC3\xA9"}};
  // The last case is non-ASCII UTF-8, whose bytes must pass unchanged while the ASCII t stays
  // lower.
  for (const auto& c : cases) EXPECT_EQ(util::convert::ToLower(c.in), c.out);
  // A null pointer yields an empty string.
  EXPECT_EQ(util::convert::ToLower(nullptr), "");
}

}  // namespace
