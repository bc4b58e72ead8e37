// Scenarios played through the module loaded with dlopen: what the runner
// gives the module, what comes back into the trace, and what it refuses.

#include "host/testing/scenario_runner.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "framework/module/module_runtime.h"
#include "framework/view_model/view_model.h"
#include "host/common/clock.h"
#include "host/common/signal_control.h"
#include "host/common/ui_thread.h"
#include "host/framework/module_service_control.h"
#include "host/testing/container_helper.h"
#include "host/testing/fake_host.h"
#include "host/testing/trace_recorder.h"
#include "klui/ext/kl_module_runtime.h"
#include "klui/widget_item.h"
#include "qtkit/app_base_ui_view.h"
#include "qtkit/app_base_view.h"
#include "tests/integration/integration_support.h"

namespace {

using integration::EnsureApplication;
using integration::Parsed;
using integration::ScenarioText;
using integration::SourceRoot;

using host::testing::FakeHost;
using host::testing::Scenario;
using host::testing::ScenarioRunner;
using host::testing::ShownContribution;
using host::testing::TraceRecorder;
using Json = TraceRecorder::Json;

constexpr char kEasterEgg[] = "extension:advertisements.easter_egg";
constexpr char kWaitRoom[] = "extension:advertisements.wait_room";
constexpr int kAdvertisementModelId = 0x3455458e;
constexpr int kGetAdvertisementInfo = 0x1c0a240c;

// Entries of a kind whose fields include `fields`.
std::vector<Json> Matching(const TraceRecorder& trace, const std::string& kind,
                           const Json& fields) {
  std::vector<Json> out;
  for (const Json& entry : trace.EntriesOfKind(kind)) {
    bool matches = true;
    for (auto it = fields.begin(); it != fields.end() && matches; ++it)
      matches = entry.contains(it.key()) && entry[it.key()] == it.value();
    if (matches) out.push_back(entry);
  }
  return out;
}

std::vector<Json> ResultsOf(const TraceRecorder& trace, const std::string& step) {
  return Matching(trace, "result", {{"step", step}});
}

class ScenarioTest : public integration::ScenarioFixture {
 protected:

};

// The scenario plays every stage once, from loading the library to hiding a contribution, and the
// assertions below read only the trace, the runner and the clock. Anything still standing when the
// scenario ends is taken down later by Finish.
TEST_F(ScenarioTest, PlaysAScenarioThroughTheLoadedModule) {
  // Read before playing, so the checks at the advance step can compare against it. They hold only
  // if the clock moves by nothing but the scenario's advance step.
  const uint64_t start_ms = host::clock::NowMs();
  // Model 878003598 and call 470426636 are kAdvertisementModelId and kGetAdvertisementInfo written
  // in decimal (0x3455458e = 878003598). The second create_runtime must hand back the runtime the
  // first one made.
  const Scenario scenario = Parsed(R"(
    {"do": "load"},
    {"do": "activate"},
    {"do": "create_runtime"},
    {"do": "create_runtime", "expect_same": true},
    {"do": "activate_runtime"},
    {"do": "model_call", "model": 878003598, "call": 470426636,
     "in": {"task_id": "t1", "material_id": "m1"}},
    {"do": "model_call", "model": 878003598, "call": 0, "with_result": false},
    {"do": "advance", "ms": 1500},
    {"do": "load_qt_ui"},
    {"do": "show", "point": "contributes:app.inmeeting_float",
     "extension": "extension:advertisements.easter_egg"},
    {"do": "show", "point": "contributes:waiting_room.container",
     "extension": "extension:advertisements.wait_room", "as": "room"},
    {"do": "screenshot", "file": "shot.png"},
    {"do": "hide", "as": "extension:advertisements.easter_egg"}
  )");
  // Play returns false on the first failing step, and error() then says which step failed and why.
  ASSERT_TRUE(runner_->Play(scenario)) << runner_->error();

  // Registrations, in Activate's order.
  const std::vector<Json> registered = trace_.EntriesOfKind("extension_registered");
  // Activate registers three extensions, but only the first two are shown below. The third, the
  // home banner, is still counted here.
  ASSERT_EQ(registered.size(), 3u);
  EXPECT_EQ(registered[0]["id"], kEasterEgg);
  EXPECT_EQ(registered[1]["id"], kWaitRoom);
  EXPECT_EQ(registered[2]["id"], "advertisements:extension:home_banner");
  // One result per create_runtime step. The second must report the same runtime serial as the
  // first and flag it as "same".
  const std::vector<Json> runtimes = ResultsOf(trace_, "create_runtime");
  ASSERT_EQ(runtimes.size(), 2u);
  EXPECT_EQ(runtimes[1]["runtime"], runtimes[0]["runtime"]);
  EXPECT_EQ(runtimes[1]["same"], true);

  // The module's own model answered by call id: nothing is stored, and an
  // unknown call is not handled.
  const std::vector<Json> calls = ResultsOf(trace_, "model_call");
  // Both model calls come back unhandled. Only the first carries a "result" field, because the
  // second asked for none with "with_result": false.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0]["model"], kAdvertisementModelId);
  EXPECT_EQ(calls[0]["call"], kGetAdvertisementInfo);
  EXPECT_EQ(calls[0]["handled"], false);
  EXPECT_TRUE(calls[0].contains("result"));
  EXPECT_EQ(calls[1]["handled"], false);
  EXPECT_FALSE(calls[1].contains("result"));

  // The advance step reports the clock it left behind: start_ms plus the 1500 ms it was given.
  EXPECT_EQ(ResultsOf(trace_, "advance")[0]["now_ms"], start_ms + 1500);
  EXPECT_EQ(host::clock::NowMs(), start_ms + 1500);

  // The Qt UI registered both views; each shown contribution got its own
  // extension, view model and view, in a frame of the host window.
  EXPECT_EQ(ResultsOf(trace_, "load_qt_ui")[0]["views"].size(), 2u);
  const std::vector<Json> shown = ResultsOf(trace_, "show");
  ASSERT_EQ(shown.size(), 2u);
  // A show without "as" is named by its extension id, so its frame is "contribution:" followed by
  // that id. The second show was named "room".
  EXPECT_EQ(shown[0]["frame"], std::string("contribution:") + kEasterEgg);
  EXPECT_EQ(shown[1]["as"], "room");
  // The extension, view model and view of the two shows carry trace serials, and no serial may be
  // shared between them.
  for (const char* key : {"extension", "view_model", "view"})
    EXPECT_NE(shown[0][key], shown[1][key]) << key;

  // The hide step named the easter egg by its extension id, so the runner no longer finds anything
  // under that name.
  EXPECT_EQ(runner_->shown(kEasterEgg), nullptr);
  // The room was never hidden. It stays reachable here and is taken down later by Finish.
  ShownContribution* room = runner_->shown("room");
  ASSERT_NE(room, nullptr);
  ASSERT_NE(room->view(), nullptr);
  // The frame hangs in the runner's window, and the view's own frame hangs in that frame. The view
  // also shares the view model the runner built, which is already attached.
  EXPECT_EQ(room->frame()->parentWidget(), runner_->window());
  EXPECT_EQ(room->view()->AsUIView()->frame()->parentWidget(), room->frame());
  EXPECT_EQ(room->view()->view_model(), room->view_model());
  EXPECT_EQ(room->view_model()->lifecycle(), framework::ViewLifecycle::kAttached);
  // Every contribution starts hidden, and the host follows its extension.
  EXPECT_FALSE(room->visible());
  EXPECT_FALSE(room->frame()->isVisible());

  // The screenshot step writes into the fixture's shots_ directory. Its size here must agree with
  // the width and height the step traced.
  const QImage shot(shots_.filePath("shot.png"));
  ASSERT_FALSE(shot.isNull());
  EXPECT_EQ(shot.size(), QSize(960, 640));
  const Json taken = ResultsOf(trace_, "screenshot")[0];
  EXPECT_EQ(taken["width"], 960);
  EXPECT_EQ(taken["height"], 640);

  // What the scenario left is taken down in the host's order.
  runner_->Finish();
  std::vector<std::string> cleanup;
  for (const Json& step : Matching(trace_, "step", {{"cleanup", true}}))
    cleanup.push_back(step["name"].get<std::string>());
  EXPECT_EQ(cleanup, (std::vector<std::string>{"hide", "unload_qt_ui",
                                               "deactivate", "unload"}));
  // Once unloaded, the module's runtime creator is no longer registered.
  EXPECT_FALSE(host::HasRuntimeCreator("advertisements"));
  // No trace line may hold "0x". Ids are written in decimal, which is why the model id compares
  // equal to the hex constant above.
  for (const std::string& line : trace_.Lines())
    EXPECT_EQ(line.find("0x"), std::string::npos) << line;
}

// The configuration switches a scenario sets are what the module reads: a
// pushed advertisement is checked against them one after the other.
TEST_F(ScenarioTest, TheModuleReadsTheSwitchesTheScenarioSets) {
  // Both switches are on. The model call makes the advertisement model exist before the push
  // arrives.
  ASSERT_TRUE(runner_->Play(Parsed(R"(
    {"do": "load"}, {"do": "activate"}, {"do": "create_runtime"},
    {"do": "activate_runtime"},
    {"do": "config", "group": "adv_ability", "id": "adv_easter_egg_main_switch",
     "value": true},
    {"do": "config", "group": "adv_ability",
     "id": "advertisements_easter_egg_setting_switch", "value": true},
    {"do": "model_call", "model": 878003598, "call": 0, "with_result": false},
    {"do": "push", "type": 21,
     "payload": {"task_id": "t1", "material_id": "m1", "tc_type": 2}})")))
      << runner_->error();
  // The advertisement model (made by the model call) took the push, read the
  // main switch, took its answer (on) and went on to the setting switch,
  // whose answer (on) ended it there.
  EXPECT_EQ(ResultsOf(trace_, "push")[0]["delegates"], 1);
  // Each read of a switch shows up as a host call to model 539, call 1, with the switch id under
  // "in". The order of these calls is the order in which the module asked.
  std::vector<std::string> switches;
  for (const Json& call : Matching(trace_, "host_call", {{"model", 539}, {"call", 1}}))
    switches.push_back(call["in"].value("id", ""));
  EXPECT_EQ(switches, (std::vector<std::string>{
                          "adv_easter_egg_main_switch",
                          "advertisements_easter_egg_setting_switch"}));
  // With the setting switch on, the module stops before making any backend request.
  EXPECT_TRUE(trace_.EntriesOfKind("request").empty());
}

// An answer released but not yet delivered when the scenario unloads the
// module: the unload lets it go first, so no turn after it reaches the
// unmapped library.
TEST_F(ScenarioTest, AnAnswerOnItsWayAtTheUnloadReachesNothingAfterIt) {
  // The backend holds the push's request. The release step lets the answer go, and the deactivate
  // and unload steps follow straight after, before anything else runs.
  ASSERT_TRUE(runner_->Play(Parsed(R"(
    {"do": "load"}, {"do": "activate"}, {"do": "create_runtime"},
    {"do": "activate_runtime"},
    {"do": "config", "group": "adv_ability", "id": "adv_easter_egg_main_switch",
     "value": true},
    {"do": "config", "group": "adv_ability",
     "id": "advertisements_easter_egg_setting_switch", "value": false},
    {"do": "config", "group": "adv_ability",
     "id": "meeting_easteregg_ad_toast_exposure", "value": true},
    {"do": "config", "group": "adv_ability", "id": "adv_easter_egg_review_switch",
     "value": true},
    {"do": "model_call", "model": 878003598, "call": 0, "with_result": false},
    {"do": "backend_hold", "value": true},
    {"do": "push", "type": 21,
     "payload": {"task_id": "t1", "material_id": "m1", "tc_type": 2}},
    {"do": "backend_release"},
    {"do": "deactivate"}, {"do": "unload"})")))
      << runner_->error();
  // Exactly one request was made, the one the hold kept back.
  EXPECT_EQ(trace_.EntriesOfKind("request").size(), 1u);
  // This drains the UI thread after the unload. Any turn still queued would run here, so both
  // counts must then be zero.
  host::ui_thread::RunUntilIdle();
  EXPECT_EQ(host::ui_thread::PendingTaskCount(), 0u);
  EXPECT_EQ(host::signal::InFlightCount(), 0u);
}

TEST_F(ScenarioTest, ShowsADeclarativeWidgetByName) {
  ASSERT_TRUE(runner_->Play(Parsed(R"(
    {"do": "load"}, {"do": "activate"}, {"do": "create_runtime"},
    {"do": "activate_runtime"})")))
      << runner_->error();
  // The declarative runtime is taken from the runner's module runtime after the first play. The
  // runner keeps its state from one Play to the next.
  klui::ext::KLModuleRuntime* kl = runner_->runtime()->GetKLRuntime();
  ASSERT_NE(kl, nullptr);
  // This registers a widget whose builder does nothing, so the show can find it by name. It has to
  // happen before the second Play.
  kl->RegisterWidget({"probe_banner", [](const klui::WidgetContext&) {}});

  ASSERT_TRUE(runner_->Play(Parsed(R"(
    {"do": "show", "point": "contributes:app.home_banner",
     "extension": "advertisements:extension:home_banner", "params": {"bm_id": 1},
     "view": "declarative", "widget": "probe_banner", "as": "banner"})")))
      << runner_->error();
  ShownContribution* banner = runner_->shown("banner");
  ASSERT_NE(banner, nullptr);
  // A declarative show builds no Qt view. Its widget is the very object the runtime finds under
  // that name.
  EXPECT_EQ(banner->view(), nullptr);
  EXPECT_EQ(banner->widget(),
            static_cast<klui::ext::KLModuleRuntimeBase*>(kl)->FindWidget("probe_banner"));
  EXPECT_EQ(ResultsOf(trace_, "show")[0]["widget"], "probe_banner");

  // An unknown widget name fails the play. The error quotes the name it could not find.
  EXPECT_FALSE(runner_->Play(Parsed(R"(
    {"do": "show", "point": "contributes:app.home_banner",
     "extension": "advertisements:extension:home_banner",
     "view": "declarative", "widget": "missing"})")));
  EXPECT_NE(runner_->error().find("no declarative widget named \"missing\""),
            std::string::npos)
      << runner_->error();
  // The failed play left the banner in place, and it can still be hidden by its "as" name.
  ASSERT_TRUE(runner_->Play(Parsed(R"({"do": "hide", "as": "banner"})")));
  EXPECT_EQ(runner_->shown("banner"), nullptr);
}

// An object built where a released one lived is still a new object.
TEST_F(ScenarioTest, ObjectsAStepMakesNeverTakeAnEarlierName) {
  // Each of the four rounds builds an extension and its view model, then releases them. Together
  // with the one runtime that makes 4 × 2 + 1 = 9 objects.
  std::string steps = R"({"do": "load"}, {"do": "activate"}, {"do": "create_runtime"})";
  for (int i = 0; i < 4; ++i) {
    steps += R"(, {"do": "build_extension", "extension": "extension:advertisements.wait_room"},
                 {"do": "release"})";
  }
  ASSERT_TRUE(runner_->Play(Parsed(steps))) << runner_->error();
  // A reused serial would shrink the set below 9. The test asserts this even though a new object
  // may be built where a released one lived.
  std::set<int> serials;
  for (const Json& built : ResultsOf(trace_, "build_extension")) {
    serials.insert(built["extension"].get<int>());
    serials.insert(built["view_model"].get<int>());
  }
  serials.insert(ResultsOf(trace_, "create_runtime")[0]["runtime"].get<int>());
  EXPECT_EQ(serials.size(), 9u);
}

TEST_F(ScenarioTest, TheDefaultScenarioPlays) {
  Scenario scenario;
  std::string error;
  // The scenario is loaded from the source tree, not from a string.
  ASSERT_TRUE(scenario.Load(SourceRoot() + "/host/demo/scenarios/default.json", &error))
      << error;
  ASSERT_TRUE(runner_->Play(scenario)) << runner_->error();
  EXPECT_FALSE(QImage(shots_.filePath("default.png")).isNull());
  // The default scenario ends on a "done" entry. It takes itself down, so Finish has nothing left
  // to clean up.
  EXPECT_EQ(trace_.Entries().back()["name"], "done");
  runner_->Finish();
  EXPECT_TRUE(Matching(trace_, "step", {{"cleanup", true}}).empty());
}

// A step that fails stops the scenario, says why, and the module still
// leaves the process in order. Each case loads and unloads the library.
TEST(ScenarioFailureTest, AFailingStepStopsTheScenario) {
  EnsureApplication();
  QTemporaryDir shots;
  // These four steps bring the module up, so the next step in each case is step 5. A case that
  // puts "manifest" first moves it to step 6.
  const std::string up = R"({"do": "load"}, {"do": "activate"},
                            {"do": "create_runtime"}, {"do": "activate_runtime"}, )";
  // "at" is the 1-based number of the step expected to fail, and "error" is text the message must
  // contain.
  const struct {
    std::string steps;
    int at;
    const char* error;
  } cases[] = {
      {up + R"({"do": "show", "point": "contributes:app.inmeeting_float",
                "extension": "extension:advertisements.easter_egg"})",
       5, "no Qt view registered for contributes:app.inmeeting_float"},
      {up + R"({"do": "build_extension", "extension": "extension:advertisements.wait_room"},
               {"do": "deactivate"})",
       6, "hide and release every contribution first"},
      {up + R"({"do": "model_call", "model": 5, "call": 1})", 5,
       "the module has no model 5"},
      {up + R"({"do": "unload"})", 5, "deactivate the module first"},
      {up + R"({"do": "load_qt_ui"}, {"do": "click", "object": "nothing_here"})", 6,
       "no widget named \"nothing_here\""},
      {up + R"({"do": "expect", "entry": "visibility"})", 5,
       "expected at least one \"visibility\" entries since the previous step, found 0"},
      // Without a manifest the module still activates, but its runtime
      // holds none.
      {R"({"do": "manifest", "manifest": null}, )" + up + R"({"do": "runtime_manifest"})",
       6, "the runtime holds no manifest"},
      {up + R"({"do": "release", "as": "nothing"})", 5, "nothing is built as \"nothing\""},
      {up + R"({"do": "deactivate"}, {"do": "create_runtime"})", 6,
       "no runtime creator is registered for advertisements"},
      {R"({"do": "activate"})", 1, "no library: play \"load\" first"},
      {R"({"do": "load", "library": "/nonexistent/libadvertisements.so"})", 1,
       "/nonexistent/libadvertisements.so"},
  };
  // Each case gets a fresh host, trace and runner, and loads and unloads the library on its own.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.steps);
    FakeHost host;
    TraceRecorder trace;
    trace.Start();
    ScenarioRunner runner(&trace, &host, {ADV_MODULE_PATH, shots.path().toStdString()});
    EXPECT_FALSE(runner.Play(Parsed(c.steps)));
    // The message must start with "step N (", meaning it is prefixed with the failing step's
    // number.
    EXPECT_EQ(runner.error().rfind("step " + std::to_string(c.at) + " (", 0), 0u)
        << runner.error();
    EXPECT_NE(runner.error().find(c.error), std::string::npos) << runner.error();
    // The trace's last entry marks the failure and where it happened.
    const Json last = trace.Entries().back();
    EXPECT_EQ(last["name"], "failed");
    EXPECT_EQ(last["at"], c.at);
    // Finish must tear down whatever the failing case left, even a module still active, so no
    // runtime creator remains registered.
    runner.Finish();
    EXPECT_FALSE(host::HasRuntimeCreator("advertisements"));
    trace.Stop();
  }
}

// What a benchmark of the UI thread times: each step's own work, after the
// runner has written the step's line, and nothing of a refused scenario.
TEST(ScenarioObserverTest, TheStepObserverHearsEachStepsOwnWork) {
  EnsureApplication();
  QTemporaryDir shots;
  FakeHost host;
  TraceRecorder trace;
  trace.Start();
  std::vector<std::string> heard;
  host::testing::ScenarioOptions options{ADV_MODULE_PATH, shots.path().toStdString()};
  // The observer gets each step's kind when it begins and when it ends.
  options.step_observer = [&](const std::string& kind, bool begins) {
    heard.push_back(kind + (begins ? " begins" : " ends"));
    if (begins) {
      // When a step begins, the runner has already written that step's line into the trace.
      EXPECT_EQ(trace.Entries().back()["name"], kind);
    }
  };
  ScenarioRunner runner(&trace, &host, options);
  // Hiding an unknown name is refused before anything plays. Not even the load step reaches the
  // observer.
  EXPECT_FALSE(runner.Play(Parsed(R"({"do": "load"}, {"do": "hide", "as": "nothing"})")));
  EXPECT_TRUE(heard.empty());
  // The model call fails at step 3, so the deactivate step never plays. The failing step still
  // reports both its begin and its end.
  EXPECT_FALSE(runner.Play(
      Parsed(R"({"do": "load"}, {"do": "activate"}, {"do": "model_call", "model": 5, "call": 1},
                {"do": "deactivate"})")));
  EXPECT_EQ(heard, (std::vector<std::string>{"load begins", "load ends", "activate begins",
                                             "activate ends", "model_call begins",
                                             "model_call ends"}));
  // The cleanup that Finish runs is not heard by the observer, so the count stays at six.
  runner.Finish();
  EXPECT_EQ(heard.size(), 6u);
  trace.Stop();
}

TEST(ScenarioFormatTest, RefusesWhatItCannotPlay) {
  const struct {
    std::string text;
    const char* error;
  } cases[] = {
      {"{", "not JSON"},
      {"[]", "a scenario is a JSON object"},
      {R"({"format": "other", "version": 1, "steps": []})", "\"format\" must be"},
      {R"({"format": "advertisements-scenario", "version": 2, "steps": []})",
       "version 2 is not supported"},
      {R"({"format": "advertisements-scenario", "version": "1", "steps": []})",
       "\"version\" must be an integer"},
      {R"({"format": "advertisements-scenario", "version": 1})",
       "\"steps\" must be an array"},
      {R"({"format": "advertisements-scenario", "version": 1, "steps": [], "extra": 1})",
       "unknown top-level field \"extra\""},
      {ScenarioText("5"), "step 1: a step is a JSON object"},
      {ScenarioText(R"({"ms": 5})"), "step 1: missing \"do\""},
      {ScenarioText(R"({"do": "load"}, {"do": "fly"})"), "step 2: unknown step \"fly\""},
      {ScenarioText(R"({"do": "advance"})"), "step 1 (\"advance\"): missing field \"ms\""},
      {ScenarioText(R"({"do": "advance", "ms": "5"})"),
       "field \"ms\": expected an integer of 0 or more, got a string"},
      {ScenarioText(R"({"do": "log_level", "value": 9})"), "9 is out of range 0..7"},
      {ScenarioText(R"({"do": "host_event", "model": 1, "event": -1})"),
       "-1 is out of range 0..4294967295"},
      {ScenarioText(R"({"do": "show", "point": "p", "extension": "e", "widgt": "w"})"),
       "step 1 (\"show\"): unknown field \"widgt\""},
      {ScenarioText(R"({"do": "show", "point": "p", "extension": "e", "view": "web"})"),
       "field \"view\": expected \"qt\" or \"declarative\""},
      {ScenarioText(R"({"do": "show", "point": "p", "extension": "e", "view": "declarative"})"),
       "missing field \"widget\""},
      {ScenarioText(R"({"do": "config", "group": "g", "id": "i", "value": 1, "clear": true})"),
       "needs either \"value\" or \"clear\""},
      {ScenarioText(R"({"do": "push", "type": 21})"),
       "needs exactly one of \"payload\" and \"text\""},
      {ScenarioText(R"({"do": "screenshot", "file": "../x.png"})"),
       "expected a file name ending in .png"},
      {ScenarioText(R"({"do": "screenshot", "file": "x.png", "scale": 5})"),
       "5 is out of range 1..4"},
      {ScenarioText(R"({"do": "manifest", "manifest": {"colour": "red"}})"),
       "manifest: unknown field \"colour\""},
      {ScenarioText(R"({"do": "create_runtime", "expect_same": true, "expect_none": true})"),
       "exclude each other"},
      {ScenarioText(R"({"do": "expect", "entry": "log", "since": "yesterday"})"),
       "field \"since\""},
      {ScenarioText(R"({"do": "load", "name": "x"})"), "\"kind\" and \"name\" are reserved"},
  };
  // Every case must fail to parse and say why, leaving no steps behind.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Scenario scenario;
    std::string error;
    EXPECT_FALSE(scenario.Parse(c.text, &error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    // A failed parse keeps none of the steps it read before the error.
    EXPECT_TRUE(scenario.steps().empty());
  }
}

TEST(ScenarioFormatTest, TheDocumentDescribesEveryStepKind) {
  std::ifstream in(SourceRoot() + "/docs/scenario-format.md");
  ASSERT_TRUE(in);
  std::stringstream text;
  text << in.rdbuf();
  // Every kind the parser knows must have a "#### `kind`" heading in the format document.
  for (const std::string& kind : Scenario::StepKinds())
    EXPECT_NE(text.str().find("#### `" + kind + "`"), std::string::npos) << kind;
}

TEST(ScenarioFormatTest, EveryStepKindParsesInItsDocumentedShape) {
  const Scenario scenario = Parsed(R"(
    {"do": "manifest", "manifest": null},
    {"do": "manifest", "manifest": {"qt_resource_path": "/r.rcc", "klui_config": {}}},
    {"do": "host_answer", "model": 514, "call": 29, "answer": {"meeting_id": 7}},
    {"do": "host_answer", "model": 514, "call": 29, "clear": true},
    {"do": "meeting_id", "value": 18446744073709551615},
    {"do": "meeting_id", "value": null},
    {"do": "meeting_item", "value": {"meeting_id": 1}},
    {"do": "store_review", "value": false},
    {"do": "server_time", "value": 1760000000},
    {"do": "push", "type": 22, "text": "not json"},
    {"do": "backend_route", "path": "/x", "material": {"delay_time": null}, "once": true},
    {"do": "backend_route", "path": "/y", "status": 0, "body": ""},
    {"do": "backend_hold", "value": true},
    {"do": "backend_delay", "ms": 10},
    {"do": "backend_refuse"},
    {"do": "backend_release", "count": 1},
    {"do": "expect", "entry": "log", "match": {"level": 1}, "count": 0, "since": "start"}
  )");
  // None of these steps names a module, yet the parsed scenario reports "advertisements".
  EXPECT_EQ(scenario.steps().size(), 17u);
  EXPECT_EQ(scenario.module(), "advertisements");
}

// The host's side, without the module: answers, events, switches and the
// fixture backend through the runner.
TEST_F(ScenarioTest, HostStepsReachTheHost) {
  // No module is loaded. These steps only set up the fake host and its backend.
  ASSERT_TRUE(runner_->Play(Parsed(R"(
    {"do": "host_answer", "model": 514, "call": 29, "answer": {"meeting_id": 7}},
    {"do": "host_event", "model": 514, "event": 3},
    {"do": "config", "group": "g", "id": "i", "value": "on"},
    {"do": "backend_hold", "value": true},
    {"do": "backend_release"},
    {"do": "pump"},
    {"do": "expect", "entry": "event", "match": {"model": 514, "event": 3}, "since": "start"}
  )"))) << runner_->error();
  base::variant::Variant answer;
  // The answer set for model 514, call 29 is what the host now returns, and the call counts as
  // handled.
  EXPECT_TRUE(host_.Model(514).Call(29, nullptr, &answer));
  EXPECT_EQ(answer.GetUint64("meeting_id"), 7u);
  // The config model is asked with a map of group_id and id. It answers with the value the config
  // step stored.
  base::variant::Variant key = base::variant::Variant::EmptyMap();
  key.Set("group_id", "g");
  key.Set("id", "i");
  base::variant::Variant value;
  EXPECT_TRUE(host_.Model(host::testing::kConfigModelId).Call(1, &key, &value));
  EXPECT_EQ(value, base::variant::Variant("on"));
  // A host event given without a payload is traced with no "payload" field.
  EXPECT_FALSE(Matching(trace_, "event", {{"model", 514}})[0].contains("payload"));
  // Releasing when nothing is held releases nothing, and reports 0.
  EXPECT_EQ(ResultsOf(trace_, "backend_release")[0]["released"], 0);
}

// "Since the previous step" is the latest step this runner played that is
// not an expect, also when it was in the scenario before (a driver that
// plays one scenario per step); "since start" and each life stay their own.
TEST_F(ScenarioTest, AnExpectLooksFromTheStepItsRunnerPlayedBefore) {
  constexpr char kEvent[] = R"({"do": "host_event", "model": 514, "event": 3})";
  const std::string expect_one =
      R"({"do": "expect", "entry": "event", "count": 1, "match": {"model": 514}})";
  ASSERT_TRUE(runner_->Play(Parsed(kEvent))) << runner_->error();
  // The expect sees the event that the step just before it produced.
  EXPECT_TRUE(runner_->Play(Parsed(expect_one))) << runner_->error();
  // Only the steps before the latest one are out of sight.
  ASSERT_TRUE(runner_->Play(Parsed(kEvent))) << runner_->error();
  EXPECT_TRUE(runner_->Play(Parsed(expect_one))) << runner_->error();
  EXPECT_FALSE(runner_->Play(Parsed(
      R"({"do": "expect", "entry": "event", "count": 1, "match": {"model": 514},
          "since": "start"})")));

  // A fresh runner on the same trace saw no step of its own; in a second
  // life, the first life's steps are not the previous step.
  host::testing::ScenarioOptions options{ADV_MODULE_PATH, shots_.path().toStdString()};
  options.lives = 2;
  runner_ = std::make_unique<ScenarioRunner>(&trace_, &host_, options);
  // Both lives must pass. The opening expect sees no earlier event, and "since start" counts only
  // the one event of the current life.
  EXPECT_TRUE(runner_->Play(Parsed(
      R"({"do": "expect", "entry": "event", "count": 0},
         {"do": "host_event", "model": 514, "event": 3},
         {"do": "expect", "entry": "event", "count": 1},
         {"do": "expect", "entry": "event", "count": 1, "since": "start"})")))
      << runner_->error();
}

}  // namespace
