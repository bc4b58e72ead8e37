// The steps and traces the visible surfaces need, played through the module
// loaded with dlopen: view actions and lifecycle reports, the meeting, the
// client's UI state, timers; the demo's zero-byte picture and easter-egg
// scenarios; and the bad input each step answers with a precise error.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/common/meeting_state_control.h"
#include "host/testing/fake_host.h"
#include "host/testing/scenario_runner.h"
#include "base/variant/variant.h"
#include "host/testing/trace_recorder.h"
#include "tests/integration/integration_support.h"
#include "zorvan_common/utils/meeting_utils.h"
#include "zorvan_common/utils/ui_utils.h"

namespace {

using integration::Parsed;
using integration::ScenariosDir;
using host::testing::Scenario;
using host::testing::TraceRecorder;
using Json = TraceRecorder::Json;

constexpr char kStart[] = R"(
    {"do": "load"}, {"do": "activate"}, {"do": "create_runtime"}, {"do": "activate_runtime"})";
constexpr char kEasterEgg[] = "extension:advertisements.easter_egg";

// Entries of a kind whose fields include `fields`.
std::vector<Json> Matching(const TraceRecorder& trace, const std::string& kind,
                           const Json& fields = Json::object()) {
  std::vector<Json> out;
  for (const Json& entry : trace.EntriesOfKind(kind)) {
    bool matches = true;
    for (auto it = fields.begin(); it != fields.end() && matches; ++it)
      matches = entry.contains(it.key()) && entry[it.key()] == it.value();
    if (matches) out.push_back(entry);
  }
  return out;
}

// Each test starts outside any meeting, in the client's default UI state.
using SurfaceScenarioTest = integration::ScenarioFixture;

// The zero byte makes the picture unreadable: no download starts under the
// cut address, the pendant still comes, and the next advertisement's two
// pictures come from the loopback server.
TEST_F(SurfaceScenarioTest, AZeroBytePictureAddressWarnsAndTheNextAdvertisementDownloads) {
  ASSERT_TRUE(PlayFile("zero_byte_picture.json")) << runner_->error();
  EXPECT_EQ(Matching(trace_, "log", {{"level", 3}, {"text", "material json parse error"}}).size(),
            1u);
  const std::vector<Json> started = Matching(trace_, "download", {{"event", "started"}});
  ASSERT_EQ(started.size(), 3u);
  for (const Json& download : started) {
    const std::string url = download["url"];
    EXPECT_EQ(url.rfind("<server>/pictures/", 0), 0u) << url;
  }
  EXPECT_EQ(Matching(trace_, "download", {{"event", "completed"}, {"code", 0}}).size(), 3u);
  EXPECT_EQ(Matching(trace_, "event",
                     {{"model", 0x3455458e},
                      {"event", 372710936},
                      {"payload", {{"material_id", "m2"}, {"task_id", "t2"}}}})
                .size(),
            1u);
}

// The business model's road to the armed delay, through the loaded module.
TEST_F(SurfaceScenarioTest, TheEasterEggScenarioArmsHoldsAndReportsTheEgg) {
  ASSERT_TRUE(PlayFile("easter_egg_intake.json")) << runner_->error();
  // t1, t2 on the app-box answer, t3 when the alert ends; t4 stays held.
  EXPECT_EQ(Matching(trace_, "timer", {{"event", "armed"}, {"ms", 3000}}).size(), 3u);
  const std::vector<Json> lookups =
      Matching(trace_, "host_call", {{"model", 10044}, {"call", 0}, {"p2p", true}});
  ASSERT_EQ(lookups.size(), 1u);
  EXPECT_EQ(lookups[0]["in"], Json({{"open_app_id", "app42"}}));
  const std::vector<Json> no_shows =
      Matching(trace_, "analytics", {{"name", "e#meeting_easteregg_ad_noshow"}});
  ASSERT_EQ(no_shows.size(), 1u);
  EXPECT_EQ(no_shows[0]["properties"],
            Json({{"no_easteregg_show_reason", "1"}, {"task_id", "t4"}}));
  EXPECT_EQ(trace_.Entries().back()["name"], "done");
}

// Timers are numbered by the runner as the trace meets them, and the
// numbers are the same on every play.
TEST_F(SurfaceScenarioTest, TimerLinesAreTheSameOnEveryPlay) {
  auto timer_lines = [](const TraceRecorder& trace) {
    std::vector<std::string> out;
    for (const Json& e : trace.EntriesOfKind("timer")) out.push_back(e.dump());
    return out;
  };
  ASSERT_TRUE(PlayFile("easter_egg_intake.json")) << runner_->error();
  const std::vector<std::string> first = timer_lines(trace_);
  runner_->Finish();
  // One recorder runs at a time.
  trace_.Stop();

  // A host of its own, as a fresh process has it.
  host::testing::FakeHost host;
  TraceRecorder trace;
  trace.Start();
  {
    host::testing::ScenarioRunner again(&trace, &host, {ADV_MODULE_PATH, shots_.path().toStdString()});
    Scenario scenario;
    std::string error;
    ASSERT_TRUE(scenario.Load(ScenariosDir() + "/easter_egg_intake.json", &error)) << error;
    ASSERT_TRUE(again.Play(scenario)) << again.error();
  }
  trace.Stop();
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(timer_lines(trace), first);
}

// An action sent to a built view model reaches its Handle, traced under the
// serial the build step gave it; the serial is the trace's own.
TEST_F(SurfaceScenarioTest, AViewActionReachesTheViewModelUnderItsTraceSerial) {
  ASSERT_TRUE(Play(std::string(kStart) + R"(,
    {"do": "build_extension", "extension": ")" + kEasterEgg + R"(", "as": "egg"},
    {"do": "view_action", "as": "egg", "action": 987654, "payload": {"index": 0}},
    {"do": "view_action", "as": "egg", "action": 987655})"))
      << runner_->error();
  const std::vector<Json> built = Matching(trace_, "result", {{"step", "build_extension"}});
  ASSERT_EQ(built.size(), 1u);
  const std::vector<Json> actions = Matching(trace_, "action");
  ASSERT_EQ(actions.size(), 2u);
  EXPECT_EQ(actions[0]["view_model"], built[0]["view_model"]);
  EXPECT_EQ(actions[0]["type"], built[0]["view_model_type"]);
  EXPECT_EQ(actions[0]["id"], 987654);
  EXPECT_EQ(actions[0]["payload"], Json({{"index", 0}}));
  EXPECT_FALSE(actions[1].contains("payload"));
}

// A shown contribution's view model hears the host's transitions; after it
// is hidden nothing can be reported to it.
TEST_F(SurfaceScenarioTest, LifecycleReportsReachAShownViewModel) {
  ASSERT_TRUE(Play(std::string(kStart) + R"(,
    {"do": "load_qt_ui"},
    {"do": "show", "point": "contributes:app.inmeeting_float", "extension": ")" + kEasterEgg +
                   R"(", "as": "egg"},
    {"do": "lifecycle", "as": "egg", "to": 2},
    {"do": "lifecycle", "as": "egg", "to": 5},
    {"do": "lifecycle", "as": "egg", "to": 3},
    {"do": "lifecycle", "as": "egg", "to": 5},
    {"do": "hide", "as": "egg"})"))
      << runner_->error();
}

// The host's meeting, meeting state, members, UI state and strings, as the
// steps set them.
TEST_F(SurfaceScenarioTest, HostStepsSetTheMeetingAndTheClientState) {
  ASSERT_TRUE(Play(std::string(kStart) + R"(,
    {"do": "host_model", "model": 10074},
    {"do": "join", "meeting_id": 77, "meeting_type": "2", "item": {"creator_uid": "u7"}},
    {"do": "expect", "entry": "event", "count": 1,
     "match": {"model": 514, "event": 1, "payload": {"meeting_id": 77}}},
    {"do": "meeting_state", "whiteboard": true, "breakout_started": true},
    {"do": "expect", "entry": "result", "count": 1,
     "match": {"step": "meeting_state", "whiteboard": true, "together_mode": false,
               "breakout_started": true}},
    {"do": "members", "records": [{"host": true}, {"host": false}]},
    {"do": "ui", "theme": 2, "main_ui_style": 1, "home_page_v4": true, "kl_home_page": true},
    {"do": "expect", "entry": "event", "count": 0, "match": {"model": 10074}},
    {"do": "ui", "theme": 1, "fire_theme_event": true},
    {"do": "expect", "entry": "event", "count": 1, "match": {"model": 10074, "event": 0}},
    {"do": "localized", "id": 1001, "text": "Close"},
    {"do": "leave"},
    {"do": "expect", "entry": "event", "count": 1, "match": {"model": 514, "event": 2}})"))
      << runner_->error();
  EXPECT_TRUE(host::meeting_state::Get().whiteboard);
  EXPECT_FALSE(host::meeting_state::Get().waiting_room);
  EXPECT_EQ(zorvan_common::utils::GetAppThemeType(), 1);
  EXPECT_TRUE(zorvan_common::utils::IsKlHomePage());
  uint64_t meeting = 0;
  EXPECT_FALSE(zorvan_common::utils::GetMeetingId(meeting));
}

// The client may report theme numbers beyond 1 (light) and 2 (dark): the
// step passes each on, and each surface reads it by its own rule. The
// banner is dark only at 2; the waiting room's mask is clear only at 1.
TEST_F(SurfaceScenarioTest, EveryThemeNumberReachesEachSurfaceAsItReadsIt) {
  ASSERT_TRUE(Play(R"(
    {"do": "host_model", "model": 10053},
    {"do": "host_answer", "model": 10053, "call": 0, "answer": null, "handled": false},
    {"do": "host_model", "model": 10074},
    {"do": "ui", "theme": 1},
    )" + std::string(kStart) + R"(,
    {"do": "load_qt_ui"},
    {"do": "show", "point": "contributes:app.home_banner",
     "extension": "advertisements:extension:home_banner", "params": {"bm_id": 1},
     "view": "none", "as": "banner"},
    {"do": "host_event", "model": 10053, "event": 0, "payload": {"bm_id": 1, "id": 4201,
     "title": "Offer", "title_color": "#FF112233", "title_color_dark": "#FFEEDDCC"}},
    {"do": "show", "point": "contributes:waiting_room.container",
     "extension": "extension:advertisements.wait_room", "as": "wr"},
    {"do": "ui", "theme": 3, "fire_theme_event": true},
    {"do": "expect", "entry": "state", "count": 0, "match": {"id": 392223}},
    {"do": "expect", "entry": "prop", "count": 1, "match": {"id": 447096, "value": "#0D000000"}},
    {"do": "ui", "theme": 0, "fire_theme_event": true},
    {"do": "expect", "entry": "state", "count": 0, "match": {"id": 854017}},
    {"do": "expect", "entry": "prop", "count": 1, "match": {"id": 447096, "value": "#0D000000"}},
    {"do": "ui", "theme": 2, "fire_theme_event": true},
    {"do": "expect", "entry": "state", "count": 1, "match": {"id": 392223, "value": "#FFEEDDCC"}},
    {"do": "expect", "entry": "state", "count": 1, "match": {"id": 854017, "value": false}},
    {"do": "ui", "theme": -4, "fire_theme_event": true},
    {"do": "expect", "entry": "state", "count": 1, "match": {"id": 392223, "value": "#FF112233"}},
    {"do": "expect", "entry": "prop", "count": 1, "match": {"id": 447096, "value": "#0D000000"}},
    {"do": "ui", "theme": 1, "fire_theme_event": true},
    {"do": "expect", "entry": "state", "count": 0, "match": {"id": 392223}},
    {"do": "expect", "entry": "prop", "count": 1, "match": {"id": 447096, "value": "#00000000"}},
    {"do": "hide", "as": "wr"}, {"do": "hide", "as": "banner"})"))
      << runner_->error();
  EXPECT_EQ(zorvan_common::utils::GetAppThemeType(), 1);
}

// The module's asynchronous calls as the host makes them: a model that
// answers with a ready future, and one that gives none.
TEST_F(SurfaceScenarioTest, AnAsynchronousCallTracesItsFutureAndValue) {
  ASSERT_TRUE(Play(std::string(kStart) + R"(,
    {"do": "async_call", "model": "0x30ac907c", "call": 1, "in": {"task_id": "t1"}},
    {"do": "expect", "entry": "result", "count": 1,
     "match": {"step": "async_call", "model": 816615548, "call": 1, "future": true,
               "resolved": true, "value": null}},
    {"do": "async_call", "model": "0x3455458e", "call": 1},
    {"do": "expect", "entry": "result", "count": 1,
     "match": {"step": "async_call", "model": 878003598, "future": false, "resolved": false}})"))
      << runner_->error();
}

// A host call may say it did not handle the call and still fill the
// result; by default only a handled call writes its answer.
TEST_F(SurfaceScenarioTest, AHostAnswerMayBeFalseAndStillWriteItsValue) {
  ASSERT_TRUE(Play(R"(
    {"do": "host_answer", "model": 10053, "call": 0, "answer": {"bm_id": 1}, "handled": false,
     "written": true},
    {"do": "host_answer", "model": 10053, "call": 1, "answer": {"bm_id": 2}, "handled": false},
    {"do": "host_answer", "model": 10053, "call": 2, "answer": {"bm_id": 3}, "written": false})"))
      << runner_->error();
  struct Case {
    int call;
    bool handled;
    base::variant::Variant written;
  };
  base::variant::Variant first = base::variant::Variant::EmptyMap();
  first.Set("bm_id", 1);
  for (const Case& c : {Case{0, false, first}, Case{1, false, base::variant::Variant()},
                        Case{2, true, base::variant::Variant()}}) {
    SCOPED_TRACE(c.call);
    base::variant::Variant out;
    EXPECT_EQ(host_.Model(10053).Call(c.call, nullptr, &out), c.handled);
    EXPECT_EQ(out, c.written);
  }
}

// Bad input: the runner refuses what it can tell before anything plays, and
// the host's own answer fails the step otherwise; nothing crashes.
TEST(SurfaceStepErrorTest, BadInputIsAPreciseErrorNeverACrash) {
  const struct {
    const char* name;
    std::string steps;
    bool refused;  // before anything plays
    const char* error;
  } cases[] = {
      {"an action for a view model that was released",
       std::string(kStart) + R"(, {"do": "build_extension", "extension": ")" + kEasterEgg +
           R"(", "as": "egg"}, {"do": "release", "as": "egg"},
           {"do": "view_action", "as": "egg", "action": 1})",
       true, "nothing is shown or built as \"egg\" by then"},
      {"an action for a contribution that was hidden",
       std::string(kStart) + R"(, {"do": "load_qt_ui"},
           {"do": "show", "point": "contributes:app.inmeeting_float", "extension": ")" +
           kEasterEgg + R"(", "as": "egg"}, {"do": "hide", "as": "egg"},
           {"do": "view_action", "as": "egg", "action": 1})",
       true, "nothing is shown or built as \"egg\" by then"},
      {"a lifecycle report before attach",
       std::string(kStart) + R"(, {"do": "build_extension", "extension": ")" + kEasterEgg +
           R"(", "as": "egg"}, {"do": "lifecycle", "as": "egg", "to": 2})",
       false, "step 6 (\"lifecycle\"): "},
      {"a theme event without a theme", R"({"do": "ui", "main_ui_style": 1, "fire_theme_event": true})",
       true, "\"fire_theme_event\" needs a \"theme\""},
      {"a join while in a meeting",
       R"({"do": "join", "meeting_id": 5}, {"do": "join", "meeting_id": 6})", false,
       "step 2 (\"join\"): already in meeting 5"},
      {"a join to meeting 0", R"({"do": "join", "meeting_id": 0})", true,
       "0 is the host's \"no meeting\""},
      {"a leave outside any meeting", R"({"do": "leave"})", false, "step 1 (\"leave\"): "},
      {"members that are not records", R"({"do": "members", "records": [1]})", true,
       "every record is an object"},
      {"a meeting state without states", R"({"do": "meeting_state"})", true,
       "needs at least one of the meeting's states"},
      {"an asynchronous call to a model the module lacks",
       std::string(kStart) + R"(, {"do": "async_call", "model": 12345, "call": 1})", false,
       "the module has no model 12345"},
      {"an answer cleared and written", R"({"do": "host_answer", "model": 1, "call": 2,
       "clear": true, "written": true})", true, "\"clear\" takes no"},
  };
  integration::EnsureApplication();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host::testing::FakeHost host;
    TraceRecorder trace;
    trace.Start();
    QTemporaryDir shots;
    host::testing::ScenarioRunner runner(&trace, &host, {ADV_MODULE_PATH, shots.path().toStdString()});
    Scenario scenario;
    std::string error;
    const bool parsed = scenario.Parse(integration::ScenarioText(c.steps), &error);
    if (parsed) {
      EXPECT_FALSE(runner.Play(scenario));
      error = runner.error();
      const Json last = trace.Entries().back();
      EXPECT_EQ(last["name"], "failed");
      EXPECT_EQ(last.value("refused", false), c.refused);
    } else {
      EXPECT_TRUE(c.refused) << error;
    }
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    runner.Finish();
    trace.Stop();
  }
}

TEST(SurfaceStepFormatTest, EveryNewStepKindParsesInItsDocumentedShape) {
  const Scenario scenario = Parsed(R"(
    {"do": "join", "meeting_id": 8800123456, "meeting_type": "1", "item": {"creator_uid": "u7"}},
    {"do": "join", "meeting_id": 1},
    {"do": "leave"},
    {"do": "meeting_state", "whiteboard": true, "together_mode": false, "waiting_room": false,
     "third_party_app_visible": false, "self_screen_share": false, "breakout_started": false},
    {"do": "members", "records": []},
    {"do": "ui", "theme": 2, "fire_theme_event": true},
    {"do": "ui", "home_page_v4": false},
    {"do": "localized", "id": "0x3e9", "text": "Close"}
  )");
  EXPECT_EQ(scenario.steps().size(), 8u);
  for (const char* bad : {R"({"do": "meeting_state", "lobby": true})",
                          R"({"do": "ui", "theme": "dark"})",
                          R"({"do": "view_action", "as": "x"})",
                          R"({"do": "lifecycle", "as": "x", "to": 6})",
                          R"({"do": "members"})", R"({"do": "localized", "id": 1})"}) {
    Scenario refused;
    std::string error;
    EXPECT_FALSE(refused.Parse(integration::ScenarioText(bad), &error)) << bad;
  }
}

}  // namespace
