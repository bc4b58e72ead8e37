// The end of the easter egg's show delay: the toast announced with its UI
// data, the "shown" client event notice, the exposure and the host told the
// egg is on screen; the trigger scenes that discard the advertisement
// instead; the checks that stop before anything is shown; and no egg
// outside a meeting.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/module/module_test_support.h"

namespace advertisements {
namespace {

using base::variant::Variant;
using host::testing::MaterialFixture;
using testing::EasterEggTest;
using testing::kMeetingModel;
using testing::kMsgChannelModel;
using testing::kOperatingContentModel;
using NoShow = std::pair<std::string, std::string>;
namespace typed = TypedBizModel::InmeetingAdvertisements;

constexpr char kToastExposure[] = "e#meeting_easteregg_ad_toast_exposure";

class EasterEggToastTest : public EasterEggTest {
 public:
  // A pushed advertisement whose pictures are downloaded, its delay over.
  void PushAndExpire(const MaterialFixture& fixture = MaterialFixture()) {
    Push(fixture);
    CompleteDownloads();
    host::clock::Advance(static_cast<uint64_t>(fixture.delay_time) * 1000);
  }

  bool AdvertisementModelHolds(const std::string& task_id) {
    const Variant ids = Ids(task_id, "m1");
    Variant out;
    return advertisement_model_->Call(kInvokeCallGetAdvertisementInfo, &ids,
                                      &out);
  }

  bool ToastShown() const {
    return EggEventCount(typed::kNotifyShowEasterEggToast) == 1;
  }
};

TEST_F(EasterEggToastTest, TheDelayEndsInTheToastAnnouncedWithTheRefreshedRecord) {
  Start();
  JoinMeeting(9001);
  // The host is told before the view hears of the toast.
  std::vector<bool> states_at_toast;
  biz_->Subscribe(typed::kNotifyShowEasterEggToast, 7, [&](const Variant*) {
    states_at_toast = ShowingStates();
  });
  Push(MaterialFixture());
  // The pictures arrive after the record was announced, so only the
  // advertisement model's record knows where they are.
  CompleteDownloads();
  host::clock::Advance(2999);
  EXPECT_TRUE(egg_events_.empty());
  host::clock::Advance(1);

  ASSERT_EQ(EggEventIds(), std::vector<unsigned>{typed::kNotifyShowEasterEggToast});
  const Variant& toast = egg_events_[0].payload;
  EXPECT_EQ(toast.GetString("content"), "Hello");
  EXPECT_EQ(toast.GetString("content_color"), "#000000");
  EXPECT_EQ(toast.GetString("link_text"), "More");
  EXPECT_EQ(toast.GetString("link_text_color"), "#0066FF");
  EXPECT_EQ(toast.GetString("background_color"), "#FFFFFF");
  EXPECT_FALSE(toast.GetString("animation_img_path").empty());
  EXPECT_EQ(typed::GetUint32Field(&toast, "animation_img_fmt", 0), 1u);
  EXPECT_EQ(toast.GetString("adv_logo_text"), "AD");
  EXPECT_EQ(toast.GetString("adv_logo_text_color"), "#FFFFFF");
  EXPECT_FALSE(host_.HasLog("empty image path!"));

  EXPECT_EQ(states_at_toast, std::vector<bool>{true});
  EXPECT_EQ(ShowingStates(), std::vector<bool>{true});

  const auto notices = Notices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].notice_type, "1");
  EXPECT_TRUE(notices[0].styled);
  EXPECT_EQ(notices[0].content.GetMemberNames(),
            (std::vector<std::string>{"material_id", "event_type", "task_id",
                                      "meeting_id"}));
  EXPECT_EQ(notices[0].content["material_id"].AsString(), "m1");
  EXPECT_TRUE(notices[0].content["event_type"].IsInteger());
  EXPECT_EQ(notices[0].content["event_type"].AsInteger(), 1);
  EXPECT_EQ(notices[0].content["task_id"].AsString(), "t1");
  EXPECT_TRUE(notices[0].content["meeting_id"].IsString());
  EXPECT_EQ(notices[0].content["meeting_id"].AsString(), "9001");

  const auto exposures = host_.AnalyticsNamed(kToastExposure);
  ASSERT_EQ(exposures.size(), 1u);
  EXPECT_EQ(exposures[0].properties,
            (std::map<std::string, std::string>{{"task_id", "t1"}}));
  // The business model's lines from its display code name its unit.
  EXPECT_EQ(BizLogCount("ad info: "), 1u);

  // One toast per meeting: the next advertisement is refused.
  MaterialFixture next;
  next.task_id = "t2";
  Push(next);
  EXPECT_TRUE(host_.HasLog(6, "[adv] advertisement has shown before!"));
}

// No meeting window would show it: nothing is armed, announced or reported.
TEST_F(EasterEggToastTest, AnAnswerAfterTheLeaveShowsNoEggAndTheNextMeetingsEggShows) {
  Start();
  JoinMeeting();
  PushAnswerPending(MaterialFixture());
  LeaveMeeting();
  ClearRecords();
  host::testing::FixtureBackend::Pump();
  CompleteDownloads();
  host::clock::Advance(60000);
  // The answer was taken and is kept until the next join.
  EXPECT_TRUE(AdvertisementModelHolds("t1"));
  EXPECT_EQ(BizLogCount("ignore, not in meeting"), 1u);
  EXPECT_TRUE(armed_.empty());
  EXPECT_TRUE(egg_events_.empty());
  EXPECT_TRUE(ShowingStates().empty());
  EXPECT_TRUE(Notices().empty());
  EXPECT_TRUE(host_.Analytics().empty());

  JoinMeeting(9002);
  EXPECT_FALSE(AdvertisementModelHolds("t1"));
  PushAndExpire();
  ASSERT_TRUE(ToastShown());
  const auto notices = Notices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].content["meeting_id"].AsString(), "9002");
  EXPECT_EQ(AnalyticsCount(kToastExposure), 1u);
}

// The meeting may be gone before its leave is told.
TEST_F(EasterEggToastTest, ADelayThatEndsOutsideAMeetingAnnouncesNothing) {
  Start();
  JoinMeeting();
  Push(MaterialFixture());
  CompleteDownloads();
  ASSERT_EQ(armed_, std::vector<uint64_t>{3000});
  host::common_utils::ClearMeetingId();
  ClearRecords();
  host::clock::Advance(3000);
  EXPECT_EQ(BizLogCount("ignore, not in meeting"), 1u);
  EXPECT_TRUE(egg_events_.empty());
  EXPECT_TRUE(ShowingStates().empty());
  EXPECT_TRUE(Notices().empty());
  EXPECT_TRUE(host_.Analytics().empty());
}

// The waiting room comes before the host knows the meeting: the egg is held
// there, and tested for the meeting only when it is let go.
TEST_F(EasterEggToastTest, AnEggPushedInTheWaitingRoomShowsWhenReleasedInTheMeeting) {
  Start();
  host::meeting_state::MeetingState room;
  room.waiting_room = true;
  host::meeting_state::Set(room);
  Push(MaterialFixture());
  CompleteDownloads();
  EXPECT_TRUE(armed_.empty());
  EXPECT_EQ(BizLogCount("try fail"), 1u);

  // Let in: the host knows the meeting, and any release retries.
  host::meeting_state::Set(host::meeting_state::MeetingState());
  host::common_utils::SetMeetingId(9001);
  Variant meeting = Variant::EmptyMap();
  meeting.Set("meeting_id", uint64_t{9001});
  Model(kMeetingModel).SetCallAnswer(29, meeting);
  SetAlertShowing(false);
  ASSERT_EQ(armed_, std::vector<uint64_t>{3000});
  host::clock::Advance(3000);
  ASSERT_TRUE(ToastShown());
  const auto notices = Notices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].content["meeting_id"].AsString(), "9001");
  EXPECT_EQ(BizLogCount("ignore, not in meeting"), 0u);
}

TEST_F(EasterEggToastTest, AToastWithoutItsPictureIsShownWithAnEmptyPath) {
  Start();
  JoinMeeting();
  Push(MaterialFixture());
  host::clock::Advance(3000);
  ASSERT_TRUE(ToastShown());
  EXPECT_EQ(egg_events_[0].payload.GetString("animation_img_path"), "");
  EXPECT_TRUE(host_.HasLog(3, "empty image path!"));
  EXPECT_EQ(Notices().size(), 1u);
}

TEST_F(EasterEggToastTest, TriggerScenesShowOrDiscardTheAdvertisement) {
  const Variant one_user[] = {Variant::EmptyMap()};
  const struct {
    const char* name;
    int64_t tc_type;
    bool rest_active;
    bool sign_in_active;
    size_t users;
    const char* reason;  // null: shown
  } cases[] = {
      {"scene 2 always", 2, false, false, 3, nullptr},
      {"no scene", 0, false, false, 3, nullptr},
      {"unknown scene", 9, false, false, 3, nullptr},
      {"rest active", 3, true, false, 3, nullptr},
      {"rest not active", 3, false, false, 3, "12"},
      {"sign-in active", 4, false, true, 3, nullptr},
      {"sign-in not active", 4, false, false, 3, "13"},
      {"alone in the meeting", 5, false, false, 1, nullptr},
      {"two users", 5, false, false, 2, "14"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host_.SetMembers(std::vector<Variant>(c.users, one_user[0]));
    Start();
    JoinMeeting();
    auto stage = [&](const char* open_app_id) {
      Variant payload = Variant::EmptyMap();
      payload.Set("stage", 1);
      payload.Set("open_app_id", open_app_id);
      Model(kMsgChannelModel).Fire(1, payload);
    };
    if (c.rest_active) stage(kRestAppOpenId);
    if (c.sign_in_active) stage(kSignInAppOpenId);
    MaterialFixture fixture;
    fixture.tc_type = c.tc_type;
    Push(fixture);
    ClearRecords();
    host::clock::Advance(3000);
    EXPECT_EQ(ToastShown(), c.reason == nullptr);
    EXPECT_EQ(host_.HasLog("hide adv because trigger scene not match!"),
              c.reason != nullptr);
    if (c.reason) {
      EXPECT_EQ(NoShows(), (std::vector<NoShow>{{"t1", c.reason}}));
      EXPECT_FALSE(AdvertisementModelHolds("t1"));
      EXPECT_TRUE(Notices().empty());
      EXPECT_TRUE(ShowingStates().empty());
      EXPECT_EQ(AnalyticsCount(kToastExposure), 0u);
      // Nothing is left to report when leaving.
      ClearRecords();
      LeaveMeeting();
      EXPECT_TRUE(NoShows().empty());
    } else {
      EXPECT_TRUE(NoShows().empty());
      EXPECT_EQ(Notices().size(), 1u);
    }
    Finish();
  }
}

TEST_F(EasterEggToastTest, TheLastChecksStopBeforeAnythingIsShown) {
  const struct {
    const char* name;
    std::function<void(EasterEggToastTest&)> arm;
    const char* line;  // null: stops without a line of its own
    bool record_refreshed;
  } cases[] = {
      {"the advertisement model holds no record",
       [](EasterEggToastTest& t) { t.Announce(Record()); },
       "get info fail, t_id: t1 m_id: m1", false},
      {"the refreshed record is no easter egg",
       [](EasterEggToastTest& t) {
         MaterialFixture other;
         other.ad_type = "2";
         t.Push(other);  // kept by the advertisement model, refused here
         t.Announce(Record());
       },
       nullptr, true},
      {"the host refuses at the last moment",
       [](EasterEggToastTest& t) {
         t.Model(kOperatingContentModel)
             .SetCallAnswer(5, Variant(), /*handled=*/false);
         t.Push(MaterialFixture());
       },
       nullptr, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    JoinMeeting();
    c.arm(*this);
    ASSERT_EQ(armed_.size(), 1u);
    ClearRecords();
    host::clock::Advance(3000);
    EXPECT_TRUE(egg_events_.empty());
    EXPECT_TRUE(ShowingStates().empty());
    EXPECT_TRUE(Notices().empty());
    EXPECT_EQ(AnalyticsCount(kToastExposure), 0u);
    if (c.line) {
      EXPECT_TRUE(host_.HasLog(1, c.line));
    }
    EXPECT_FALSE(host_.HasLog("ad info: "));
    // No toast was shown, so the meeting takes another advertisement.
    MaterialFixture next;
    next.task_id = "t2";
    ClearRecords();
    Push(next);
    EXPECT_EQ(armed_.size(), 1u);
    Finish();
    host_.RemoveModel(kOperatingContentModel);
  }
}

TEST_F(EasterEggToastTest, TheOperatingContentModelIsAskedWithTheWholeRecord) {
  Model(kOperatingContentModel).SetCallAnswer(5, Variant());
  Start();
  JoinMeeting();
  PushAndExpire();
  ASSERT_TRUE(ToastShown());
  const auto calls = Model(kOperatingContentModel).CallsOf(5);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_FALSE(calls[0].with_result);
  ASSERT_TRUE(calls[0].in.has_value());
  EXPECT_EQ(calls[0].in->GetString("business_tag"), "in_meeting_egg");
  const Variant* data = calls[0].in->Get("data");
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->GetString("task_id"), "t1");
  EXPECT_FALSE(data->GetString("easter_egg_material_local_path").empty());
}

TEST_F(EasterEggToastTest, AConflictAtTheEndOfTheDelayHoldsTheToastUntilItEnds) {
  Start();
  JoinMeeting();
  Push(MaterialFixture());
  SetAlertShowing(true);
  host::clock::Advance(3000);
  EXPECT_TRUE(egg_events_.empty());
  EXPECT_EQ(BizLogCount("hit conflict"), 1u);

  SetAlertShowing(false);
  ASSERT_EQ(armed_.size(), 2u);
  host::clock::Advance(3000);
  EXPECT_TRUE(ToastShown());
  EXPECT_EQ(Notices().size(), 1u);
}

}  // namespace
}  // namespace advertisements
