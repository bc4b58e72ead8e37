// The easter egg on screen: the view's animation ends, the toast and pendant
// times, the collapse into the pendant, the hide, and what every kind of hide
// request, meeting change and re-arming does in each state, the toast's entry
// animation included.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/module/module_test_support.h"

namespace advertisements {
namespace {

using base::json::JsonValue;
using base::variant::Variant;
using host::testing::MaterialFixture;
using testing::EasterEggTest;
using testing::kAppboxModel;
using testing::kCommonSettingModel;
using testing::kConfigModel;
using testing::kMeetingModel;
using testing::kOperatingContentModel;
using NoShow = std::pair<std::string, std::string>;
namespace typed = TypedBizModel::InmeetingAdvertisements;

// Brings an advertisement through the easter egg's faces and checks each move on screen and each
// way the egg can end. The faces are the toast's entry animation, the toast and the pendant.
// ShowUpTo lets every switch, starts the module, announces the egg and reports the animation ends
// up to the face asked for. The view's animation-end call with type 1 arms the toast time and type
// 2 the pendant time, and the timers that fire then move the egg to the pendant and on to the
// hide. The hide tests check that the egg ends exactly once and that the advertisement model's
// record is cleared, whatever request, meeting change or late animation report comes in.
constexpr uint64_t kForever = std::numeric_limits<uint64_t>::max();
constexpr char kToastExposure[] = "e#meeting_easteregg_ad_toast_exposure";
constexpr char kPendantExposure[] = "e#meeting_easteregg_ad_pendant_exposure";

using Face = EasterEggTest::EggFace;

// Names a face for SCOPED_TRACE messages.
const char* FaceName(Face face) {
  switch (face) {
    case Face::kEntering:
      return "entry animation";
    case Face::kToast:
      return "toast";
    case Face::kPendant:
      return "pendant";
  }
  return "";
}

class EasterEggDisplayTest : public EasterEggTest {
 public:
  // A meeting with a pushed, downloaded advertisement brought to `face`.
  void ShowUpTo(Face face, const MaterialFixture& fixture = MaterialFixture()) {
    testing::AllowEverySwitch(host_);
    Start();
    AnnounceEgg(fixture);
    // An ASSERT that fails in AnnounceEgg only returns from it, so this stops ShowUpTo from going
    // on after the failure.
    if (HasFatalFailure()) return;
    EndEggAnimationsUpTo(face, fixture);
  }

  // True while the advertisement model still answers for the task's record; a finished hide clears
  // that record.
  bool AdvertisementModelHolds(const std::string& task_id = "t1") {
    const Variant ids = Ids(task_id, "m1");
    Variant out;
    return advertisement_model_->Call(kInvokeCallGetAdvertisementInfo, &ids,
                                      &out);
  }

  size_t Hides() const { return EggEventCount(typed::kNotifyHideEasterEgg); }
  size_t Pendants() const { return EggEventCount(typed::kNotifyShowPendant); }

  // Whatever is still to come runs out, far past every face's time.
  static void RunOut() { host::clock::Advance(10 * 60 * 1000); }
};

TEST_F(EasterEggDisplayTest, TheToastCollapsesIntoThePendantThatEndsInTheHide) {
  Start();
  JoinMeeting();
  Push(MaterialFixture());
  CompleteDownloads();
  // The 3000 ms show delay elapses and the toast starts its entry animation.
  host::clock::Advance(3000);
  ClearRecords();

  // Nothing moves until the view reports the end of the entry animation.
  host::clock::Advance(60000);
  EXPECT_TRUE(egg_events_.empty());
  EXPECT_TRUE(AnimationEnd(1));
  // The end of the entry animation arms the toast's 5000 ms default time.
  EXPECT_EQ(armed_, std::vector<uint64_t>{5000});
  host::clock::Advance(4999);
  EXPECT_TRUE(egg_events_.empty());
  host::clock::Advance(1);
  ASSERT_EQ(EggEventIds(), std::vector<unsigned>{typed::kNotifyShowPendant});
  const Variant& pendant = egg_events_[0].payload;
  EXPECT_FALSE(pendant.GetString("img_path").empty());
  EXPECT_EQ(typed::GetUint32Field(&pendant, "img_fmt", 0), 3u);  // gif
  EXPECT_EQ(pendant.GetString("adv_logo_text"), "AD");
  EXPECT_EQ(pendant.GetString("adv_logo_text_color"), "#FFFFFF");
  const auto exposures = host_.AnalyticsNamed(kPendantExposure);
  ASSERT_EQ(exposures.size(), 1u);
  EXPECT_EQ(exposures[0].properties.at("task_id"), "t1");

  // The pendant time starts with the end of the pendant's animation only.
  host::clock::Advance(60000);
  EXPECT_EQ(Hides(), 0u);
  EXPECT_TRUE(AnimationEnd(2));
  // The pendant's own animation end arms its 30000 ms default time.
  EXPECT_EQ(armed_, (std::vector<uint64_t>{5000, 30000}));
  host::clock::Advance(30000);
  EXPECT_EQ(EggEventIds(), (std::vector<unsigned>{typed::kNotifyShowPendant,
                                                  typed::kNotifyHideEasterEgg}));
  // The hide carries no payload.
  EXPECT_FALSE(egg_events_[1].has_payload);
  EXPECT_EQ(ShowingStates(), std::vector<bool>{false});
  EXPECT_FALSE(AdvertisementModelHolds());
  EXPECT_TRUE(host_.HasLog(6, "finish clear ad: t1, m1"));
  // No timer is left once the egg has run its course.
  EXPECT_EQ(host::clock::PendingTimerCount(), 0u);

  RunOut();
  EXPECT_TRUE(Notices().empty());  // no second "shown" notice
  ClearRecords();
  LeaveMeeting();
  // An egg that ran to its end reports no no-show when the meeting is left.
  EXPECT_TRUE(NoShows().empty());
}

// Returns the material answer of the default fixture with `key` set to
// `value`, or without it when `value` is null.
JsonValue DataWith(const std::string& key, const JsonValue& value) {
  JsonValue::Json data =
      host::testing::MaterialData(MaterialFixture()).raw();
  if (value.IsNull()) {
    data.erase(key);
  } else {
    data[key] = value.raw();
  }
  return JsonValue(data);
}

// The cases give the rule: whole seconds above zero; fractions cut down, so 2.5 gives 2000; zero,
// negative or text values fall back to 5000 and 30000. For the overflow case, 18446744073709552 s
// times 1000 is above the uint64 maximum of 18446744073709551615, so it saturates to kForever.
TEST_F(EasterEggDisplayTest, FaceTimesAreWholeSecondsAboveZeroOrTheirDefaults) {
  const struct {
    const char* name;
    JsonValue seconds;  // null: absent from the answer
    uint64_t toast_ms;
    uint64_t pendant_ms;
  } cases[] = {
      {"absent", JsonValue(), 5000, 30000},
      {"zero", JsonValue(0), 5000, 30000},
      {"negative", JsonValue(-3), 5000, 30000},
      {"seven", JsonValue(7), 7000, 7000},
      {"fraction", JsonValue(2.5), 2000, 2000},
      {"text", JsonValue("7"), 5000, 30000},
      {"largest", JsonValue(std::numeric_limits<int64_t>::max()), kForever,
       kForever},
      {"past milliseconds", JsonValue(int64_t{18446744073709552}), kForever,
       kForever},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    JoinMeeting();
    JsonValue data = DataWith("easter_egg_show_time", c.seconds);
    JsonValue::Json raw = data.raw();
    // The pendant time is given the same value, so both faces are checked against one input.
    if (c.seconds.IsNull()) {
      raw.erase("pendant_show_time");
    } else {
      raw["pendant_show_time"] = c.seconds.raw();
    }
    PushData(JsonValue(raw));
    CompleteDownloads();
    host::clock::Advance(3000);
    ASSERT_EQ(EggEventCount(typed::kNotifyShowEasterEggToast), 1u);
    ClearRecords();
    ASSERT_TRUE(AnimationEnd(1));
    // The pendant's animation end reads its time in any state.
    ASSERT_TRUE(AnimationEnd(2));
    EXPECT_EQ(armed_, (std::vector<uint64_t>{c.toast_ms, c.pendant_ms}));
    Finish();
  }
}

TEST_F(EasterEggDisplayTest, WithoutAUsablePendantTheToastTimeEndsInTheHide) {
  const struct {
    const char* name;
    std::function<void(JsonValue::Json&)> change;
    bool downloaded;
    bool pendant;
    // The line that must be logged when the toast time ends.
    const char* line;
  } cases[] = {
      {"no pendant", [](JsonValue::Json& data) { data.erase("easter_egg_pendant"); },
       true, false, "not a valid pendant"},
      {"unknown format",
       [](JsonValue::Json& data) {
         data["easter_egg_pendant"] = host::testing::PictureDescription(
             {"http://127.0.0.1/p1.webp", "e4d909c290d0fb1ca068ffaddf22cbd0",
              "webp"});
       },
       true, false, "img err, not a valid pendant"},
      {"pendant picture missing", [](JsonValue::Json&) {}, false, true,
       "local_path is empty, use default image"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    JsonValue::Json data =
        host::testing::MaterialData(MaterialFixture()).raw();
    c.change(data);
    Start();
    JoinMeeting();
    PushData(JsonValue(data));
    // Without the download, the picture has no local path, yet the pendant is still shown with an
    // empty image path.
    if (c.downloaded) CompleteDownloads();
    host::clock::Advance(3000);
    ASSERT_TRUE(AnimationEnd(1));
    ClearRecords();
    // The toast's 5000 ms default time runs out.
    host::clock::Advance(5000);
    EXPECT_TRUE(host_.HasLog(6, c.line));
    if (c.pendant) {
      ASSERT_EQ(EggEventIds(), std::vector<unsigned>{typed::kNotifyShowPendant});
      EXPECT_EQ(egg_events_[0].payload.GetString("img_path"), "");
      EXPECT_EQ(AnalyticsCount(kPendantExposure), 1u);
    } else {
      EXPECT_EQ(EggEventIds(),
                std::vector<unsigned>{typed::kNotifyHideEasterEgg});
      EXPECT_EQ(ShowingStates(), std::vector<bool>{false});
      EXPECT_EQ(AnalyticsCount(kPendantExposure), 0u);
      EXPECT_FALSE(AdvertisementModelHolds());
    }
    Finish();
  }
}

TEST_F(EasterEggDisplayTest, AHostThatRefusesThePendantEndsTheToastWithTheHide) {
  int asked = 0;
  // Call 5 answers true only the first time it is asked, which is for the toast. The second ask,
  // for the pendant, is refused.
  Model(kOperatingContentModel).SetCallHandler(5, [&](const Variant*, Variant*) {
    return ++asked == 1;  // the toast only
  });
  ShowUpTo(Face::kToast);
  ClearRecords();
  host::clock::Advance(5000);
  // Asked twice: once for the toast and once for the pendant that was refused.
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(EggEventIds(), std::vector<unsigned>{typed::kNotifyHideEasterEgg});
  EXPECT_EQ(AnalyticsCount(kPendantExposure), 0u);
  EXPECT_FALSE(AdvertisementModelHolds());
}

TEST_F(EasterEggDisplayTest, AnimationEndCallsOutsideTheRoad) {
  const auto type_params = [](Variant type) {
    Variant params = Variant::EmptyMap();
    params.Set("type", std::move(type));
    return params;
  };
  const struct {
    const char* name;
    bool null_params;
    Variant params;
    bool answer;
    bool hides_now;
    std::vector<uint64_t> armed;
    // The cases show that type 3 is accepted and changes nothing. Type 0, a missing type or a
    // non-map payload hide at once. No parameter returns false and hides. A repeated type 1 is
    // ignored, and type 2 during the toast arms the pendant time early.
    const char* line;
  } cases[] = {
      {"ui type 3", false, type_params(3), true, false, {}, "ui_type: 3"},
      {"ui type 0", false, type_params(0), true, true, {}, "invalid"},
      {"no type", false, Variant::EmptyMap(), true, true, {}, "invalid"},
      {"not a map", false, Variant("1"), true, true, {}, "invalid"},
      {"no parameter", true, Variant(), false, true, {},
       "param err or no ad info"},
      {"the toast's end again", false, type_params(1), true, false, {},
       "ignore, now showing state: 1 != kAdvNoShow"},
      {"the pendant's end during the toast", false, type_params(2), true, false,
       {30000}, "ui_type: 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ShowUpTo(Face::kToast);
    // Still inside the toast's 5000 ms time when the call comes.
    host::clock::Advance(1000);
    ClearRecords();
    Variant result;
    EXPECT_EQ(biz_->Call(typed::kInvokeEasterEggAnimationDidEnd,
                         c.null_params ? nullptr : &c.params, &result),
              c.answer);
    // The call never fills in a result.
    EXPECT_TRUE(result.IsNull());
    EXPECT_TRUE(host_.HasLog(c.line));
    EXPECT_EQ(armed_, c.armed);
    EXPECT_EQ(Hides(), c.hides_now ? 1u : 0u);
    // Whatever the call was, the egg ends exactly once.
    RunOut();
    EXPECT_EQ(Hides() + Pendants(), 1u);
    EXPECT_TRUE(Notices().empty());
    Finish();
  }
}

TEST_F(EasterEggDisplayTest, AnimationEndsAfterTheHideAreRefused) {
  ShowUpTo(Face::kPendant);
  host::clock::Advance(30000);
  ASSERT_EQ(Hides(), 1u);
  for (uint32_t type : {1u, 2u, 0u}) {
    SCOPED_TRACE(type);
    ClearRecords();
    // Once the egg is hidden, every type is refused, with a level 1 log, and nothing is armed or
    // fired.
    EXPECT_FALSE(AnimationEnd(type));
    EXPECT_TRUE(host_.HasLog(1, "param err or no ad info"));
    EXPECT_TRUE(armed_.empty());
    EXPECT_TRUE(egg_events_.empty());
  }
}

// Every request that ends the display, in every state the egg can be in.
struct HideRequest {
  const char* name;
  std::function<void(EasterEggDisplayTest&)> request;
};

const HideRequest kHideRequests[] = {
    {"withdrawal",
     [](EasterEggDisplayTest& t) { t.Withdraw(EasterEggTest::Ids("t1", "m1")); }},
    {"switch off",
     [](EasterEggDisplayTest& t) {
       // Turns the main switch off in the config, then fires the config event so the module reads
       // it.
       t.host_.SetConfig("adv_ability", "adv_easter_egg_main_switch", false);
       t.Model(kConfigModel).FireWithoutPayload(1);
     }},
    {"host disallows",
     [](EasterEggDisplayTest& t) {
       Variant payload = Variant::EmptyMap();
       payload.Set("group_id", "inmeeting");
       payload.Set("enable_advertisement", false);
       t.Model(kCommonSettingModel).Fire(0, payload);
     }},
    {"conflict",
     [](EasterEggDisplayTest& t) { t.Model(kMeetingModel).Fire(14, Variant(true)); }},
};

TEST_F(EasterEggDisplayTest, AHideRequestEndsTheEggOnceInEveryState) {
  for (Face face : {Face::kEntering, Face::kToast, Face::kPendant}) {
    for (const HideRequest& r : kHideRequests) {
      SCOPED_TRACE(std::string(FaceName(face)) + ", " + r.name);
      ShowUpTo(face);
      ClearRecords();
      r.request(*this);
      if (face == Face::kEntering) {
        // Nothing is fired while the toast slides in; the record stays held.
        EXPECT_EQ(Hides(), 0u);
        EXPECT_TRUE(ShowingStates().empty());
        EXPECT_TRUE(AdvertisementModelHolds());
        EXPECT_TRUE(AnimationEnd(1));
        EXPECT_TRUE(armed_.empty());
      }
      EXPECT_EQ(EggEventIds(), std::vector<unsigned>{typed::kNotifyHideEasterEgg});
      EXPECT_EQ(ShowingStates(), std::vector<bool>{false});
      RunOut();
      EXPECT_EQ(Hides(), 1u);
      EXPECT_EQ(Pendants(), 0u);
      EXPECT_TRUE(Notices().empty());
      // The exposures logged before ClearRecords are not counted; a hide must log no new exposure.
      EXPECT_EQ(AnalyticsCount(kToastExposure), 0u);
      EXPECT_EQ(AnalyticsCount(kPendantExposure), 0u);
      Finish();
    }
  }
}

TEST_F(EasterEggDisplayTest, AnAlertInAnyStateLeavesTheRoadAsItIs) {
  for (Face face : {Face::kEntering, Face::kToast, Face::kPendant}) {
    SCOPED_TRACE(FaceName(face));
    ShowUpTo(face);
    // An alert that comes and goes neither hides the egg nor moves its timers.
    SetAlertShowing(true);
    SetAlertShowing(false);
    EXPECT_EQ(Hides(), 0u);
    if (face == Face::kEntering) AnimationEnd(1);
    host::clock::Advance(5000);
    if (face != Face::kPendant) AnimationEnd(2);
    host::clock::Advance(30000);
    // The usual course follows: one pendant, one hide and one shown notice.
    EXPECT_EQ(Pendants(), 1u);
    EXPECT_EQ(Hides(), 1u);
    EXPECT_EQ(Notices().size(), 1u);
    Finish();
  }
}

TEST_F(EasterEggDisplayTest, LeavingInAnyStateHidesTheEggAndFreesTheNextMeeting) {
  for (Face face : {Face::kEntering, Face::kToast, Face::kPendant}) {
    SCOPED_TRACE(FaceName(face));
    ShowUpTo(face);
    ClearRecords();
    LeaveMeeting();
    EXPECT_EQ(EggEventIds(), std::vector<unsigned>{typed::kNotifyHideEasterEgg});
    EXPECT_EQ(ShowingStates(), std::vector<bool>{false});
    EXPECT_FALSE(AdvertisementModelHolds());
    // Leaving with the egg on screen reports it as left with its timer.
    EXPECT_EQ(NoShows(), (std::vector<NoShow>{{"t1", "2"}}));
    // A late report of the old toast's animation changes nothing.
    EXPECT_FALSE(AnimationEnd(1));
    RunOut();
    EXPECT_EQ(Hides(), 1u);
    EXPECT_EQ(Pendants(), 0u);

    ClearRecords();
    // A new meeting frees the egg: the module accepted only one egg per meeting, and a new task
    // shows after the delay.
    JoinMeeting(9002);
    MaterialFixture next;
    next.task_id = "t2";
    Push(next);
    host::clock::Advance(3000);
    EXPECT_EQ(EggEventIds(),
              std::vector<unsigned>{typed::kNotifyShowEasterEggToast});
    Finish();
  }
}

TEST_F(EasterEggDisplayTest, JoiningDuringTheEntryAnimationEndsIt) {
  ShowUpTo(Face::kEntering);
  ClearRecords();
  // Unlike the hide requests, a join during the entry animation fires the hide at once, and the
  // later animation end is refused.
  Join(9002);  // the host reports a join within the meeting
  EXPECT_EQ(EggEventIds(), std::vector<unsigned>{typed::kNotifyHideEasterEgg});
  EXPECT_EQ(ShowingStates(), std::vector<bool>{false});
  EXPECT_FALSE(AnimationEnd(1));
  EXPECT_TRUE(armed_.empty());
}

TEST_F(EasterEggDisplayTest, AnAppBoxAnswerNeverRearmsTheEggOnScreen) {
  MaterialFixture fixture;
  // Redirect type "5" makes the app box's answer the step that arms the show delay.
  fixture.redirect_type = "5";
  Variant answer = Variant::EmptyMap();
  answer.Set("open_app_id", "app42");
  answer.Set("extension_id", "extension:appbox.app42");
  for (Face face : {Face::kEntering, Face::kToast, Face::kPendant}) {
    SCOPED_TRACE(FaceName(face));
    Start();
    JoinMeeting();
    Push(fixture);
    CompleteDownloads();
    Model(kAppboxModel).Fire(0, answer);
    // The first answer arms the show delay.
    ASSERT_EQ(armed_.size(), 1u);
    host::clock::Advance(3000);
    ASSERT_EQ(EggEventCount(typed::kNotifyShowEasterEggToast), 1u);
    if (face != Face::kEntering) AnimationEnd(1);
    if (face == Face::kPendant) {
      host::clock::Advance(5000);
      AnimationEnd(2);
    }
    const size_t armed = armed_.size();
    const int stopped = stopped_;
    // A second answer after the toast has shown is refused whatever the face: nothing is armed or
    // stopped.
    Model(kAppboxModel).Fire(0, answer);
    // Refused as the intake refuses: this meeting has shown its egg.
    EXPECT_TRUE(host_.HasLog(6, "[adv] advertisement has shown before!"));
    EXPECT_EQ(armed_.size(), armed);
    EXPECT_EQ(stopped_, stopped);
    // The running face goes on to its end.
    if (face == Face::kEntering) AnimationEnd(1);
    if (face != Face::kPendant) {
      host::clock::Advance(5000);
      AnimationEnd(2);
    }
    host::clock::Advance(30000);
    EXPECT_EQ(Hides(), 1u);
    RunOut();
    EXPECT_EQ(EggEventCount(typed::kNotifyShowEasterEggToast), 1u);
    EXPECT_EQ(Notices().size(), 1u);
    EXPECT_EQ(AnalyticsCount(kToastExposure), 1u);
    Finish();
  }
}

TEST_F(EasterEggDisplayTest, AReleaseAfterAHitDuringTheEntryDoesNotShowItAgain) {
  ShowUpTo(Face::kEntering);
  // A hit during the entry animation is held until the animation ends.
  Model(kMeetingModel).Fire(14, Variant(true));  // hit: latched, hide waits
  ClearRecords();
  SetAlertShowing(false);  // a release tries again
  // The retry sees the egg on screen and arms nothing.
  EXPECT_TRUE(host_.HasLog(6, "ignore, egg on screen"));
  EXPECT_TRUE(armed_.empty());
  EXPECT_TRUE(AnimationEnd(1));
  EXPECT_EQ(EggEventIds(), std::vector<unsigned>{typed::kNotifyHideEasterEgg});
  RunOut();
  // The toast's delay elapsed before ClearRecords, and after it no toast is fired again.
  EXPECT_EQ(EggEventCount(typed::kNotifyShowEasterEggToast), 0u);
  EXPECT_TRUE(Notices().empty());
}

}  // namespace
}  // namespace advertisements
