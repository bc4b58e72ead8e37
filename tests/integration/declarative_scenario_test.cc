// The banner's declarative widget through the loaded module: the demo's
// layout scenario, the inspect step's trace, and what it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/testing/scenario_runner.h"
#include "host/testing/trace_recorder.h"
#include "tests/integration/integration_support.h"

namespace {

using integration::Parsed;
using integration::ScenariosDir;
using host::testing::Scenario;
using Json = host::testing::TraceRecorder::Json;

std::vector<Json> Inspections(const host::testing::TraceRecorder& trace) {
  std::vector<Json> found;
  for (const Json& entry : trace.EntriesOfKind("result")) {
    if (entry.value("step", "") == "inspect") found.push_back(entry);
  }
  return found;
}

class DeclarativeScenarioTest : public integration::ScenarioFixture {};

TEST_F(DeclarativeScenarioTest, LayoutScenarioTracesTheTaggedFrames) {
  Scenario scenario;
  std::string error;
  ASSERT_TRUE(scenario.Load(ScenariosDir() + "/home_banner_layout.json", &error)) << error;
  ASSERT_TRUE(runner_->Play(scenario)) << runner_->error();
  const std::vector<Json> inspected = Inspections(trace_);
  ASSERT_EQ(inspected.size(), 9u);
  EXPECT_EQ(inspected[0]["tag"], "home_banner_right_icon");
  EXPECT_EQ(inspected[0]["node_kind"], "component_image");
  EXPECT_EQ(inspected[1]["frame"]["x"], 64.0);
  EXPECT_EQ(inspected[1]["frame"]["y"], 14.0);
  EXPECT_EQ(inspected[1]["frame"]["height"], 20.0);
  EXPECT_EQ(inspected[3]["frame"]["y"], 38.0);
  EXPECT_EQ(inspected[3]["node_kind"], "button");
  EXPECT_EQ(inspected[3]["visible"], true);
}

TEST_F(DeclarativeScenarioTest, InspectNeedsADeclarativeContributionShownUnderItsName) {
  EXPECT_FALSE(runner_->Play(Parsed(R"(
    {"do": "inspect", "as": "nobody", "tag": "home_banner_title"})")));
  EXPECT_NE(runner_->error().find("nobody"), std::string::npos) << runner_->error();
  Scenario empty_tag;
  std::string error;
  EXPECT_FALSE(empty_tag.Parse(integration::ScenarioText(R"(
    {"do": "inspect", "as": "banner", "tag": ""})"), &error));
  EXPECT_NE(error.find("semantics tag"), std::string::npos) << error;
}

TEST_F(DeclarativeScenarioTest, TagNobodyCarriesIsTracedAsNotFound) {
  ASSERT_TRUE(runner_->Play(Parsed(R"(
    {"do": "load"}, {"do": "activate"}, {"do": "create_runtime"}, {"do": "activate_runtime"},
    {"do": "show", "point": "contributes:app.home_banner",
     "extension": "advertisements:extension:home_banner", "params": {"bm_id": 1},
     "view": "declarative", "widget": "advertisements:extension:home_banner", "as": "banner"},
    {"do": "inspect", "as": "banner", "tag": "no_such_tag", "width": 0})")))
      << runner_->error();
  const std::vector<Json> inspected = Inspections(trace_);
  ASSERT_EQ(inspected.size(), 1u);
  EXPECT_EQ(inspected[0]["found"], false);
  EXPECT_FALSE(inspected[0].contains("frame"));
}

}  // namespace
