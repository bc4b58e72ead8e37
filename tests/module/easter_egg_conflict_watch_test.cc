// The easter egg's watch on the meeting: every conflicting activity the
// host announces hides a showing egg or holds a pending one back, its end
// lets a held-back egg try again; the flags the next show reads; bad
// payloads; and the report of a long stay in the background.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/module/module_test_support.h"

namespace advertisements {
namespace {

using base::variant::Variant;
using host::meeting_state::MeetingState;
using host::testing::MaterialFixture;
using testing::EasterEggTest;
namespace typed = TypedBizModel::InmeetingAdvertisements;

// Drives the easter egg module through the host fakes of EasterEggTest to check how it reacts to
// activities that conflict with an advertisement, and to the client's stays in the background.
// Each Activity pairs a begin callback with an end callback, so one table serves the hide,
// hold-back and release tests. ConflictWatchTest prepares the extra models and a member with local
// recording off before each test. Its Pend leaves an advertisement pushed, downloaded and waiting
// on its 3000 ms show delay, which is where the hold-back tests start. BackgroundKeepTest adds the
// lifecycle event and reads back the background-stay analytics reports.
constexpr int kTogetherModeModel = 557;
constexpr int kSolicitudeTipsModel = 502;
constexpr int kLiveStreamModel = 1000007;
constexpr int kBreakoutRoomModel = 1000005;
constexpr int kMemberModel = 508;
constexpr int kWebAppContainerModel = 583;
constexpr int kSidebarModel = 641;
constexpr int kLifecycleModel = 716;
// Name of the analytics event that Reports collects; each report is one stay in the background
// that was long enough to count.
constexpr char kBackgroundKeep[] = "e#meeting_background_keep";
// The sidebar tab's own id: the sidebar table expects opening it to be no conflict.
constexpr char kSidebarTab[] =
    "extension:web_app.sidebar_tab_in_meetinga9854e3e2e37433cbdfcc7722d8ccc1b";
// The tab's id joined to a second id by '@'. The table expects this to conflict, so an id that
// only begins with the tab's id is not treated as the tab.
constexpr char kSidebarComposite[] =
    "extension:web_app.sidebar_tab_in_meetinga9854e3e2e37433cbdfcc7722d8ccc1b"
    "@extension:tool_box_app.web_app_icon";

// Builds a Variant map from key/value pairs. The entries are taken by value, so each value can be
// moved into the map.
Variant Map(std::vector<std::pair<std::string, Variant>> entries) {
  Variant map = Variant::EmptyMap();
  for (auto& [key, value] : entries) map.Set(key, std::move(value));
  return map;
}

// Payload shape of the cloud-record state answer. The tests read 1, 2 and 3 as recording and 0 as
// not recording.
Variant RecordState(int32_t state) {
  return Map({{"record_state", Variant(state)}});
}

// One conflicting activity: how the host makes it begin and end, as its
// state and its event.
struct Activity {
  const char* name;
  // Several of these events carry no payload, so the module reads the state back from the host.
  // Such callbacks set the host's answer before they fire the event.
  std::function<void(EasterEggTest&)> begin;
  std::function<void(EasterEggTest&)> end;
};

// Read-modify-write of the global meeting state, so that only breakout_started changes. The
// breakout event fires without a payload, so the module can learn the change only from this state.
void SetBreakout(bool started) {
  MeetingState state = host::meeting_state::Get();
  state.breakout_started = started;
  host::meeting_state::Set(state);
}

// Builds a fresh list on each call. Its order matters: the combined test takes the first entry as
// cloud recording and the last as the sidebar app.
std::vector<Activity> Activities() {
  using T = EasterEggTest;
  return {
      {"cloud recording",
       [](T& t) {
         t.Model(testing::kCloudRecordModel).SetCallAnswer(6, RecordState(1));
         t.Model(testing::kCloudRecordModel).FireWithoutPayload(23);
       },
       [](T& t) {
         t.Model(testing::kCloudRecordModel).SetCallAnswer(6, RecordState(0));
         t.Model(testing::kCloudRecordModel).FireWithoutPayload(23);
       }},
      {"local recording",
       [](T& t) {
         Variant member = Map({{"local_record_on", Variant(true)}});
         // Replaces the member list with one member. Member event 2 carries no payload, so the
         // module reads this list.
         t.host_.SetMembers({member});
         t.Model(kMemberModel).FireWithoutPayload(2);
       },
       [](T& t) {
         Variant member = Map({{"local_record_on", Variant(false)}});
         t.host_.SetMembers({member});
         t.Model(kMemberModel).FireWithoutPayload(2);
       }},
      {"screen share complete",
       [](T& t) {
         // A result of 0 with the share status on is the start. The bad-payload table shows that a
         // result of 3 changes nothing.
         t.Model(testing::kScreenShareModel)
             .Fire(1, Map({{"result", Variant(int32_t{0})},
                           {"current_share_status", Variant(true)},
                           {"enabled", Variant(true)}}));
       },
       [](T& t) {
         t.Model(testing::kScreenShareModel)
             .Fire(1, Map({{"result", Variant(int32_t{0})},
                           {"current_share_status", Variant(false)}}));
       }},
      {"co-operation",
       [](T& t) { t.Model(testing::kScreenShareModel).Fire(96, Variant(true)); },
       [](T& t) { t.Model(testing::kScreenShareModel).Fire(96, Variant(false)); }},
      {"transcription",
       [](T& t) {
         // Transcription both answers the query call and carries the same map in its event.
         t.Model(testing::kTranscriptionModel)
             .SetCallAnswer(1, Map({{"is_transcription_open", Variant(true)}}));
         t.Model(testing::kTranscriptionModel)
             .Fire(6, Map({{"is_transcription_open", Variant(true)}}));
       },
       [](T& t) {
         t.Model(testing::kTranscriptionModel)
             .SetCallAnswer(1, Map({{"is_transcription_open", Variant(false)}}));
         t.Model(testing::kTranscriptionModel)
             .Fire(6, Map({{"is_transcription_open", Variant(false)}}));
       }},
      {"drive mode",
       [](T& t) { t.Model(testing::kDriveModeModel).Fire(0, Variant(true)); },
       [](T& t) { t.Model(testing::kDriveModeModel).Fire(0, Variant(false)); }},
      {"together mode",
       [](T& t) { t.Model(kTogetherModeModel).Fire(3, Variant(true)); },
       [](T& t) { t.Model(kTogetherModeModel).Fire(3, Variant(false)); }},
      {"live streaming",
       [](T& t) {
         // Live state 2 counts as begun and 1 as ended.
         t.Model(kLiveStreamModel).Fire(9, Map({{"state", Variant(int32_t{2})}}));
       },
       [](T& t) {
         t.Model(kLiveStreamModel).Fire(9, Map({{"state", Variant(int32_t{1})}}));
       }},
      {"breakout room",
       [](T& t) {
         SetBreakout(true);
         t.Model(kBreakoutRoomModel).FireWithoutPayload(2);
       },
       [](T& t) {
         SetBreakout(false);
         t.Model(kBreakoutRoomModel).FireWithoutPayload(2);
       }},
      {"own screen share",
       [](T& t) {
         // is_self must be true: another participant's share is no conflict, as
         // AnOwnShareLogsItsPayloadFirst shows.
         t.Model(kMemberModel)
             .Fire(68, Map({{"screen_share_on", Variant(true)},
                            {"is_self", Variant(true)}}));
       },
       [](T& t) {
         t.Model(kMemberModel)
             .Fire(68, Map({{"screen_share_on", Variant(false)},
                            {"is_self", Variant(true)}}));
       }},
      {"sidebar app",
       [](T& t) {
         // Opening is event 7 with the app's extension id; closing is event 9 without a payload.
         t.Model(kSidebarModel)
             .Fire(7, Map({{"extension_id", Variant("extension:appbox.poll")}}));
       },
       [](T& t) { t.Model(kSidebarModel).FireWithoutPayload(9); }},
  };
}

class ConflictWatchTest : public EasterEggTest {
 public:
  void SetUp() override {
    EasterEggTest::SetUp();
    // Calls host_.Model for every model id that only this file names, before any test starts the
    // module.
    for (int id : {kTogetherModeModel, kSolicitudeTipsModel, kLiveStreamModel,
                   kBreakoutRoomModel, kWebAppContainerModel, kSidebarModel,
                   kLifecycleModel}) {
      host_.Model(id);
    }
    // With local recording off by default, a member event only sees a local recording when a test
    // puts one in.
    host_.SetMembers({Map({{"local_record_on", Variant(false)}})});
  }

  // A pushed advertisement with its show delay armed.
  void Pend(const MaterialFixture& fixture = MaterialFixture()) {
    // ASSERT_EQ only returns from Pend when it fails, so a caller goes on to run its own checks.
    Start();
    JoinMeeting();
    Push(fixture);
    CompleteDownloads();
    ASSERT_EQ(armed_, std::vector<uint64_t>{3000});
  }

  // Counts the hide events recorded since the last ClearRecords.
  size_t Hides() const { return EggEventCount(typed::kNotifyHideEasterEgg); }
};

TEST_F(ConflictWatchTest, EachActivityHidesAShowingEgg) {
  for (const Activity& activity : Activities()) {
    for (EggFace face : {EggFace::kToast, EggFace::kPendant}) {
      SCOPED_TRACE(std::string(activity.name) +
                   (face == EggFace::kToast ? " over the toast" : " over the pendant"));
      // ClearRecords after BringEggUp, so the counts below cover only what the activity caused.
      BringEggUp(face);
      ClearRecords();
      activity.begin(*this);
      EXPECT_EQ(Hides(), 1u);
      EXPECT_EQ(BizLogCount("hit conflict"), 1u);
      EXPECT_EQ(ShowingStates(), std::vector<bool>{false});
      // The advertisement went with the egg: its end brings nothing back.
      activity.end(*this);
      // Ten minutes is well past any show delay, so a re-armed egg would have shown by now.
      host::clock::Advance(10 * 60 * 1000);
      EXPECT_EQ(EggEventIds(), std::vector<unsigned>{typed::kNotifyHideEasterEgg});
      Finish();
    }
  }
}

TEST_F(ConflictWatchTest, EachActivityHoldsAPendingEggBackUntilItEnds) {
  for (const Activity& activity : Activities()) {
    SCOPED_TRACE(activity.name);
    Pend();
    ClearRecords();
    activity.begin(*this);
    // The armed 3000 ms show delay is stopped once.
    EXPECT_EQ(stopped_, 1);
    // One minute is far past the 3000 ms delay, and still nothing shows while the activity runs.
    host::clock::Advance(60000);
    EXPECT_TRUE(egg_events_.empty());

    activity.end(*this);
    // The end retries once. The retry arms the full 3000 ms delay again, not the time that was
    // left.
    EXPECT_EQ(BizLogCount("try show egg"), 1u);
    EXPECT_EQ(armed_, std::vector<uint64_t>{3000});
    host::clock::Advance(3000);
    EXPECT_EQ(EggEventIds(), std::vector<unsigned>{typed::kNotifyShowEasterEggToast});
    Finish();
  }
}

// An end without a hold before it has nothing to release.
TEST_F(ConflictWatchTest, AReleaseWithoutAHoldChangesNothing) {
  for (const Activity& activity : Activities()) {
    SCOPED_TRACE(activity.name);
    BringEggUp(EggFace::kToast);
    ClearRecords();
    activity.end(*this);
    // With no egg held back, the end logs no retry and arms nothing.
    EXPECT_EQ(BizLogCount("try show egg"), 0u);
    EXPECT_TRUE(egg_events_.empty());
    EXPECT_TRUE(armed_.empty());
    Finish();
  }
}

// The retry checks every conflict again: one activity ending while another
// goes on keeps the egg away.
TEST_F(ConflictWatchTest, ClosingASidebarAppDuringARecordingKeepsTheEggAway) {
  Pend();
  const std::vector<Activity> all = Activities();
  all[0].begin(*this);  // cloud recording
  all.back().begin(*this);  // sidebar app
  ClearRecords();
  all.back().end(*this);
  // The retry runs but fails on the recording that still goes on, so no delay is armed.
  EXPECT_EQ(BizLogCount("try show egg"), 1u);
  EXPECT_EQ(BizLogCount("try fail"), 1u);
  EXPECT_TRUE(armed_.empty());
  all[0].end(*this);
  // Once the last conflict ends, the held-back egg arms its delay again.
  EXPECT_EQ(armed_, std::vector<uint64_t>{3000});
}

TEST_F(ConflictWatchTest, RecordingActsOnlyWhenTheCombinedStateChanges) {
  Pend();
  // Starts a cloud recording, which holds the pending egg back.
  Model(testing::kCloudRecordModel).SetCallAnswer(6, RecordState(1));
  Model(testing::kCloudRecordModel).FireWithoutPayload(23);
  ClearRecords();

  // Cloud recording goes on: another cloud event is no change.
  Model(testing::kCloudRecordModel).SetCallAnswer(6, RecordState(2));
  Model(testing::kCloudRecordModel).FireWithoutPayload(23);
  // A change from 1 to 2 is still recording, so the module does not handle it as a state change.
  EXPECT_EQ(BizLogCount("handle record state changed"), 0u);
  EXPECT_EQ(BizLogCount("hit conflict"), 0u);

  // No local recording while the cloud one runs: every member update sees a
  // difference, re-reads the combined state and finds it unchanged.
  for (int i = 0; i < 2; ++i) Model(kMemberModel).FireWithoutPayload(2);
  EXPECT_EQ(BizLogCount("local recording changed"), 2u);
  EXPECT_EQ(BizLogCount("handle record state changed"), 0u);
  EXPECT_EQ(stopped_, 0);
  EXPECT_TRUE(armed_.empty());

  // A local recording that starts and stops while the cloud one runs.
  host_.SetMembers({Map({{"local_record_on", Variant(true)}})});
  // A local recording on top of a cloud one leaves the combined state at recording, so nothing is
  // handled.
  Model(kMemberModel).FireWithoutPayload(2);
  EXPECT_EQ(BizLogCount("handle record state changed"), 0u);
}

TEST_F(ConflictWatchTest, SidebarAppsConflictButTheRestContentAndTheSidebarTab) {
  // has_payload tells firing without any payload apart from firing an empty Variant. The cases
  // show that only the sidebar tab and the rest-content app are exempt: a map without an id and a
  // non-map payload still conflict, and only a missing payload does not.
  const struct {
    const char* name;
    Variant payload;
    bool has_payload;
    bool conflict;
  } cases[] = {
      {"any app", Map({{"extension_id", Variant("extension:appbox.poll")}}), true, true},
      {"composite id", Map({{"extension_id", Variant(kSidebarComposite)}}), true, true},
      {"sidebar tab", Map({{"extension_id", Variant(kSidebarTab)}}), true, false},
      {"rest content",
       Map({{"extension_id", Variant("extension:appbox.rest_content")}}), true, false},
      {"no extension id", Variant::EmptyMap(), true, true},
      {"not a map", Variant("extension:appbox.rest_content"), true, true},
      {"no payload", Variant(), false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BringEggUp(EggFace::kToast);
    ClearRecords();
    if (c.has_payload) {
      Model(kSidebarModel).Fire(7, c.payload);
    } else {
      Model(kSidebarModel).FireWithoutPayload(7);
    }
    // Every case logs the opening once, even one without a payload.
    EXPECT_EQ(BizLogCount("SidebarAppOpened"), 1u);
    EXPECT_EQ(Hides(), c.conflict ? 1u : 0u);
    Finish();
  }
}

// Solicitude tips and the web-app market only hold the next show back.
TEST_F(ConflictWatchTest, TipsAndTheMarketNeverHideAShowingEgg) {
  BringEggUp(EggFace::kToast);
  ClearRecords();
  Model(kSolicitudeTipsModel).Fire(121, Map({{"visible", Variant(true)}}));
  Model(testing::kWebAppLauncherModel)
      .Fire(22, Map({{"open_app_id", Variant("native-10000")}}));
  EXPECT_EQ(Hides(), 0u);
  // Both flags are logged at level 6 with the value 1, yet neither hides the showing egg.
  EXPECT_TRUE(host_.HasLog(6, "solicitude tips visible: 1"));
  EXPECT_TRUE(host_.HasLog(6, "[adv] is web app market open: 1"));
  // Tips that go retry only an egg a conflict stopped.
  Model(kSolicitudeTipsModel).Fire(121, Map({{"visible", Variant(false)}}));
  // No egg was held back, so the tips' end has nothing to retry.
  EXPECT_EQ(BizLogCount("try show egg"), 0u);
  EXPECT_TRUE(egg_events_.empty());
}

TEST_F(ConflictWatchTest, TheMarketFlagFollowsOnlyTheMarketsOwnId) {
  const struct {
    const char* name;
    std::function<void(ConflictWatchTest&)> act;
    // held: whether the next push is held back and logs "try fail" instead of arming its delay.
    bool held;
  } cases[] = {
      {"market opened",
       [](ConflictWatchTest& t) {
         t.Model(testing::kWebAppLauncherModel)
             .Fire(22, Map({{"open_app_id", Variant("native-10000")}}));
       },
       true},
      {"another app opened",
       [](ConflictWatchTest& t) {
         t.Model(testing::kWebAppLauncherModel)
             .Fire(22, Map({{"open_app_id", Variant("native-10001")}}));
       },
       false},
      {"market opened and closed",
       [](ConflictWatchTest& t) {
         t.Model(testing::kWebAppLauncherModel)
             .Fire(22, Map({{"open_app_id", Variant("native-10000")}}));
         // Closing through the web-app container clears the flag only when the closed id is the
         // market's own id.
         t.Model(kWebAppContainerModel)
             .Fire(6, Map({{"open_app_id", Variant("native-10000")}}));
       },
       false},
      {"market opened, another app closed",
       [](ConflictWatchTest& t) {
         t.Model(testing::kWebAppLauncherModel)
             .Fire(22, Map({{"open_app_id", Variant("native-10000")}}));
         t.Model(kWebAppContainerModel)
             .Fire(6, Map({{"open_app_id", Variant("app9")}}));
       },
       true},
      {"tips shown",
       [](ConflictWatchTest& t) {
         t.Model(kSolicitudeTipsModel).Fire(121, Map({{"visible", Variant(true)}}));
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    JoinMeeting();
    c.act(*this);
    // ClearRecords after the act, so "try fail" and the armed delays count only the push.
    ClearRecords();
    Push(MaterialFixture());
    CompleteDownloads();
    EXPECT_EQ(armed_.empty(), c.held);
    EXPECT_EQ(BizLogCount("try fail"), c.held ? 1u : 0u);
    Finish();
  }
}

TEST_F(ConflictWatchTest, TipsThatGoLetAHeldBackEggTryAgain) {
  Start();
  JoinMeeting();
  Model(kSolicitudeTipsModel).Fire(121, Map({{"visible", Variant(true)}}));
  Push(MaterialFixture());
  CompleteDownloads();
  // The tips were already showing when the advertisement came in, so it is held back at once.
  ASSERT_TRUE(armed_.empty());
  Model(kSolicitudeTipsModel).Fire(121, Map({{"visible", Variant(false)}}));
  // The tips going away retries the held-back egg, which arms the usual 3000 ms delay.
  EXPECT_EQ(armed_, std::vector<uint64_t>{3000});
}

// Payloads that are missing or of the wrong kind change nothing; some say so.
TEST_F(ConflictWatchTest, BadPayloadsLeaveTheEggAsItWas) {
  struct Case {
    const char* name;
    int model;
    unsigned event;
    bool has_payload;
    Variant payload;
    // A non-null value expects exactly one level 1 line from the business model's file, with
    // exactly that text.
    const char* error;  // an error line's text, or null for none
  };
  const std::vector<Case> cases = {
      {"share complete without payload", testing::kScreenShareModel, 1, false, Variant(), ""},
      {"share complete not a map", testing::kScreenShareModel, 1, true, Variant(true), ""},
      {"share complete failed", testing::kScreenShareModel, 1, true,
       Map({{"result", Variant(int32_t{3})}, {"current_share_status", Variant(true)}}),
       nullptr},
      {"co-operation without payload", testing::kScreenShareModel, 96, false, Variant(), ""},
      {"co-operation not a boolean", testing::kScreenShareModel, 96, true,
       Variant(int32_t{1}), ""},
      {"market without payload", testing::kWebAppLauncherModel, 22, false, Variant(), nullptr},
      {"market not a map", testing::kWebAppLauncherModel, 22, true, Variant("native-10000"),
       nullptr},
      {"transcription without payload", testing::kTranscriptionModel, 6, false, Variant(),
       nullptr},
      {"drive mode without payload", testing::kDriveModeModel, 0, false, Variant(), nullptr},
      {"drive mode not a boolean", testing::kDriveModeModel, 0, true, Variant("true"), nullptr},
      {"together mode not a boolean", kTogetherModeModel, 3, true, Variant::EmptyMap(),
       nullptr},
      {"tips without payload", kSolicitudeTipsModel, 121, false, Variant(), nullptr},
      {"tips not a map", kSolicitudeTipsModel, 121, true, Variant(true), nullptr},
      {"live without payload", kLiveStreamModel, 9, false, Variant(), ""},
      {"live not a map", kLiveStreamModel, 9, true, Variant(int32_t{0}), ""},
      {"own share without payload", kMemberModel, 68, false, Variant(), "invalid params!"},
      {"own share not a map", kMemberModel, 68, true, Variant(true), "invalid params!"},
      {"web app closed without payload", kWebAppContainerModel, 6, false, Variant(), nullptr},
      {"lifecycle without payload", kLifecycleModel, 0, false, Variant(), nullptr},
      {"lifecycle not a boolean", kLifecycleModel, 0, true, Variant("background"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BringEggUp(EggFace::kToast);
    ClearRecords();
    if (c.has_payload) {
      Model(c.model).Fire(c.event, c.payload);
    } else {
      Model(c.model).FireWithoutPayload(c.event);
    }
    // Nothing is fired and the pending work is not stopped: the egg is left as it was.
    EXPECT_TRUE(egg_events_.empty());
    EXPECT_EQ(stopped_, 0);
    size_t errors = 0;
    for (const auto& record : host_.Logs()) {
      // Only level 1 lines from the business model's file count as errors.
      if (record.file == "inmeeting_advertisements_biz_model.cc" && record.level == 1) {
        ++errors;
        if (c.error) {
          EXPECT_EQ(record.text, c.error);
        }
      }
    }
    EXPECT_EQ(errors, c.error ? 1u : 0u);
    Finish();
  }
}

// A payload that is not a map is written as no payload at all.
TEST_F(ConflictWatchTest, AnOwnShareLogsItsPayloadFirst) {
  // One egg serves all the cases: none of them changes it.
  BringEggUp(EggFace::kToast);
  const struct {
    const char* name;
    bool has_payload;
    Variant payload;
  } cases[] = {
      {"no payload", false, Variant()},
      {"a boolean", true, Variant(true)},
      {"a text", true, Variant("screen_share_on")},
      {"an array", true, Variant::EmptyArray()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearRecords();
    if (c.has_payload) {
      Model(kMemberModel).Fire(68, c.payload);
    } else {
      Model(kMemberModel).FireWithoutPayload(68);
    }
    std::vector<std::string> lines;
    for (const auto& record : host_.Logs()) {
      if (record.file == "inmeeting_advertisements_biz_model.cc") lines.push_back(record.text);
    }
    // Exactly two lines: the payload log with nothing after its colon, then the error.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "[adv] screen share state changed: ");
    EXPECT_EQ(lines[1], "invalid params!");
  }

  // Another participant's share is no conflict of this one.
  ClearRecords();
  Model(kMemberModel).Fire(68, Map({{"screen_share_on", Variant(true)},
                                    {"is_self", Variant(false)}}));
  // The logged value is 0 although screen_share_on is true: only a share by the own client counts.
  EXPECT_TRUE(host_.HasLog(6, "[adv] screen share on: 0"));
  EXPECT_TRUE(egg_events_.empty());
}

TEST_F(ConflictWatchTest, AfterTheModuleGoesNoEventReachesTheBusinessModel) {
  Start();
  // Each model with the events the module must subscribe to on Start.
  const std::vector<std::pair<int, std::vector<unsigned>>> subscribed = {
      {testing::kCloudRecordModel, {23}},
      {testing::kScreenShareModel, {1, 96}},
      {testing::kWebAppLauncherModel, {22}},
      {testing::kTranscriptionModel, {6}},
      {testing::kDriveModeModel, {0}},
      {kTogetherModeModel, {3}},
      {kSolicitudeTipsModel, {121}},
      {kLiveStreamModel, {9}},
      {kBreakoutRoomModel, {2}},
      {kMemberModel, {2, 68}},
      {kWebAppContainerModel, {6}},
      {kSidebarModel, {7, 9}},
      {kLifecycleModel, {0}},
  };
  EXPECT_TRUE(host_.HasLog(6, "start SubscribeWillConflictBiz"));
  for (const auto& [model, events] : subscribed) {
    for (unsigned event : events) {
      // Exactly one subscriber per event: a second subscription would count as two.
      EXPECT_EQ(Model(model).SubscriberCount(event), 1u) << model << " " << event;
    }
  }
  Stop();
  EXPECT_TRUE(host_.HasLog(6, "start UnsubscribeWillConflictBiz"));
  for (const auto& [model, events] : subscribed) {
    // After Stop, no subscription of any event is left on any of these models.
    EXPECT_EQ(Model(model).TotalSubscriptionCount(), 0u) << model;
  }
}

// The background stay ------------------------------------------------------

class BackgroundKeepTest : public ConflictWatchTest {
 public:
  // Fires lifecycle event 0, whose boolean is true for going to the background.
  void Background(bool background) { Model(kLifecycleModel).Fire(0, Variant(background)); }
  // Properties of each background-keep report, in the order they were recorded.
  std::vector<std::map<std::string, std::string>> Reports() const {
    std::vector<std::map<std::string, std::string>> out;
    for (const auto& event : host_.AnalyticsNamed(kBackgroundKeep)) {
      out.push_back(event.properties);
    }
    return out;
  }
};

TEST_F(BackgroundKeepTest, OnlyAStayOfMoreThanFifteenIsReported) {
  const struct {
    const char* name;
    std::function<void(BackgroundKeepTest&)> play;
    // Durations are expected as whole seconds in text, for example 16000 ms gives "16".
    std::vector<std::string> durations;
  } cases[] = {
      {"exactly 15",
       [](BackgroundKeepTest& t) {
         // 15 s is not reported: a stay must be more than 15 s.
         t.Background(true);
         host::clock::Advance(15000);
         t.Background(false);
       },
       {}},
      {"16",
       [](BackgroundKeepTest& t) {
         t.Background(true);
         host::clock::Advance(16000);
         t.Background(false);
       },
       {"16"}},
      {"foreground only",
       [](BackgroundKeepTest& t) {
         // A foreground with no background before it has no start time to measure from.
         host::clock::Advance(60000);
         t.Background(false);
       },
       {}},
      {"two backgrounds count from the second",
       [](BackgroundKeepTest& t) {
         // The second background replaces the stored start, so only the last 20 s count and not
         // the 60 s in all.
         t.Background(true);
         host::clock::Advance(40000);
         t.Background(true);
         host::clock::Advance(20000);
         t.Background(false);
       },
       {"20"}},
      {"a second foreground finds nothing stored",
       [](BackgroundKeepTest& t) {
         t.Background(true);
         host::clock::Advance(30000);
         t.Background(false);
         host::clock::Advance(30000);
         // The first foreground used up the stored start, so the second one reports nothing.
         t.Background(false);
       },
       {"30"}},
      {"the server clock steps back",
       [](BackgroundKeepTest& t) {
         t.Background(true);
         // The server time is now 100 s before the start, so no duration is reported.
         host::clock::SetServerTime(host::clock::kDefaultServerTimeSeconds - 100);
         t.Background(false);
         // Nothing stays stored either.
         host::clock::Advance(60000);
         t.Background(false);
       },
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Resets the server time for each case, since one case steps it back.
    host::clock::SetServerTime(host::clock::kDefaultServerTimeSeconds);
    Start();
    JoinMeeting();
    c.play(*this);
    std::vector<std::string> durations;
    for (const auto& report : Reports()) durations.push_back(report.at("duration_time"));
    EXPECT_EQ(durations, c.durations);
    Finish();
  }
}

TEST_F(BackgroundKeepTest, TheStayIsLoggedAndAStepBackIsWarned) {
  // Server time in seconds. The 9000 ms advance below gives a stay of 9 s.
  host::clock::SetServerTime(5000);
  Start();
  Background(true);
  host::clock::Advance(9000);
  Background(false);
  EXPECT_TRUE(host_.HasLog(6, "[adv] in background duration: 9"));
  Background(true);
  host::clock::SetServerTime(4000);
  Background(false);
  // The step back is warned at level 3. It logs no second duration, and the 9 s stay was too short
  // to report.
  EXPECT_TRUE(host_.HasLog(3, "server time went back"));
  EXPECT_EQ(BizLogCount("[adv] in background duration: "), 1u);
  EXPECT_TRUE(Reports().empty());
}

// The egg is not touched by the client going away and coming back.
TEST_F(BackgroundKeepTest, TheBackgroundLeavesTheEggAlone) {
  BringEggUp(EggFace::kToast);
  ClearRecords();
  Background(true);
  host::clock::Advance(2000);
  Background(false);
  EXPECT_TRUE(egg_events_.empty());
  EXPECT_EQ(stopped_, 0);
}

TEST_F(BackgroundKeepTest, TheReportDescribesTheMeeting) {
  // With this server time and a begin time of 1759999000, 1000 s have passed before the 20 s stay,
  // so the start-time gap is 1020.
  host::clock::SetServerTime(1760000000);
  // Three members give number_of_participants 3, and the host plus the co-host give host_num 2.
  host_.SetMembers({Map({{"host", Variant(true)}}),
                    Map({{"co_host", Variant(true)}, {"local_record_on", Variant(true)}}),
                    Map({{"host", Variant(false)}})});
  Start();
  host::testing::MeetingJoin join;
  join.meeting_id = 8800123456;
  join.meeting_type = "2";
  join.item.Set("creator_appid", "corp-7");
  join.item.Set("begin_time", uint64_t{1759999000});
  ASSERT_EQ(host::testing::JoinMeeting(host_, join), "");
  // Duration model event 3 sets the meeting duration that the report carries as 1200.
  Model(testing::kDurationModel).Fire(3, Variant(uint64_t{1200}));
  Background(true);
  host::clock::Advance(20000);
  Background(false);
  const auto reports = Reports();
  ASSERT_EQ(reports.size(), 1u);
  const std::map<std::string, std::string> expected = {
      {"meeting_duration_time", "1200"},
      {"duration_time", "20"},
      // Local recording is not counted.
      {"is_recording", "0"},
      {"number_of_participants", "3"},
      {"meeting_id", "8800123456"},
      {"meeting_type", "2"},
      {"host_num", "2"},
      {"meeting_corp_sdk_id", "corp-7"},
      {"meeting_start_time_gap", "1020"},
  };
  EXPECT_EQ(reports[0], expected);
  EXPECT_EQ(host_.AnalyticsNamed(kBackgroundKeep)[0].api, "common");
}

TEST_F(BackgroundKeepTest, OutsideAMeetingTheReportLeavesTheMeetingOut) {
  host::clock::SetServerTime(1760000000);
  Start();
  // The cloud answer is read when the report is built, so record state 3 gives is_recording 1 even
  // outside a meeting.
  Model(testing::kCloudRecordModel).SetCallAnswer(6, RecordState(3));
  Background(true);
  host::clock::Advance(16000);
  Background(false);
  const auto reports = Reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].at("meeting_id"), "0");
  EXPECT_EQ(reports[0].at("meeting_type"), "");
  EXPECT_EQ(reports[0].at("is_recording"), "1");
  EXPECT_EQ(reports[0].at("meeting_duration_time"), "0");
  // Without a meeting, the corp id and the start-time gap are left out of the report rather than
  // set to zero.
  EXPECT_EQ(reports[0].count("meeting_corp_sdk_id"), 0u);
  EXPECT_EQ(reports[0].count("meeting_start_time_gap"), 0u);
}

// A meeting item without a start time measures the gap from 0.
TEST_F(BackgroundKeepTest, AMeetingItemWithoutStartTimeGivesTheServerTime) {
  host::clock::SetServerTime(1760000000);
  Start();
  JoinMeeting();
  Background(true);
  host::clock::Advance(16000);
  Background(false);
  const auto reports = Reports();
  ASSERT_EQ(reports.size(), 1u);
  // The gap is the server time at the report, 1760000000 plus the 16 s stay, with 0 as the start.
  EXPECT_EQ(reports[0].at("meeting_start_time_gap"), "1760000016");
  EXPECT_EQ(reports[0].at("meeting_corp_sdk_id"), "");
}

}  // namespace
}  // namespace advertisements
