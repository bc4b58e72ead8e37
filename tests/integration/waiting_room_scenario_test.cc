// The waiting-room advertisement played end to end through the module loaded
// with dlopen: the demo's scenario in the order the host sees it, and the
// ability-configuration step reaching only the listeners registered.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/testing/scenario_runner.h"
#include "host/testing/trace_recorder.h"
#include "tests/integration/integration_support.h"
#include "util/crypto.h"

namespace {

using host::testing::Scenario;
using integration::IndexOf;
using integration::ScenariosDir;
using Json = host::testing::TraceRecorder::Json;

constexpr int kViewModelType = 0x163bc7f4;
constexpr int kAdvertisementModel = 0x3455458e;
constexpr unsigned kVisibilityEvent = 0x24f37407;
constexpr int kPropUiData = 0x9abfb;
constexpr int kPropMaskColor = 0x6d278;
constexpr int kPropMediaControl = 0xe260f;
constexpr int kActionShown = 0x36cdd;
constexpr int kActionClose = 0x41536;
constexpr int kActionLink = 0x101d12;
constexpr char kExtension[] = "extension:advertisements.wait_room";
constexpr char kNoticePath[] = "/v2/activity-logic/adverting/client-event-notice";
constexpr char kMaskGroup[] = "operating_activitie";
constexpr char kMaskKey[] = "operating_activities_dark_mode_mask_color";
constexpr char kShowFlag[] = "WaitRoomAdUiDataFields_kBooleanShowAdvertisement";

class WaitingRoomScenarioTest : public integration::ScenarioFixture {
 protected:
  // Where the next entry after `from` of `kind` with `fields` is; fails the
  // test, naming what is missing, when there is none.
  int Next(const std::vector<Json>& entries, const std::string& kind, const Json& fields,
           int from) {
    const int at = IndexOf(entries, kind, fields, from);
    EXPECT_GE(at, 0) << "no " << kind << " " << fields.dump() << " after line " << from;
    return at;
  }

  // The event type a client event notice request carries in its content.
  static int NoticeEventType(const Json& request) {
    const Json values = request.value("values", Json::array());
    if (values.size() != 2 || !values[1].is_string()) return -1;
    const Json content =
        Json::parse(util::crypto::Decode64(values[1].get<std::string>()), nullptr, false);
    return content.is_object() ? content.value("event_type", -1) : -1;
  }
};

// The road of the demo's scenario, line by line in the host's order: the UI
// data on attach, the exposure, the three actions, the detach that clears
// the cache and the join that takes the second showing down.
TEST_F(WaitingRoomScenarioTest, TheScenarioShowsReportsAndHidesTheAdvertisementInOrder) {
  Scenario scenario;
  std::string error;
  ASSERT_TRUE(scenario.Load(ScenariosDir() + "/waiting_room.json", &error)) << error;
  ASSERT_TRUE(runner_->Play(scenario)) << runner_->error();
  const std::vector<Json> e = trace_.Entries();

  // Attach: the UI data with the package's picture, the mask colour of the
  // dark theme, the exposure and its notice, the listener; still hidden.
  int at = Next(e, "step", {{"name", "show"}}, -1);
  ASSERT_GE(at, 0);
  const int ui = Next(e, "prop", {{"type", kViewModelType}, {"id", kPropUiData}}, at);
  ASSERT_GE(ui, 0);
  const Json data = e[ui]["value"];
  EXPECT_EQ(data.size(), 14u);
  EXPECT_EQ(data[kShowFlag], true);
  EXPECT_EQ(data["WaitRoomAdUiDataFields_kStringPicMaterial"],
            "<packages>/wr_res_1/1/waiting_room.png");
  EXPECT_EQ(data["WaitRoomAdUiDataFields_kStringVideoMaterial"], "");
  EXPECT_EQ(data["WaitRoomAdUiDataFields_kStringLinkText"], "See the offer");
  at = Next(e, "prop", {{"id", kPropMaskColor}, {"value", "#0D000000"}}, ui);
  at = Next(e, "analytics",
            {{"name", "e#waitingroom_ad_exposure"}, {"properties", {{"task_id", "9001"}}}}, at);
  at = Next(e, "request", {{"path", kNoticePath}}, at);
  ASSERT_GE(at, 0);
  EXPECT_EQ(NoticeEventType(e[at]), 1);
  at = Next(e, "business_report", {{"report", "banner_exposure"}, {"id", "9001"}}, at);
  at = Next(e, "ability_config",
            {{"event", "registered"}, {"group", kMaskGroup}, {"key", kMaskKey}, {"flag", false}},
            at);
  const int first_action = Next(e, "step", {{"name", "view_action"}}, at);
  ASSERT_GE(first_action, 0);
  EXPECT_GT(IndexOf(e, "visibility", {{"id", kExtension}}), first_action);

  // The configured colour reaches the mask.
  at = Next(e, "step", {{"name", "ability_config"}}, at);
  at = Next(e, "ability_config", {{"event", "notified"}, {"key", kMaskKey}}, at);
  at = Next(e, "prop", {{"id", kPropMaskColor}, {"value", "#33000000"}}, at);

  // Shown: its notice, the broadcast, the contribution visible.
  at = Next(e, "action", {{"type", kViewModelType}, {"id", kActionShown}}, at);
  const int shown_notice = Next(e, "request", {{"path", kNoticePath}}, at);
  ASSERT_GE(shown_notice, 0);
  EXPECT_EQ(NoticeEventType(e[shown_notice]), 2);
  at = Next(e, "event",
            {{"model", kAdvertisementModel},
             {"event", kVisibilityEvent},
             {"payload", {{kShowFlag, true}}}},
            shown_notice);
  at = Next(e, "visibility", {{"id", kExtension}, {"visible", true}}, at);
  const int shown_answer = Next(e, "log", {{"text", "notice end"}}, at);

  // The link opens the advertised page with the view model as context.
  at = Next(e, "action", {{"id", kActionLink}}, shown_answer);
  at = Next(e, "open_web_page",
            {{"url", "https://www.example.test/spring-launch"},
             {"context_view_model_type", kViewModelType}},
            at);
  at = Next(e, "business_report", {{"report", "banner_click"}, {"click_type", 1}}, at);

  // Close: after the shown notice's answer, its own notice, then hidden.
  const int close = Next(e, "action", {{"id", kActionClose}}, at);
  ASSERT_GT(close, shown_answer);
  at = Next(e, "request", {{"path", kNoticePath}}, close);
  ASSERT_GE(at, 0);
  EXPECT_EQ(NoticeEventType(e[at]), 2);
  at = Next(e, "visibility", {{"id", kExtension}, {"visible", false}}, at);
  at = Next(e, "business_report", {{"report", "banner_click"}, {"click_type", 3}}, at);
  // Nothing but the three notices went out before the detach.
  const int hide = Next(e, "step", {{"name", "hide"}}, at);
  int notices = 0;
  for (int i = IndexOf(e, "request", {{"path", kNoticePath}}); i >= 0 && i < hide;
       i = IndexOf(e, "request", {{"path", kNoticePath}}, i)) {
    ++notices;
  }
  EXPECT_EQ(notices, 3);

  // Detach clears the cache and removes the listener.
  at = Next(e, "log", {{"text", "clear cache_config_ for ad"}}, hide);
  at = Next(e, "ability_config", {{"event", "removed"}, {"key", kMaskKey}}, at);
  at = Next(e, "result", {{"step", "model_call"}, {"handled", true}, {"result", nullptr}}, at);

  // Shown a second time; the join resets the media and hides it.
  at = Next(e, "visibility", {{"id", kExtension}, {"visible", true}}, at);
  const int join = Next(e, "step", {{"name", "join"}}, at);
  at = Next(e, "prop",
            {{"type", kViewModelType},
             {"id", kPropMediaControl},
             {"value", {{"WaitRoomAdMediaControlDataFields_kBooleanIsReset", true}}}},
            join);
  at = Next(e, "visibility", {{"id", kExtension}, {"visible", false}}, at);
  // The join reports nothing.
  const int notice_after_join = IndexOf(e, "request", {{"path", kNoticePath}}, join);
  const int last_hide = Next(e, "step", {{"name", "hide"}}, join);
  EXPECT_TRUE(notice_after_join < 0 || notice_after_join > last_hide);
  EXPECT_EQ(e.back()["name"], "done");
}

// The step tells the listeners the service holds and nobody else; the
// listener reads the value the step set, and an unchanged colour publishes
// nothing.
TEST_F(WaitingRoomScenarioTest, TheAbilityConfigStepReachesOnlyRegisteredListeners) {
  // The mask colour's key, with a new value or none.
  auto notify = [](const char* value) {
    Json step = {{"do", "ability_config"}, {"group", kMaskGroup}, {"key", kMaskKey}};
    if (value) step["value"] = value;
    return step.dump();
  };
  auto told = [](int count) {
    return R"({"do": "expect", "entry": "result", "count": 1,
               "match": {"step": "ability_config", "told": )" +
           std::to_string(count) + "}}";
  };
  Scenario scenario = integration::Parsed(R"(
    {"do": "load"}, {"do": "activate"}, {"do": "create_runtime"}, {"do": "activate_runtime"},
    {"do": "load_qt_ui"},
    {"do": "ui", "theme": 2},
    )" + notify(nullptr) + "," + told(0) + R"(,
    {"do": "expect", "entry": "ability_config", "count": 0},
    {"do": "show", "point": "contributes:waiting_room.container",
     "extension": "extension:advertisements.wait_room", "as": "wr"},
    )" + notify("#0D000000") + "," + told(1) + R"(,
    {"do": "expect", "entry": "ability_config", "count": 1, "match": {"event": "notified"}},
    {"do": "expect", "entry": "log", "count": 1, "match": {"text": "new_color=#0D000000"}},
    {"do": "expect", "entry": "prop", "count": 0},
    )" + notify("#40000000") + R"(,
    {"do": "expect", "entry": "prop", "count": 1, "match": {"id": 447096, "value": "#40000000"}},
    {"do": "ability_config", "group": "operating_activitie", "key": "another_key"},
    )" + told(0) + R"(,
    {"do": "hide", "as": "wr"},
    )" + notify(nullptr) + "," + told(0));
  ASSERT_TRUE(runner_->Play(scenario)) << runner_->error();

  for (const char* bad : {R"({"do": "ability_config", "group": "g"})",
                          R"({"do": "ability_config", "key": "k"})",
                          R"({"do": "ability_config", "group": "g", "key": 7})",
                          R"({"do": "ability_config", "group": "g", "key": "k", "id": "k"})"}) {
    Scenario refused;
    std::string error;
    EXPECT_FALSE(refused.Parse(integration::ScenarioText(bad), &error)) << bad;
  }
}

}  // namespace
