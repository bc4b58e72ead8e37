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

// Collects the trace's "result" entries whose step field is "inspect", in the order the recorder
// holds them. Entries without a step field read as the empty string through value() and are
// skipped, so an empty vector means that no inspect step produced a result.
std::vector<Json> Inspections(const host::testing::TraceRecorder& trace) {
  std::vector<Json> found;
  for (const Json& entry : trace.EntriesOfKind("result")) {
    if (entry.value("step", "") == "inspect") found.push_back(entry);
  }
  return found;
}

// Adds nothing of its own; runner_ and trace_ come from integration::ScenarioFixture and are set
// up before each test body.
class DeclarativeScenarioTest : public integration::ScenarioFixture {};

TEST_F(DeclarativeScenarioTest, LayoutScenarioTracesTheTaggedFrames) {
  Scenario scenario;
  std::string error;
  // Load reports its failure through the error string, which is streamed so that a missing or
  // malformed scenario file shows why.
  ASSERT_TRUE(scenario.Load(ScenariosDir() + "/home_banner_layout.json", &error)) << error;
  ASSERT_TRUE(runner_->Play(scenario)) << runner_->error();
  const std::vector<Json> inspected = Inspections(trace_);
  // The layout scenario must yield exactly nine inspect results. Adding or removing an inspect
  // step in that file shifts every index checked below.
  ASSERT_EQ(inspected.size(), 9u);
  EXPECT_EQ(inspected[0]["tag"], "home_banner_right_icon");
  EXPECT_EQ(inspected[0]["node_kind"], "component_image");
  // Frames are compared as exact doubles, so a layout change of even a fraction of a unit (64.0
  // becoming 64.5) fails here.
  EXPECT_EQ(inspected[1]["frame"]["x"], 64.0);
  EXPECT_EQ(inspected[1]["frame"]["y"], 14.0);
  EXPECT_EQ(inspected[1]["frame"]["height"], 20.0);
  EXPECT_EQ(inspected[3]["frame"]["y"], 38.0);
  EXPECT_EQ(inspected[3]["node_kind"], "button");
  EXPECT_EQ(inspected[3]["visible"], true);
}

TEST_F(DeclarativeScenarioTest, InspectNeedsADeclarativeContributionShownUnderItsName) {
  // The alias "nobody" was never given to a shown contribution, so playing fails and the runner's
  // error names the alias.
  EXPECT_FALSE(runner_->Play(Parsed(R"(
    {"do": "inspect", "as": "nobody", "tag": "home_banner_title"})")));
  EXPECT_NE(runner_->error().find("nobody"), std::string::npos) << runner_->error();
  Scenario empty_tag;
  std::string error;
  // An empty tag is refused earlier, when the scenario text is parsed and before any step plays,
  // and the parse error mentions the semantics tag.
  EXPECT_FALSE(empty_tag.Parse(integration::ScenarioText(R"(
    {"do": "inspect", "as": "banner", "tag": ""})"), &error));
  EXPECT_NE(error.find("semantics tag"), std::string::npos) << error;
}

// The pointer over the drawn banner hovers the topmost button there and
// takes its cursor; over no button it shows the arrow; moving clicks
// nothing, and leaving the canvas is told.
TEST_F(DeclarativeScenarioTest, ThePointerHoversTheButtonUnderItWithoutClicking) {
  // The host model's call 0 is answered as unhandled and the whole-area-clickable switch is set to
  // false before the load. The banner is then shown declaratively as "banner", and the host event
  // gives it the content it draws, so the pointer steps have buttons to land on.
  ASSERT_TRUE(runner_->Play(Parsed(R"(
    {"do": "host_model", "model": 10053},
    {"do": "host_answer", "model": 10053, "call": 0, "answer": null, "handled": false},
    {"do": "config", "group": "adv_ability", "id": "adv_home_banner_whole_area_clickable",
     "value": false},
    {"do": "load"}, {"do": "activate"}, {"do": "create_runtime"}, {"do": "activate_runtime"},
    {"do": "show", "point": "contributes:app.home_banner",
     "extension": "advertisements:extension:home_banner", "params": {"bm_id": 1},
     "view": "declarative", "widget": "advertisements:extension:home_banner", "as": "banner"},
    {"do": "host_event", "model": 10053, "event": 0, "payload": {
      "bm_id": 1, "id": 4301, "name": "Spring offer", "scheme_type": 2,
      "scheme": "zorvan://page/home", "closeable": true, "is_old_banner": false,
      "is_center_icon_banner": false, "title": "Meet better", "content": "Two months free",
      "detail": "Details", "banner_bg_color": "#FFEAF2FF"}},
    {"do": "pointer", "as": "banner", "tag": "home_banner_detail_btn"},
    {"do": "pointer", "as": "banner", "at": [1, 1]},
    {"do": "pointer", "as": "banner", "tag": "home_banner_close_button"},
    {"do": "pointer", "leave": true})")))
      << runner_->error();
  // Uses the same filter as Inspections, but on the "pointer" step: one result for each of the
  // four pointer steps.
  std::vector<Json> moved;
  for (const Json& entry : trace_.EntriesOfKind("result")) {
    if (entry.value("step", "") == "pointer") moved.push_back(entry);
  }
  ASSERT_EQ(moved.size(), 4u);
  EXPECT_EQ(moved[0]["hover"], "home_banner_detail_btn");
  EXPECT_EQ(moved[0]["cursor"], "pointing_hand");
  // The point [1, 1] lies on no button, so hover is JSON null and the cursor falls back to the
  // arrow.
  EXPECT_EQ(moved[1]["hover"], nullptr);
  EXPECT_EQ(moved[1]["cursor"], "arrow");
  EXPECT_EQ(moved[2]["hover"], "home_banner_close_button");
  // The leave step names no alias or target; its result carries a non-null "left" field and the
  // arrow cursor.
  EXPECT_FALSE(moved[3]["left"].is_null());
  EXPECT_EQ(moved[3]["cursor"], "arrow");
  // There is no "action" entry at all: hovering, including over the close button, triggers no
  // click.
  EXPECT_TRUE(trace_.EntriesOfKind("action").empty());
}

TEST_F(DeclarativeScenarioTest, TagNobodyCarriesIsTracedAsNotFound) {
  // There is no host model or host event here, so the banner is shown without content; the inspect
  // with width 0 must still play.
  ASSERT_TRUE(runner_->Play(Parsed(R"(
    {"do": "load"}, {"do": "activate"}, {"do": "create_runtime"}, {"do": "activate_runtime"},
    {"do": "show", "point": "contributes:app.home_banner",
     "extension": "advertisements:extension:home_banner", "params": {"bm_id": 1},
     "view": "declarative", "widget": "advertisements:extension:home_banner", "as": "banner"},
    {"do": "inspect", "as": "banner", "tag": "no_such_tag", "width": 0})")))
      << runner_->error();
  const std::vector<Json> inspected = Inspections(trace_);
  ASSERT_EQ(inspected.size(), 1u);
  // A tag that no node carries is not an error: the step succeeds, reports found false and leaves
  // out the frame field entirely.
  EXPECT_EQ(inspected[0]["found"], false);
  EXPECT_FALSE(inspected[0].contains("frame"));
}

}  // namespace
