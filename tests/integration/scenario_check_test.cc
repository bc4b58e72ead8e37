// A scenario is checked whole before its first step plays, and the steps
// read their fields the same way whatever order or base they are written
// in: hex ids, objects matched by key, the backend there from the start,
// the host's services watched by the trace and by a test at once.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/common/download_control.h"
#include "host/common/dynamic_res_control.h"
#include "host/framework/module_service_control.h"
#include "host/testing/scenario_runner.h"
#include "host/testing/trace_recorder.h"
#include "tests/integration/integration_support.h"

namespace {

using integration::IndexOf;
using integration::Parsed;
using integration::ScenarioFixture;
using integration::ScenarioText;

using host::testing::Scenario;
using host::testing::ScenarioRunner;
using Json = host::testing::TraceRecorder::Json;

// The four steps up to an active runtime; cases built on them number their own steps from 5.
constexpr char kUp[] = R"({"do": "load"}, {"do": "activate"}, {"do": "create_runtime"},
                          {"do": "activate_runtime"})";

class ScenarioCheckTest : public ScenarioFixture {};

// Refused before anything plays: the trace holds the refusal alone, naming
// the step, its kind and the field at fault.
TEST_F(ScenarioCheckTest, ABadStepIsRefusedBeforeAnythingPlays) {
  // `at` is the refused step's number, counted from 1 across the whole scenario, kUp included.
  const struct {
    std::string steps;
    int at;
    const char* field;
    const char* error;
  } cases[] = {
      {std::string(kUp) + R"(, {"do": "hide", "as": "nothing"})", 5, "as",
       "step 5 (\"hide\"): field \"as\": nothing is shown as \"nothing\" by then"},
      {std::string(kUp) + R"(, {"do": "show", "point": "p", "extension": "e", "as": "x"},
                             {"do": "hide", "as": "x"}, {"do": "hide", "as": "x"})",
       7, "as", "nothing is shown as \"x\""},
      {std::string(kUp) + R"(, {"do": "build_extension", "extension": "e"}, {"do": "release"},
                             {"do": "release", "as": "e"})",
       7, "as", "nothing is built as \"e\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.steps);
    // Lines before this play; the refusal must add exactly one entry, so none of kUp's steps was
    // traced as played.
    const size_t before = trace_.Lines().size();
    EXPECT_FALSE(runner_->Play(Parsed(c.steps)));
    EXPECT_NE(runner_->error().find(c.error), std::string::npos) << runner_->error();
    const std::vector<Json> entries = trace_.Entries();
    ASSERT_EQ(entries.size(), before + 1);
    EXPECT_EQ(entries.back()["name"], "failed");
    EXPECT_EQ(entries.back()["refused"], true);
    EXPECT_EQ(entries.back()["at"], c.at);
    EXPECT_EQ(entries.back()["field"], c.field);
  }
  // No runtime creator was registered either, as the load and create_runtime steps would have
  // needed.
  EXPECT_FALSE(host::HasRuntimeCreator("advertisements"));
}

// Refused at parse time, each message naming the step and field: "0x" has no digits, "0x12g4" a
// non-hex digit, and the string "12" is refused though the bare number 12 would not be.
TEST(ScenarioFieldTest, MalformedIdsAndFieldsAreRefusedWithTheirField) {
  const struct {
    std::string steps;
    const char* error;
  } cases[] = {
      {R"({"do": "host_event", "model": "0x", "event": 1})",
       "step 1 (\"host_event\"): field \"model\": \"0x\" is not an id"},
      {R"({"do": "host_event", "model": "0x12g4", "event": 1})", "\"0x12g4\" is not an id"},
      {R"({"do": "host_event", "model": "12", "event": 1})", "\"12\" is not an id"},
      {R"({"do": "model_call", "model": "0x100000000", "call": 1})",
       "field \"model\": \"0x100000000\" is out of range"},
      {R"({"do": "host_event", "model": 1, "event": "0x1ffffffff"})", "is out of range 0..4294967295"},
      {R"({"do": "advertisement_dir", "dir": "../x"})", "field \"dir\""},
      {R"({"do": "create_file", "under": "home", "file": "a", "content": ""})", "field \"under\""},
      {R"({"do": "create_file", "under": "packages", "file": "a", "content": 5})",
       "field \"content\""},
      {R"({"do": "package_push"})", "missing field \"res_id\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.steps);
    Scenario scenario;
    std::string error;
    EXPECT_FALSE(scenario.Parse(ScenarioText(c.steps), &error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

// CheckFresh checks names against a runner that has made nothing yet: a hide before any show is
// refused, while the same hide after a show in the same scenario passes.
TEST(ScenarioFieldTest, AFreshRunnerRefusesNamesNothingMade) {
  std::string error;
  EXPECT_FALSE(ScenarioRunner::CheckFresh(Parsed(R"({"do": "hide", "as": "banner"})"), &error));
  EXPECT_NE(error.find("step 1 (\"hide\"): field \"as\""), std::string::npos) << error;
  EXPECT_TRUE(ScenarioRunner::CheckFresh(
      Parsed(R"({"do": "show", "point": "p", "extension": "e", "as": "banner"},
                {"do": "hide", "as": "banner"})"),
      &error));
}

// Hex and decimal ids reach the same model; the trace writes them in
// decimal.
TEST_F(ScenarioCheckTest, IdsWrittenInHexPlayAsTheirDecimalValue) {
  // The hex strings play as the model and event the expect step writes in decimal; its payload
  // lists the keys in the other order and still matches, since objects are compared by key.
  ASSERT_TRUE(runner_->Play(Parsed(R"(
    {"do": "host_event", "model": "0x202", "event": "0x11bee49d", "payload": {"b": 1, "a": 2}},
    {"do": "expect", "entry": "event", "count": 1,
     "match": {"model": 514, "event": 297723037, "payload": {"a": 2, "b": 1}}})")))
      << runner_->error();
  // The trace writes no id in hex anywhere, not only in the step entry.
  for (const std::string& line : trace_.Lines())
    EXPECT_EQ(line.find("0x"), std::string::npos) << line;
  const std::vector<Json> entries = trace_.Entries();
  const int step = IndexOf(entries, "step", {{"name", "host_event"}});
  ASSERT_GE(step, 0);
  EXPECT_EQ(entries[step]["model"], 514);
  EXPECT_EQ(entries[step]["event"], 297723037);
}

// No backend step: the first request still reaches the fixture backend,
// which answers a path without a route with its "no route" envelope.
TEST_F(ScenarioCheckTest, TheBackendAnswersFromTheFirstStep) {
  // No backend_route step is given, yet the expect step already finds the material request traced;
  // the pump follows so its answer is handled.
  ASSERT_TRUE(runner_->Play(Parsed(std::string(kUp) + R"(,
    {"do": "meeting_item", "value": {"meeting_id": 1, "creator_uid": "c"}},
    {"do": "model_call", "model": 878003598, "call": 290667091, "with_result": false},
    {"do": "expect", "entry": "request", "count": 1,
     "match": {"path": "/v2/activity-logic/adverting/get-material-data"}},
    {"do": "pump"})")))
      << runner_->error();
}

// The trace and a test watch the same services at once.
TEST_F(ScenarioCheckTest, ATestWatchesAServiceBesideTheTrace) {
  std::vector<std::string> seen;
  // Both observers capture `seen` by reference, so they must be removed before it goes out of
  // scope; they are added before the play so they see every event it causes.
  const host::ObserverId dynres = host::dynres::AddObserver(
      [&](const host::dynres::DynResEvent& e) { seen.push_back("dynres " + e.res_id); });
  const host::ObserverId downloads = host::download::AddObserver(
      [&](const host::download::DownloadEvent& e) { seen.push_back("download " + e.download.url); });
  ASSERT_TRUE(runner_->Play(Parsed(std::string(kUp) + R"(,
    {"do": "package", "res_id": "r1", "dir": "r1"},
    {"do": "package_push", "res_id": "r1"},
    {"do": "pump"},
    {"do": "expect", "entry": "dynamic_res", "count": 1,
     "match": {"event": "update_pushed", "res_id": "r1", "code": 0, "path": "<packages>/r1"},
     "since": "start"})")))
      << runner_->error();
  host::dynres::RemoveObserver(dynres);
  host::download::RemoveObserver(downloads);
  // The package push reached the dynres observer once; the download observer saw nothing, since
  // this play caused no download.
  EXPECT_EQ(seen, (std::vector<std::string>{"dynres r1"}));
}

// Files the host leaves in the advertisement directory, and a host that
// names none.
TEST_F(ScenarioCheckTest, TheHostNamesTheAdvertisementDirectoryTheScenarioSets) {
  // A file under the advertisement directory is listed with its md5, name and size (5 bytes of
  // "hello"); an empty dir makes the host name none and list no files; "." lists as
  // "<advertisements>" again.
  ASSERT_TRUE(runner_->Play(Parsed(R"(
    {"do": "create_file", "under": "advertisements", "file": "a/b.txt", "content": "hello"},
    {"do": "list_advertisements"},
    {"do": "expect", "entry": "result", "count": 1,
     "match": {"step": "list_advertisements",
               "files": [{"md5": "5d41402abc4b2a76b9719d911017c592", "name": "a/b.txt", "size": 5}]}},
    {"do": "advertisement_dir", "dir": ""},
    {"do": "list_advertisements"},
    {"do": "expect", "entry": "result", "count": 1,
     "match": {"step": "list_advertisements", "dir": "", "files": []}},
    {"do": "advertisement_dir", "dir": "."},
    {"do": "list_advertisements"},
    {"do": "expect", "entry": "result", "count": 1,
     "match": {"step": "list_advertisements", "dir": "<advertisements>"}})")))
      << runner_->error();
}

TEST(ScenarioDemoTest, EveryDemoScenarioChecks) {
  // Each demo scenario must load and pass CheckFresh, so none refers to a name nothing has made by
  // then.
  for (const char* name : {"default.json", "host_services.json"}) {
    SCOPED_TRACE(name);
    Scenario scenario;
    std::string error;
    ASSERT_TRUE(scenario.Load(integration::ScenariosDir() + "/" + name, &error)) << error;
    EXPECT_TRUE(ScenarioRunner::CheckFresh(scenario, &error)) << error;
  }
}

TEST_F(ScenarioCheckTest, TheHostServicesScenarioPlays) {
  Scenario scenario;
  std::string error;
  ASSERT_TRUE(scenario.Load(integration::ScenariosDir() + "/host_services.json", &error)) << error;
  ASSERT_TRUE(runner_->Play(scenario)) << runner_->error();
  // A play that ran to its end leaves "done" as the trace's last entry.
  EXPECT_EQ(trace_.Entries().back()["name"], "done");
}

}  // namespace
