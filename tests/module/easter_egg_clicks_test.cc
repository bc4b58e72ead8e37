// What a click on a shown easter egg opens for each redirect type and
// hotspot, the collapse of a clicked toast into its pendant, the external
// app's confirmation, and the close in every state of the display.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/common/sidebar_control.h"
#include "tests/module/module_test_support.h"

namespace advertisements {
namespace {

using base::variant::Variant;
using host::testing::MaterialFixture;
using testing::EasterEggTest;
namespace typed = TypedBizModel::InmeetingAdvertisements;

// The analytics event names the helpers below filter on; clicks and closes are recorded under
// separate names, so Clicks() and Closes() never see each other's events.
constexpr char kClickEvent[] = "e#meeting_easteregg_ad_click";
constexpr char kCloseEvent[] = "e#meeting_easteregg_ad_close";

// Adds thin wrappers over CallBiz for the click and close invocations, plus readers that turn the
// recorded analytics and notices into plain values that EXPECT_EQ can compare whole.
class EasterEggClickTest : public EasterEggTest {
 public:
  // The hotspot goes in as the params' type; the returned bool is the module's answer to the
  // invocation, which the tests compare against the outcome each case expects.
  bool Click(uint32_t hotspot) {
    typed::OpenAdvertisementsParams params;
    params.SetType(hotspot);
    return CallBiz(typed::kInvokeOpenAdvertisements, &params);
  }
  // The UI type is passed the same way; the tests use 1 for the toast, 2 for the pendant and 0 for
  // none.
  bool Close(uint32_t ui_type) {
    typed::AdvertisementsUITypeParams params;
    params.SetType(ui_type);
    return CallBiz(typed::kInvokeClickCloseEasterEgg, &params);
  }

  // (task id, hotspot) of every click recorded.
  std::vector<std::pair<std::string, std::string>> Clicks() const {
    std::vector<std::pair<std::string, std::string>> out;
    // properties.at throws when a key is absent, so a click event without a task id or hotspot
    // fails the test instead of yielding an empty pair.
    for (const auto& event : host_.AnalyticsNamed(kClickEvent)) {
      out.emplace_back(event.properties.at("task_id"),
                       event.properties.at("easteregg_click_hotspot"));
    }
    return out;
  }
  std::vector<std::pair<std::string, std::string>> Closes() const {
    std::vector<std::pair<std::string, std::string>> out;
    // Same shape as Clicks(), but the hotspot is read from the close event's own property name.
    for (const auto& event : host_.AnalyticsNamed(kCloseEvent)) {
      out.emplace_back(event.properties.at("task_id"),
                       event.properties.at("easteregg_close_hotspot"));
    }
    return out;
  }
  // Returns the event_type of each notice in the order sent; the tests expect 1 for the "shown"
  // notice and 2 for the "closed" one.
  std::vector<int64_t> NoticeEventTypes() const {
    std::vector<int64_t> out;
    for (const auto& notice : Notices()) {
      out.push_back(notice.content["event_type"].AsInteger());
    }
    return out;
  }
};

// A click on the toast's link: every redirect type that opens or is only
// logged still collapses the toast and records the click; a target that
// cannot open ends the click with false and nothing else.
TEST_F(EasterEggClickTest, EachRedirectTypeOpensItsTargetOrEndsTheClick) {
  // The fields are: a trace name, a change to the default material, the expected answer from
  // Click(1), the expected egg events before the pendant, and a log substring that must appear.
  struct Case {
    const char* name;
    std::function<void(MaterialFixture&)> change;
    bool answer;
    std::vector<unsigned> events;  // besides the pendant
    const char* line;
  };
  // Each case starts from the default fixture, which opens a web page, and changes only what it
  // names; the answer is false only where the target lacks what it needs to open.
  const std::vector<Case> cases = {
      {"web page", [](MaterialFixture&) {}, true, {typed::kNotifyOpenWebPage},
       "redirect_href: https://ads.zorvan.test/landing"},
      {"web page without address",
       [](MaterialFixture& f) { f.redirect_href = ""; }, false, {},
       "redirect_href is empty"},
      {"not supported", [](MaterialFixture& f) { f.redirect_type = "2"; }, true, {},
       "not support"},
      {"none", [](MaterialFixture& f) { f.redirect_type = "0"; }, true, {},
       "unknown redirect_type"},
      {"not a number", [](MaterialFixture& f) { f.redirect_type = "abc"; }, true, {},
       "unknown redirect_type"},
      {"above the known", [](MaterialFixture& f) { f.redirect_type = "7"; }, true,
       {}, "redirect: 7"},
      {"mini program",
       [](MaterialFixture& f) {
         // A mini program needs both its id and its url; the case below drops the url and must
         // fail.
         f.redirect_type = "3";
         f.mini_program_original_id = "gh_1";
         f.mini_program_original_url = "pages/a";
       },
       true, {typed::kNotifyOpenMiniProgram}, "redirect: 3"},
      {"mini program without its address",
       [](MaterialFixture& f) {
         f.redirect_type = "3";
         f.mini_program_original_id = "gh_1";
       },
       false, {}, "err ori_id: gh_1 ,ori_url: "},
      {"external app", [](MaterialFixture& f) { f.redirect_type = "4"; }, true,
       {typed::kNotifyShowOpenThirdAppAlert}, "redirect: 4"},
      {"external app without links",
       [](MaterialFixture& f) {
         f.redirect_type = "4";
         // Clearing all three links leaves the external app nothing to open.
         f.u_link = f.deep_link = f.h5 = "";
       },
       false, {}, "dont have valid third app info"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MaterialFixture fixture;
    c.change(fixture);
    // ClearRecords after BringEggUp keeps only what the click itself causes in the compared
    // records.
    BringEggUp(EggFace::kToast, fixture);
    ClearRecords();
    EXPECT_EQ(Click(1), c.answer);
    EXPECT_TRUE(host_.HasLog(c.line));
    std::vector<unsigned> expected = c.events;
    // A true answer means the toast collapsed, so the pendant event follows the target's event;
    // for example, "web page" expects {OpenWebPage, ShowPendant} and "none" expects only
    // {ShowPendant}.
    if (c.answer) {
      expected.push_back(typed::kNotifyShowPendant);
      EXPECT_EQ(Clicks(), (std::vector<std::pair<std::string, std::string>>{
                              {"t1", "1"}}));
      // The click stops at least one timer; EXPECT_GE leaves room for more than one to be stopped.
      EXPECT_GE(stopped_, 1);
    } else {
      EXPECT_TRUE(Clicks().empty());
    }
    EXPECT_EQ(EggEventIds(), expected);
    // Finish ends this egg so that the next case brings up a fresh one.
    Finish();
  }
}

TEST_F(EasterEggClickTest, TheOpenedTargetsCarryTheAdvertisementsData) {
  MaterialFixture fixture;
  BringEggUp(EggFace::kToast, fixture);
  ClearRecords();
  // Hotspot 2, the toast image, opens the same target as the link.
  ASSERT_TRUE(Click(2));
  // The target's event comes first because the pendant event is appended after it.
  ASSERT_EQ(egg_events_[0].id, typed::kNotifyOpenWebPage);
  EXPECT_EQ(egg_events_[0].payload.GetString("redirect_href"),
            "https://ads.zorvan.test/landing");
  Finish();

  // The same fixture is reused after Finish; only the redirect fields change, so the href left in
  // place must not leak into the mini program's payload.
  fixture.redirect_type = "3";
  fixture.mini_program_original_id = "gh_1";
  fixture.mini_program_original_url = "pages/a";
  BringEggUp(EggFace::kToast, fixture);
  ClearRecords();
  ASSERT_TRUE(Click(2));
  ASSERT_EQ(egg_events_[0].id, typed::kNotifyOpenMiniProgram);
  EXPECT_EQ(egg_events_[0].payload.GetString("original_id"), "gh_1");
  EXPECT_EQ(egg_events_[0].payload.GetString("original_url"), "pages/a");
  Finish();

  // The alert's event carries nothing: the view model asks with its own texts.
  fixture.redirect_type = "4";
  BringEggUp(EggFace::kToast, fixture);
  ClearRecords();
  ASSERT_TRUE(Click(2));
  ASSERT_EQ(egg_events_[0].id, typed::kNotifyShowOpenThirdAppAlert);
  EXPECT_FALSE(egg_events_[0].has_payload);
}

// The app-box app opens in the meeting's sidebar from the app box's answer.
TEST_F(EasterEggClickTest, AnAppboxAppOpensInTheSidebarOnlyWithItsCompleteEntry) {
  const struct {
    const char* name;
    bool with_extension_id;
  } cases[] = {{"complete", true}, {"without extension id", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MaterialFixture fixture;
    fixture.redirect_type = "5";
    // The egg is built by hand rather than with BringEggUp so that the app box's answer can be
    // fired after the downloads and before the delay runs out.
    Start();
    JoinMeeting();
    Push(fixture);
    CompleteDownloads();
    Variant answer = Variant::EmptyMap();
    answer.Set("open_app_id", "app42");
    if (c.with_extension_id) answer.Set("extension_id", "extension:appbox.app42");
    answer.Set("app_name", "App");
    // The answer has no url; the url checked below therefore does not come from this map.
    Model(testing::kAppboxModel).Fire(0, answer);
    // Advancing 3000 ms passes the egg's delay, so the toast is shown whether or not the entry is
    // complete.
    host::clock::Advance(3000);
    if (!c.with_extension_id) {
      // An incomplete entry arms the egg all the same; only the click finds it
      // incomplete.
      ASSERT_EQ(EggEventCount(typed::kNotifyShowEasterEggToast), 1u);
    }
    // Ends the toast's entry animation so that the click lands on a displayed toast.
    ASSERT_TRUE(AnimationEnd(1));
    ClearRecords();
    const bool answered = Click(1);
    const auto openings = host::sidebar::Openings();
    if (c.with_extension_id) {
      EXPECT_TRUE(answered);
      ASSERT_EQ(openings.size(), 1u);
      EXPECT_EQ(openings[0].info.GetString("open_app_id"), "app42");
      EXPECT_EQ(openings[0].info.GetString("extension_id"), "extension:appbox.app42");
      EXPECT_EQ(openings[0].info.GetString("url"), "https://apps.zorvan.test/42");
      EXPECT_FALSE(openings[0].has_extra);
      // The sidebar opening gets no extra data, a false flag and empty text; only the info map
      // carries the app.
      EXPECT_FALSE(openings[0].flag);
      EXPECT_EQ(openings[0].text, "");
      EXPECT_FALSE(openings[0].has_second_extra);
      EXPECT_TRUE(host_.HasLog(6, "current open app id: app42"));
    } else {
      EXPECT_FALSE(answered);
      EXPECT_TRUE(openings.empty());
      EXPECT_TRUE(host_.HasLog(3, "invalid third-party app information"));
      // An incomplete entry also leaves no click analytics, as in every false answer of the first
      // test.
      EXPECT_TRUE(Clicks().empty());
    }
    Finish();
    // Reset clears the recorded openings so that the next case's Openings() starts empty.
    host::sidebar::Reset();
  }
}

// Only a click on the toast collapses it, and only into a valid pendant.
TEST_F(EasterEggClickTest, OnlyAToastClickSwitchesToThePendant) {
  const struct {
    const char* name;
    EggFace face;
    uint32_t hotspot;
    bool with_pendant;
    bool switches;
  } cases[] = {
      {"link", EggFace::kToast, 1, true, true},
      {"toast image", EggFace::kToast, 2, true, true},
      {"pendant image hotspot on the toast", EggFace::kToast, 3, true, false},
      {"no hotspot", EggFace::kToast, 0, true, false},
      {"toast without a pendant", EggFace::kToast, 1, false, false},
      {"pendant", EggFace::kPendant, 3, true, false},
      {"link hotspot on the pendant", EggFace::kPendant, 1, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MaterialFixture fixture;
    // Type "2" answers true without opening anything (see "not supported" above), so only the
    // pendant switch is observed.
    fixture.redirect_type = "2";
    // A bmp pendant is not a valid pendant, so the toast has nothing to collapse into.
    if (!c.with_pendant) fixture.pendant.format = "bmp";
    BringEggUp(c.face, fixture);
    ClearRecords();
    EXPECT_TRUE(Click(c.hotspot));
    EXPECT_EQ(EggEventCount(typed::kNotifyShowPendant), c.switches ? 1u : 0u);
    EXPECT_EQ(BizLogCount("click toast then switch to pendant mode immediately"),
              c.switches ? 1u : 0u);
    // The click is recorded with its own hotspot in every case, whether or not it switches.
    EXPECT_EQ(Clicks(), (std::vector<std::pair<std::string, std::string>>{
                            {"t1", std::to_string(c.hotspot)}}));
    // No case hides the egg; a click that does not switch leaves the current face up.
    EXPECT_EQ(EggEventCount(typed::kNotifyHideEasterEgg), 0u);
    Finish();
  }
}

// A click without an argument counts as hotspot 0; without an advertisement
// it ends at once.
TEST_F(EasterEggClickTest, AClickWithoutArgumentOrAdvertisementIsHandledSafely) {
  BringEggUp(EggFace::kToast);
  ClearRecords();
  // With no params the hotspot counts as 0, which the table above shows never switches to the
  // pendant.
  EXPECT_TRUE(CallBiz(typed::kInvokeOpenAdvertisements, nullptr));
  EXPECT_EQ(Clicks(), (std::vector<std::pair<std::string, std::string>>{{"t1", "0"}}));
  EXPECT_EQ(EggEventCount(typed::kNotifyShowPendant), 0u);
  Finish();

  // Started but never announced, so there is no advertisement: the click answers false before
  // recording anything.
  Start();
  ClearRecords();
  EXPECT_FALSE(Click(1));
  EXPECT_TRUE(host_.HasLog(1, "advertisement_info_ is err"));
  EXPECT_TRUE(Clicks().empty());
  Finish();

  // An empty redirect type is no advertisement to click.
  Start();
  JoinMeeting();
  // A record whose redirect type is the empty string is announced and its delay passed, yet the
  // click still treats it as no advertisement.
  Announce(Record({{"redirect_type", Variant("")}}));
  host::clock::Advance(3000);
  ClearRecords();
  EXPECT_FALSE(Click(1));
  EXPECT_TRUE(host_.HasLog(1, "advertisement_info_ is err"));
  EXPECT_TRUE(Clicks().empty());
}

// The host's operating-content model may refuse the pendant: the egg goes,
// and the click is still reported with its advertisement.
TEST_F(EasterEggClickTest, AClickWhosePendantIsRefusedStillNamesItsAdvertisement) {
  // Call 5 answers true while the toast comes up, then false, so that only the pendant request
  // made by the click is refused.
  Model(testing::kOperatingContentModel).SetCallAnswer(5, Variant(), true);
  BringEggUp(EggFace::kToast);
  Model(testing::kOperatingContentModel).SetCallAnswer(5, Variant(), false);
  ClearRecords();
  EXPECT_TRUE(Click(1));
  // A refused pendant hides the egg instead of collapsing it, and the click analytics still carry
  // task t1.
  EXPECT_EQ(EggEventCount(typed::kNotifyHideEasterEgg), 1u);
  EXPECT_EQ(Clicks(), (std::vector<std::pair<std::string, std::string>>{{"t1", "1"}}));
}

TEST_F(EasterEggClickTest, ConfirmingTheExternalAppOpensNothingAndAnswersTrue) {
  MaterialFixture fixture;
  fixture.redirect_type = "4";
  BringEggUp(EggFace::kToast, fixture);
  ClearRecords();
  // Confirmation emits no egg event and no sidebar opening; only the log line shows that it ran.
  EXPECT_TRUE(CallBiz(typed::kInvokeConfirmOpenThirdApp, nullptr));
  EXPECT_TRUE(host_.HasLog(6, "do open third app"));
  EXPECT_TRUE(egg_events_.empty());
  EXPECT_TRUE(host::sidebar::Openings().empty());
}

// The close in each state: the "closed" notice, the timer, the hide and the
// close analytics with the task id read before the hide clears it.
TEST_F(EasterEggClickTest, TheCloseButtonEndsTheEggWithItsNotice) {
  const struct {
    const char* name;
    EggFace face;
    uint32_t ui_type;
    bool analytics;
  } cases[] = {
      {"toast", EggFace::kToast, 1, true},
      {"pendant", EggFace::kPendant, 2, true},
      {"no ui type", EggFace::kPendant, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BringEggUp(c.face);
    ClearRecords();
    // Ui types 1 and 2 name the toast and the pendant; 0 names neither.
    EXPECT_TRUE(Close(c.ui_type));
    EXPECT_EQ(NoticeEventTypes(), std::vector<int64_t>{2});
    EXPECT_EQ(Notices()[0].content["task_id"].AsString(), "t1");
    // Exactly one timer is stopped by the close.
    EXPECT_EQ(stopped_, 1);
    EXPECT_EQ(EggEventIds(), std::vector<unsigned>{typed::kNotifyHideEasterEgg});
    EXPECT_EQ(ShowingStates(), std::vector<bool>{false});
    EXPECT_TRUE(host_.HasLog(6, "close egg task id: t1 by: " +
                                    std::to_string(c.ui_type)));
    if (c.analytics) {
      EXPECT_EQ(Closes(), (std::vector<std::pair<std::string, std::string>>{
                              {"t1", std::to_string(c.ui_type)}}));
    } else {
      EXPECT_TRUE(Closes().empty());
      // With ui type 0 the notice, the hide and the log still happen; only the analytics are
      // skipped, with the error logged.
      EXPECT_TRUE(host_.HasLog(1, "ui type err"));
    }
    // Nothing comes back.
    host::clock::Advance(10 * 60 * 1000);
    EXPECT_EQ(EggEventIds().size(), 1u);
    Finish();
  }
}

// A close during the toast's entry animation is kept for the animation's end,
// so that the closed toast never comes back as a pendant.
TEST_F(EasterEggClickTest, ACloseDuringTheEntryAnimationHidesAtItsEnd) {
  // kEntering leaves the toast in its entry animation, with AnimationEnd not yet called.
  BringEggUp(EggFace::kEntering);
  ClearRecords();
  EXPECT_TRUE(Close(1));
  EXPECT_EQ(NoticeEventTypes(), std::vector<int64_t>{2});
  // The notice and the analytics go at once, but the hide waits for the animation to end.
  EXPECT_TRUE(egg_events_.empty());
  EXPECT_EQ(Closes(), (std::vector<std::pair<std::string, std::string>>{{"t1", "1"}}));
  // At the animation's end the kept close hides the toast instead of letting it collapse into a
  // pendant.
  EXPECT_TRUE(AnimationEnd(1));
  EXPECT_EQ(EggEventIds(), std::vector<unsigned>{typed::kNotifyHideEasterEgg});
  host::clock::Advance(10 * 60 * 1000);
  EXPECT_EQ(EggEventIds().size(), 1u);
}

// The close notice waits for the "shown" notice's answer and then goes.
TEST_F(EasterEggClickTest, ACloseWhileTheShownNoticeIsUnansweredSendsBoth) {
  Start();
  // AnnounceEgg is used without BringEggUp so that the backend's answer to the "shown" notice
  // stays pending.
  AnnounceEgg(host::testing::MaterialFixture());
  // AnnounceEgg asserts internally; stop here if any of its assertions failed.
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(AnimationEnd(1));
  EXPECT_EQ(NoticeEventTypes(), std::vector<int64_t>{1});
  EXPECT_TRUE(Close(1));
  // While the "shown" notice is unanswered, the close notice is held back rather than sent.
  EXPECT_EQ(NoticeEventTypes(), std::vector<int64_t>{1});
  // Pumping answers the pending request, which releases the held close notice.
  host::testing::FixtureBackend::Pump();
  EXPECT_EQ(NoticeEventTypes(), (std::vector<int64_t>{1, 2}));
  // The close was queued, so no "is requesting" line was logged.
  EXPECT_FALSE(host_.HasLog("is requesting"));
}

TEST_F(EasterEggClickTest, ACloseWithoutAnAdvertisementSendsNoNotice) {
  BringEggUp(EggFace::kPendant);
  host::clock::Advance(30000);  // the pendant's time: the egg is gone
  ClearRecords();
  EXPECT_TRUE(Close(2));
  EXPECT_TRUE(Notices().empty());
  EXPECT_TRUE(egg_events_.empty());
  // With the egg gone the task id is empty, yet the close is still reported with hotspot 2.
  EXPECT_EQ(Closes(), (std::vector<std::pair<std::string, std::string>>{{"", "2"}}));
}

TEST_F(EasterEggClickTest, ACloseWhoseParamIsNotAMapChangesNothing) {
  BringEggUp(EggFace::kToast);
  ClearRecords();
  // Integer, string and boolean params are each refused with false.
  for (const Variant& wrong : {Variant(int64_t{1}), Variant("type"), Variant(true)}) {
    EXPECT_FALSE(CallBiz(typed::kInvokeClickCloseEasterEgg, &wrong));
  }
  EXPECT_FALSE(CallBiz(typed::kInvokeClickCloseEasterEgg, nullptr));
  // Four rejections: the three wrong variants above plus the null param.
  EXPECT_EQ(BizLogCount("param is err"), 4u);
  EXPECT_TRUE(Notices().empty());
  EXPECT_TRUE(egg_events_.empty());
  EXPECT_TRUE(Closes().empty());
  // No timer is stopped, so the egg stays exactly as it was.
  EXPECT_EQ(stopped_, 0);
}

}  // namespace
}  // namespace advertisements
