// The easter egg's conflict checks before the delay is armed, the
// local-recording monitor, the retry latch and the alert notification, and
// the message channel's trigger-scene stages.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/module/module_test_support.h"

namespace advertisements {
namespace {

using base::variant::Variant;
using host::meeting_state::MeetingState;
using testing::EasterEggTest;
using testing::kCloudRecordModel;
using testing::kDriveModeModel;
using testing::kMsgChannelModel;
using testing::kScreenShareModel;
using testing::kTranscriptionModel;
using testing::kWebAppLauncherModel;
using NoShow = std::pair<std::string, std::string>;

// Builds a one-key map variant, used for the models' answers and for member entries.
Variant Map(const std::string& key, Variant value) {
  Variant map = Variant::EmptyMap();
  map.Set(key, std::move(value));
  return map;
}

// A member entry as the host's member list gives it; only the local-recording flag is set.
Variant Member(bool local_record_on) {
  Variant member = Variant::EmptyMap();
  member.Set("local_record_on", local_record_on);
  return member;
}

class ConflictCheckTest : public EasterEggTest {
 public:
  // A visible web app whose open id the launcher model reports.
  void ShowWebApp(const std::string& open_app_id, bool call_six_succeeds = true) {
    // Reads the current state and changes only the visibility, so that flags a case set earlier
    // survive; call 25 answers with the web app's extension id and call 6 with its open id, and
    // passing false makes call 6 report failure while still carrying the answer.
    MeetingState state = host::meeting_state::Get();
    state.third_party_app_visible = true;
    host::meeting_state::Set(state);
    Model(kWebAppLauncherModel)
        .SetCallAnswer(25, Map("extension_id", "extension:web_app.x@tab"));
    Model(kWebAppLauncherModel)
        .SetCallAnswer(6, Map("open_app_id", open_app_id), call_six_succeeds);
  }

  // ClearRecords runs before each announce, so exactly one "try fail" line means one attempt, and
  // it was not armed.
  bool Held() { return armed_.empty() && BizLogCount("try fail") == 1; }
};

TEST_F(ConflictCheckTest, EachHostScenarioHoldsTheEggBack) {
  const struct {
    const char* name;
    std::function<void(ConflictCheckTest&)> set;
  } cases[] = {
      {"alert", [](ConflictCheckTest& t) { t.SetAlertShowing(true); }},
      {"other web app", [](ConflictCheckTest& t) { t.ShowWebApp("app9"); }},
      {"own screen share",
       [](ConflictCheckTest&) {
         MeetingState s;
         s.self_screen_share = true;
         host::meeting_state::Set(s);
       }},
      {"whiteboard",
       [](ConflictCheckTest&) {
         MeetingState s;
         s.whiteboard = true;
         host::meeting_state::Set(s);
       }},
      {"together mode",
       [](ConflictCheckTest&) {
         MeetingState s;
         s.together_mode = true;
         host::meeting_state::Set(s);
       }},
      {"waiting room",
       [](ConflictCheckTest&) {
         MeetingState s;
         s.waiting_room = true;
         host::meeting_state::Set(s);
       }},
      {"breakout room",
       [](ConflictCheckTest&) {
         MeetingState s;
         s.breakout_started = true;
         host::meeting_state::Set(s);
       }},
      {"transcription",
       [](ConflictCheckTest& t) {
         t.Model(kTranscriptionModel)
             .SetCallAnswer(1, Map("is_transcription_open", true));
       }},
      {"screen share model",
       [](ConflictCheckTest& t) {
         // The answer counts even when the call says it failed.
         t.Model(kScreenShareModel).SetCallHandler(103, [](const Variant*, Variant* out) {
           if (out) *out = true;
           return false;
         });
       }},
      {"drive mode",
       [](ConflictCheckTest& t) { t.Model(kDriveModeModel).SetCallAnswer(3, true); }},
  };
  // Each case starts and joins anew, so the conflict is met on the first attempt after joining.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    Join();
    // The scenario is set before ClearRecords, so the logs produced by setting it are not counted.
    c.set(*this);
    ClearRecords();
    Announce(Record());
    EXPECT_TRUE(Held());
    EXPECT_EQ(BizLogCount("hit conflict"), 1u);
    // Leaving reports the held record as not shown, with reason "1".
    Leave();
    EXPECT_EQ(NoShows().back(), (NoShow{"t1", "1"}));
    Stop();
    // The state and the answers of every call any case sets are cleared, so the next case does not
    // inherit the previous case's conflict.
    host::meeting_state::Reset();
    for (int id : {kTranscriptionModel, kScreenShareModel, kDriveModeModel,
                   kWebAppLauncherModel}) {
      for (int call : {1, 3, 6, 25, 103}) Model(id).ClearCallAnswer(call);
    }
  }
}

TEST_F(ConflictCheckTest, HostAnswersThatAreNotAClearYesAreNoConflict) {
  const struct {
    const char* name;
    std::function<void(ConflictCheckTest&)> set;
  } cases[] = {
      {"rest app visible", [](ConflictCheckTest& t) { t.ShowWebApp(kRestAppOpenId); }},
      {"sign-in app visible",
       [](ConflictCheckTest& t) { t.ShowWebApp(kSignInAppOpenId); }},
      {"launcher cannot tell the app",
       [](ConflictCheckTest& t) { t.ShowWebApp("app9", false); }},
      {"transcription closed",
       [](ConflictCheckTest& t) {
         t.Model(kTranscriptionModel)
             .SetCallAnswer(1, Map("is_transcription_open", false));
       }},
      {"transcription call fails",
       [](ConflictCheckTest& t) {
         t.Model(kTranscriptionModel)
             .SetCallAnswer(1, Map("is_transcription_open", true), false);
       }},
      {"transcription not a map",
       [](ConflictCheckTest& t) {
         t.Model(kTranscriptionModel).SetCallAnswer(1, true);
       }},
      {"screen share model untouched", [](ConflictCheckTest&) {}},
      {"screen share model says 1",
       [](ConflictCheckTest& t) { t.Model(kScreenShareModel).SetCallAnswer(103, 1); }},
      {"drive mode call fails",
       [](ConflictCheckTest& t) {
         t.Model(kDriveModeModel).SetCallAnswer(3, true, false);
       }},
      {"drive mode says 1",
       [](ConflictCheckTest& t) { t.Model(kDriveModeModel).SetCallAnswer(3, 1); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    Join();
    c.set(*this);
    ClearRecords();
    Announce(Record());
    // Exactly one arm shows that nothing held the egg back.
    EXPECT_EQ(armed_.size(), 1u);
    Stop();
    host::meeting_state::Reset();
  }
}

TEST_F(ConflictCheckTest, TheFirstScenarioThatHoldsEndsTheChecks) {
  Start();
  MeetingState state;
  state.self_screen_share = true;
  state.whiteboard = true;
  // Three scenarios hold at once; the alert is checked first and ends the checks.
  host::meeting_state::Set(state);
  SetAlertShowing(true);
  Announce(Record());
  EXPECT_TRUE(Held());
  const auto asked = host::meeting_state::Queries();
  // Zero queries show that the meeting-state checks after the alert were never read.
  EXPECT_EQ(asked.third_party_app_visible, 0);
  EXPECT_EQ(asked.self_screen_share, 0);
  EXPECT_EQ(asked.whiteboard, 0);
  EXPECT_TRUE(NoShows().empty());  // the screen-share report is never reached
  EXPECT_TRUE(Model(kTranscriptionModel).calls().empty());

  // Without the alert the own screen share is the first: one discard report,
  // and the later checks are not asked.
  ClearRecords();
  // Releasing the alert retries; now the own screen share is the first hit and gives reason "11",
  // the reason the next test expects for tc_type 2.
  SetAlertShowing(false);
  EXPECT_TRUE(host_.HasLog(6, "try show egg"));
  EXPECT_EQ(NoShows(), (std::vector<NoShow>{{"t1", "11"}}));
  // Checking stops at the screen share, so the whiteboard is never queried.
  EXPECT_EQ(host::meeting_state::Queries().whiteboard, 0);
  EXPECT_TRUE(armed_.empty());
}

TEST_F(ConflictCheckTest, AnOwnScreenShareReportsTheRecordsTriggerScene) {
  const struct {
    Variant tc_type;
    const char* reason;
  } cases[] = {{int64_t{2}, "11"}, {int64_t{3}, "12"}, {int64_t{4}, "13"},
               {int64_t{5}, "14"}, {int64_t{1}, "1"},  {int64_t{9}, "1"},
               {Variant(), "1"},   {"2", "1"}};
  Start();
  MeetingState state;
  state.self_screen_share = true;
  host::meeting_state::Set(state);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tc_type.ToString());
    ClearRecords();
    // One discard report per announce; no case arms the egg.
    Announce(Record({{"tc_type", c.tc_type}}));
    EXPECT_EQ(NoShows(), (std::vector<NoShow>{{"t1", c.reason}}));
    EXPECT_TRUE(armed_.empty());
  }
}

TEST_F(ConflictCheckTest, CloudRecordingStatesOneToThreeHoldTheEggFromJoining) {
  const struct {
    const char* name;
    Variant answer;
    bool handled;
    bool held;
  } cases[] = {
      {"state 0", Map("record_state", 0), true, false},
      {"state 1", Map("record_state", 1), true, true},
      {"state 2", Map("record_state", 2), true, true},
      {"state 3", Map("record_state", 3), true, true},
      {"state 4", Map("record_state", 4), true, false},
      {"state as text", Map("record_state", "1"), true, false},
      {"call fails", Map("record_state", 1), false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The answer is set before Start, so it is already in place when joining asks for it.
    Model(kCloudRecordModel).SetCallAnswer(6, c.answer, c.handled);
    Start();
    Join();
    ClearRecords();
    Announce(Record());
    EXPECT_EQ(armed_.empty(), c.held);
    Stop();
  }
}

TEST_F(ConflictCheckTest, ALocalRecorderAtJoiningHoldsTheEgg) {
  const struct {
    const char* name;
    std::vector<Variant> members;
    bool held;
  } cases[] = {
      {"one local recorder", {Member(false), Member(true)}, true},
      {"nobody records", {Member(false), Member(false)}, false},
      {"flag not a boolean", {Map("local_record_on", 1)}, false},
      {"no members", {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Members are set before Start so that the join sees them.
    host_.SetMembers(c.members);
    Start();
    Join();
    ClearRecords();
    Announce(Record());
    EXPECT_EQ(armed_.empty(), c.held);
    Stop();
  }
}

TEST_F(ConflictCheckTest, BeforeJoiningThereIsNoLocalRecordingToAsk) {
  host_.SetMembers({Member(true)});
  Start();
  // The host knows the meeting before it tells of the join.
  host::common_utils::SetMeetingId(9001);
  Announce(Record());
  EXPECT_EQ(armed_.size(), 1u);
  EXPECT_FALSE(host_.HasLog("local recording: "));
}

// Retry latch and alert --------------------------------------------------------

TEST_F(ConflictCheckTest, ClosingTheAlertRetriesOnlyAHeldBackEgg) {
  Start();
  Join();
  SetAlertShowing(false);
  // Releasing an alert with nothing held back does not retry.
  EXPECT_FALSE(host_.HasLog("try show egg"));  // nothing held back

  SetAlertShowing(true);
  // The log records the flag as 1 when the alert shows.
  EXPECT_TRUE(host_.HasLog(6, "alert_view_showing_: 1"));
  Announce(Record());
  ASSERT_TRUE(armed_.empty());
  SetAlertShowing(false);
  // The retry arms the held record once, with the 3000 ms delay.
  EXPECT_EQ(armed_, (std::vector<uint64_t>{3000}));
  // The passing check cleared the latch: leaving reports the pending delay.
  Leave();
  // Reason "2" marks a pending delay, unlike the "1" given for a held record.
  EXPECT_EQ(NoShows(), (std::vector<NoShow>{{"t1", "2"}}));
}

TEST_F(ConflictCheckTest, AnAlertShownDuringTheDelayHoldsBackOnlyTheNextAttempt) {
  Start();
  Join();
  Announce(Record());
  // An alert after arming neither stops the timer nor drops it: one timer is still pending.
  SetAlertShowing(true);
  EXPECT_EQ(stopped_, 0);
  EXPECT_EQ(host::clock::PendingTimerCount(), 1u);
}

TEST_F(ConflictCheckTest, TheAlertCallTakesOnlyABoolean) {
  Start();
  SetAlertShowing(true);
  // Integer 0, the text "false" and a map are each refused; a null param below is refused too.
  for (const Variant& arg : {Variant(0), Variant("false"), Variant::EmptyMap()}) {
    SCOPED_TRACE(arg.ToString());
    EXPECT_FALSE(CallBiz(TypedBizModel::InmeetingAdvertisements::kInvokeAlertViewDidShow,
                         &arg));
  }
  EXPECT_FALSE(CallBiz(TypedBizModel::InmeetingAdvertisements::kInvokeAlertViewDidShow,
                       nullptr));
  // Still showing.
  Announce(Record());
  EXPECT_TRUE(armed_.empty());
}

TEST_F(ConflictCheckTest, AWaitingRoomHitDuringTheDelayIsRetriedByTheAlertsEnd) {
  Start();
  Join();
  Announce(Record());
  // Event 14 from the meeting model stops the armed timer, as the test name's waiting-room hit.
  Model(testing::kMeetingModel).Fire(14, Variant::EmptyMap());
  EXPECT_EQ(stopped_, 1);
  // Any release retries, and the record held through the hit is armed anew.
  SetAlertShowing(false);
  // Two 3000 ms entries: the first arming and the new one from the retry.
  EXPECT_EQ(armed_, (std::vector<uint64_t>{3000, 3000}));
}

// Message channel ----------------------------------------------------------------

TEST_F(ConflictCheckTest, MessageChannelStagesSetTheTriggerSceneFlags) {
  // Builds a channel payload; a null stage leaves the key out entirely.
  auto data = [](const std::string& app, Variant stage) {
    Variant payload = Variant::EmptyMap();
    payload.Set("open_app_id", app);
    if (!stage.IsNull()) payload.Set("stage", stage);
    return payload;
  };
  const struct {
    const char* name;
    Variant payload;
    const char* line;  // null: no flag line
  } cases[] = {
      {"rest stage 1", data(kRestAppOpenId, 1), "[adv] is_rest_active_: 1"},
      {"rest stage 2 is kept", data(kRestAppOpenId, 2), nullptr},
      {"rest stage 0 is kept", data(kRestAppOpenId, 0), nullptr},
      {"rest stage 3 clears", data(kRestAppOpenId, 3), "[adv] is_rest_active_: 0"},
      {"sign-in stage 1", data(kSignInAppOpenId, 1), "[adv] is_sign_in_active_: 1"},
      {"sign-in stage -1 clears", data(kSignInAppOpenId, -1),
       "[adv] is_sign_in_active_: 0"},
      {"another app", data("app9", 1), nullptr},
      {"stage as text", data(kRestAppOpenId, "1"), nullptr},
      {"no stage", data(kRestAppOpenId, Variant()), nullptr},
  };
  Start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearRecords();
    Model(kMsgChannelModel).Fire(1, c.payload);
    EXPECT_TRUE(host_.HasLog(6, "[adv] on msg channel push data received: "));
    // Each payload yields at most one flag line, and none when the flag is left as it was.
    EXPECT_EQ(BizLogCount("is_rest_active_") + BizLogCount("is_sign_in_active_"),
              c.line ? 1u : 0u);
    if (c.line) {
      EXPECT_TRUE(host_.HasLog(6, c.line));
    }
  }
  // A null payload is sent with FireWithoutPayload; integer and array payloads go through Fire,
  // and each is logged as invalid.
  for (const Variant& bad : {Variant(), Variant(1), Variant::EmptyArray()}) {
    ClearRecords();
    if (bad.IsNull()) {
      Model(kMsgChannelModel).FireWithoutPayload(1);
    } else {
      Model(kMsgChannelModel).Fire(1, bad);
    }
    EXPECT_TRUE(host_.HasLog(1, "invalid params!"));
  }
}

TEST(SignInAppOpenIdTest, IsElevenDecimalDigits) {
  // The message-channel and web-app cases compare against this id, so its length and digits are
  // checked directly.
  const std::string id = kSignInAppOpenId;
  ASSERT_EQ(id.size(), 11u);
  for (char c : id) EXPECT_TRUE(c >= '0' && c <= '9') << id;
}

}  // namespace
}  // namespace advertisements
