// The home banner through the module loaded with dlopen, without its layout:
// the demo's banner scenario read back line by line, and the contact
// invitation a banner can lead to.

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

constexpr char kExtension[] = "advertisements:extension:home_banner";
constexpr int kBannerViewModelType = 0x1c472727;
constexpr int kContent = 10053;
constexpr int kBannerShow = 0xfcbda;
constexpr int kTitleColour = 0x5fc1f;
constexpr int kBackgroundColour = 0x33539;
constexpr int kLightTheme = 0xd0801;
constexpr int kClick = 0x9ac77;

class HomeBannerScenarioTest : public integration::ScenarioFixture {
 protected:
  // Where the next entry of `kind` with `fields` after `from` is; fails the
  // test when there is none.
  int Next(const std::string& kind, const Json& fields, int from) {
    const int at = IndexOf(entries_, kind, fields, from);
    EXPECT_GE(at, 0) << kind << " " << fields.dump() << " after line " << from;
    return at;
  }
  int Count(const std::string& kind, const Json& fields, int from, int to) const {
    int n = 0;
    for (int at = IndexOf(entries_, kind, fields, from); at >= 0 && at < to;
         at = IndexOf(entries_, kind, fields, at)) {
      ++n;
    }
    return n;
  }

  std::vector<Json> entries_;
};

// The banner's whole road in the host's order: the data the host's event
// brings, reported once; the colours following the theme; the refresh when
// the page is shown again; one click opening the browser, a second inside
// the threshold doing nothing; the close reaching the host, which hides the
// slot.
TEST_F(HomeBannerScenarioTest, TheBannerScenarioShowsClicksAndClosesTheBanner) {
  Scenario scenario;
  std::string error;
  ASSERT_TRUE(scenario.Load(ScenariosDir() + "/home_banner.json", &error)) << error;
  ASSERT_TRUE(runner_->Play(scenario)) << runner_->error();
  entries_ = trace_.Entries();

  const int shown = Next("result", {{"step", "show"}, {"visible", false}, {"frame", nullptr}}, -1);
  ASSERT_GE(shown, 0);
  const Json view_model = entries_[shown]["view_model"];

  // The banner arrives: the slot shows, the UI data and colours follow.
  const int arrived = Next("event", {{"model", kContent}, {"event", 0}}, shown);
  const int told = Next("host_call", {{"model", 685}, {"call", 9}, {"in", true}}, arrived);
  const int visible = Next("visibility", {{"id", kExtension}, {"visible", true}}, told);
  const int ui = Next("prop", {{"view_model", view_model}, {"id", kBannerShow}}, arrived);
  ASSERT_GE(ui, 0);
  const Json& data = entries_[ui]["value"];
  EXPECT_EQ(data["OperatingBannerBannerShowFields_kIntegerId"], 4201);
  EXPECT_EQ(data["OperatingBannerBannerShowFields_kStringTitle"], "Meet better");
  EXPECT_EQ(data["OperatingBannerBannerShowFields_kStringPicMd5"], "abc123");
  EXPECT_EQ(data["OperatingBannerBannerShowFields_kBooleanWholeBannerClickable"], true);
  const int light = Next("state", {{"id", kTitleColour}, {"value", "#FF112233"}}, ui);
  Next("state", {{"id", kBackgroundColour}, {"value", "#FFFAFAFA"}}, ui);
  const int exposed = Next("business_report",
                           {{"report", "banner_exposure"}, {"id", "4201"}, {"business_id", "1"}},
                           light);
  EXPECT_LT(visible, exposed);
  const int loaded = Next("extension_command",
                          {{"id", kExtension}, {"name", "BannerImageLoadedCommand"}}, exposed);

  // The theme switches the colours.
  const int theme = Next("step", {{"name", "ui"}, {"theme", 2}}, loaded);
  const int dark = Next("state", {{"id", kTitleColour}, {"value", "#FFEEDDCC"}}, theme);
  Next("state", {{"id", kBackgroundColour}, {"value", "#FF202020"}}, theme);
  Next("state", {{"id", kLightTheme}, {"value", false}}, theme);

  // Shown again: the host is asked for the banner anew and its answer
  // replaces the UI data.
  const int again = Next("step", {{"name", "lifecycle"}, {"to", 5}}, dark);
  const int refresh = Next("host_call",
                           {{"model", kContent},
                            {"call", 0},
                            {"in", {{"bm_id", 1}, {"cache_only", false}}},
                            {"with_result", false}},
                           Next("host_call", {{"model", 504}, {"call", 9}}, again));
  const int refreshed = Next("prop", {{"view_model", view_model}, {"id", kBannerShow}}, refresh);
  ASSERT_GE(refreshed, 0);
  EXPECT_EQ(entries_[refreshed]["value"]["OperatingBannerBannerShowFields_kStringTitle"],
            "Meet better, together");
  // One exposure per arrival.
  EXPECT_EQ(Count("business_report", {{"report", "banner_exposure"}}, shown, again), 1);

  // One click opens the browser and is reported; the next, 100 ms later, is
  // only heard.
  const int first_click = Next("step", {{"name", "view_action"}, {"action", kClick}}, refreshed);
  const int opened = Next("open_web_page", {{"url", "https://www.example.test/spring"}}, first_click);
  ASSERT_GE(opened, 0);
  EXPECT_EQ(entries_[opened]["params"]["source"], "main_view_banner");
  const int clicked = Next("business_report", {{"report", "banner_click"}, {"click_type", 1}}, opened);
  const int second_click = Next("step", {{"name", "view_action"}, {"action", kClick}}, clicked);
  const int close = Next("step", {{"name", "view_action"}, {"action", 0x896df}}, second_click);
  EXPECT_EQ(Count("action", {{"id", kClick}}, second_click, close), 1);
  EXPECT_EQ(Count("open_web_page", Json::object(), second_click, close), 0);
  EXPECT_EQ(Count("business_report", Json::object(), second_click, close), 0);

  // The close reaches the host; its hide event takes the slot away.
  const int cleared = Next("host_call",
                           {{"model", kContent},
                            {"call", 1},
                            {"in", {{"bm_id", 1}, {"clear_cache", true}, {"id", 4201}}}},
                           close);
  Next("business_report", {{"report", "banner_click"}, {"click_type", 2}}, cleared);
  const int hide_event = Next("event", {{"model", kContent}, {"event", 1}}, cleared);
  Next("host_call", {{"model", 685}, {"call", 9}, {"in", false}}, hide_event);
  Next("visibility", {{"id", kExtension}, {"visible", false}}, hide_event);
  EXPECT_EQ(entries_.back()["name"], "done");
}

// A banner leading to the contact invitation opens the host's invitation
// with the banner's context and the home page as its origin, and no page.
TEST_F(HomeBannerScenarioTest, AnInvitationBannerTracesTheInvitationInsteadOfAPage) {
  const std::string steps = std::string(R"(
      {"do": "host_model", "model": 10053},
      {"do": "load"}, {"do": "activate"}, {"do": "create_runtime"}, {"do": "activate_runtime"},
      {"do": "show", "point": "contributes:app.home_banner", "extension": ")") +
                            kExtension + R"(",
       "params": {"bm_id": 2}, "view": "none", "as": "banner"},
      {"do": "host_event", "model": 10053, "event": 0,
       "payload": {"bm_id": 2, "id": 77, "name": "Invite", "scheme_type": 2,
                   "scheme": "zorvan://page/company_contact_invite"}},
      {"do": "view_action", "as": "banner", "action": "0x9ac77"})";
  Scenario scenario = integration::Parsed(steps);
  ASSERT_TRUE(runner_->Play(scenario)) << runner_->error();
  entries_ = trace_.Entries();

  const int shown = Next("result", {{"step", "show"}}, -1);
  ASSERT_GE(shown, 0);
  const int click = Next("step", {{"name", "view_action"}}, shown);
  const int invite = Next("invite", {{"origin", "zorvan://page/home"}}, click);
  ASSERT_GE(invite, 0);
  EXPECT_EQ(entries_[invite]["context_view_model_type"], kBannerViewModelType);
  const int end = static_cast<int>(entries_.size());
  EXPECT_EQ(Count("page_push", Json::object(), click, end), 0);
  EXPECT_EQ(Count("business_report", {{"report", "banner_click"}}, click, end), 0);
}

}  // namespace
