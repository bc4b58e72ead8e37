// The easter egg on screen through the dlopen'ed module: the demo's
// scenarios of the egg's view model, conflict watch and external app play
// to the end, and their traces show each road in its order; the alert step
// refuses what no user could answer.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/testing/scenario_runner.h"
#include "host/testing/trace_recorder.h"
#include "tests/integration/integration_support.h"

namespace {

using integration::IndexOf;
using integration::ScenariosDir;
using host::testing::Scenario;
using Json = host::testing::TraceRecorder::Json;

// Matched against the "type" of prop, action and alert entries and the context_view_model_type of
// the opened web page, so every road below is tied to the egg's view model.
constexpr int kViewModelType = 0x22aa417a;
constexpr int kToastProp = 0x8b5c7;
constexpr int kPendantProp = 0x43d1f;
constexpr int kHideProp = 0x3b43f;
// Extension id carried by the visibility entries; the roads expect it once true and once false.
constexpr char kEgg[] = "extension:advertisements.easter_egg";
constexpr char kNoticePath[] = "/v2/activity-logic/adverting/client-event-notice";

class EasterEggViewScenarioTest : public integration::ScenarioFixture {
 protected:
  // Each entry found after the one before it; -1 for the first one missing.
  int InOrder(const std::vector<std::pair<std::string, Json>>& road) {
    // Takes one copy of the trace, so every search in the road runs over the same entries.
    const std::vector<Json> entries = trace_.Entries();
    // Starting from -1 lets the first step match any entry; IndexOf searches only after the index
    // it is given.
    int at = -1;
    for (size_t i = 0; i < road.size(); ++i) {
      // Each search begins after the previous match, so the road's order is enforced and one entry
      // cannot satisfy two steps.
      at = IndexOf(entries, road[i].first, road[i].second, at);
      // Returns the road index of the first step not found, so a failing EXPECT_EQ prints which
      // step broke; for example 3 means road[3] has no match after road[2]'s entry.
      if (at < 0) return static_cast<int>(i);
    }
    // -1 means every step was found in order, which is what each test expects.
    return -1;
  }
};

TEST_F(EasterEggViewScenarioTest, TheViewScenarioShowsClicksAndClosesTheEgg) {
  // The scenario must play to its end before the trace is read; a failing step's error is printed.
  ASSERT_TRUE(PlayFile("easter_egg_view.json")) << runner_->error();
  EXPECT_EQ(InOrder({
                {"log", {{"text", "[adv] screen share on: 1"}}},
                {"log", {{"text", "try show egg"}}},
                {"visibility", {{"id", kEgg}, {"visible", true}}},
                {"prop", {{"type", kViewModelType}, {"id", kToastProp}}},
                {"request", {{"path", kNoticePath}}},
                {"action", {{"type", kViewModelType}, {"id", 0x69019}}},
                {"open_web_page",
                 {{"url", "https://ads.zorvan.test/landing"},
                  {"context_view_model_type", kViewModelType}}},
                {"prop", {{"type", kViewModelType}, {"id", kPendantProp}}},
                {"analytics", {{"name", "e#meeting_easteregg_ad_click"}}},
                {"request", {{"path", kNoticePath}}},
                {"prop", {{"type", kViewModelType}, {"id", kHideProp}}},
                {"visibility", {{"id", kEgg}, {"visible", false}}},
                {"analytics", {{"name", "e#meeting_easteregg_ad_close"}}},
            }),
            -1);
  // The web page names who opened it.
  const auto pages = trace_.EntriesOfKind("open_web_page");
  // Exactly one page is opened on this road, so pages[0] is that one.
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0]["params"]["source"], "inmeeting_advertisements");
  // The page is opened with an empty options object.
  EXPECT_EQ(pages[0]["options"], Json::object());
}

TEST_F(EasterEggViewScenarioTest, TheConflictScenarioHoldsHidesAndReportsTheBackground) {
  ASSERT_TRUE(PlayFile("easter_egg_conflict.json")) << runner_->error();
  EXPECT_EQ(InOrder({
                {"log", {{"text", "SidebarAppOpened"}}},
                {"log", {{"text", "hit conflict"}}},
                {"log", {{"text", "OnEventSidebarAppClosed"}}},
                {"visibility", {{"id", kEgg}, {"visible", true}}},
                {"log", {{"text", "[adv] screen share on: 1"}}},
                {"prop", {{"id", kHideProp}}},
                {"visibility", {{"id", kEgg}, {"visible", false}}},
                {"log", {{"text", "[adv] in background duration: 15"}}},
                {"log", {{"text", "[adv] in background duration: 20"}}},
                {"analytics", {{"name", "e#meeting_background_keep"}}},
            }),
            -1);
  // Only two visibility changes happen, the show and the hide, so the conflict held the egg back
  // instead of showing and hiding it an extra time.
  EXPECT_EQ(trace_.EntriesOfKind("visibility").size(), 2u);
}

TEST_F(EasterEggViewScenarioTest, TheTargetsScenarioAsksBeforeAnExternalAppAndOpensTheSidebarApp) {
  ASSERT_TRUE(PlayFile("easter_egg_external_app.json")) << runner_->error();
  const auto alerts = trace_.EntriesOfKind("alert");
  // Two alerts: the first is answered with cancel, the second with confirm, as the road below
  // shows.
  ASSERT_EQ(alerts.size(), 2u);
  EXPECT_EQ(alerts[0]["content"], "Leave the meeting to open the partner app?");
  EXPECT_EQ(alerts[0]["type"], kViewModelType);
  EXPECT_EQ(InOrder({
                {"alert", Json::object()},
                {"log", {{"text", "cancel to open other app"}}},
                {"alert", Json::object()},
                {"log", {{"text", "confirm to open other app"}}},
                {"log", {{"text", "do open third app"}}},
                {"visibility", {{"id", kEgg}, {"visible", false}}},
            }),
            -1);
  // Confirming the external app opens no web page.
  EXPECT_TRUE(trace_.EntriesOfKind("open_web_page").empty());
  // The app-box egg of the second meeting opens in the sidebar.
  const auto openings = trace_.EntriesOfKind("sidebar_open");
  ASSERT_EQ(openings.size(), 1u);
  EXPECT_EQ(openings[0]["info"]["extension_id"], "extension:appbox.app42");
  // The sidebar opening carries a false flag.
  EXPECT_EQ(openings[0]["flag"], false);
}

TEST_F(EasterEggViewScenarioTest, AnAlertAnswerWithoutAnAlertFails) {
  // A lone alert_answer step with no alert before it.
  Scenario scenario = integration::Parsed(R"({"do": "alert_answer", "button": 2})");
  EXPECT_FALSE(runner_->Play(scenario));
  // The runner's error must name the missing alert, not fail for some other reason.
  EXPECT_NE(runner_->error().find("no alert is waiting"), std::string::npos)
      << runner_->error();
}

}  // namespace
