// The banner's native content through the loaded module: the demo's
// content scenario (screenshots, click events), the native-view steps'
// trace, and what they refuse.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QString>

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

// The type name the content scenario's views are made with; the first native_view result must
// carry it.
constexpr char kType[] = "advertisements.home_banner_content";

class NativeViewScenarioTest : public integration::ScenarioFixture {
 protected:
  // Every "result" entry whose "step" is `step`, in trace order; an entry without a "step" field
  // reads as "" and so matches none of the names asked for here.
  std::vector<Json> Results(const std::string& step) const {
    std::vector<Json> found;
    for (const Json& entry : trace_.EntriesOfKind("result")) {
      if (entry.value("step", "") == step) found.push_back(entry);
    }
    return found;
  }
};

// Plays the demo's content scenario and checks what it left: two native_view results, a single
// click event, both screenshots on disk, and a cleanup drop once the runner finishes.
TEST_F(NativeViewScenarioTest, ContentScenarioShowsBothLinesAndTracesTheDetailClick) {
  Scenario scenario;
  std::string error;
  ASSERT_TRUE(scenario.Load(ScenariosDir() + "/home_banner_content.json", &error)) << error;
  ASSERT_TRUE(runner_->Play(scenario)) << runner_->error();

  const std::vector<Json> made = Results("native_view");
  // One result for each native_view step that made a view; the first carries its type and the
  // property names it was given, in the order they are listed.
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0]["type"], kType);
  EXPECT_EQ(made[0]["properties"], Json::parse(R"(["content_text", "content_color",
      "detail_text", "detail_color", "detail_image_path"])"));
  const std::vector<Json> events = trace_.EntriesOfKind("view_event");
  ASSERT_EQ(events.size(), 1u);
  // The whole entry is compared, so the click's target name, id 10001 and its null args must all
  // match, and no other field may appear.
  EXPECT_EQ(events[0], Json::parse(R"({"kind": "view_event", "as": "content", "id": 10001,
                                       "args": null})"));
  for (const char* file : {"content-long.png", "content-short.png"}) {
    // The screenshots are written under the fixture's shots_ directory; a null QImage means the
    // file is missing or could not be read.
    const QImage shot(QString::fromStdString(shots_.path().toStdString() + "/" + file));
    EXPECT_FALSE(shot.isNull()) << file;
  }
  // Taken down before the module goes.
  runner_->Finish();
  // The drop entry is written by Finish, so the scan must come after it; only a "native_view_drop"
  // with "cleanup" set counts, and a drop step without the flag reads as false.
  bool dropped = false;
  for (const Json& step : trace_.EntriesOfKind("step"))
    dropped |= step.value("name", "") == "native_view_drop" && step.value("cleanup", false);
  EXPECT_TRUE(dropped);
}

TEST_F(NativeViewScenarioTest, ColoursAsTextAndAHalfTransparentDetailStillClick) {
  // One colour is written as a "#"-string with an alpha byte, the other as a plain integer; both
  // must be accepted for the play to pass.
  ASSERT_TRUE(runner_->Play(Parsed(R"(
    {"do": "load"},
    {"do": "native_view", "as": "c", "type": "advertisements.home_banner_content",
     "width": 200, "height": 20,
     "properties": {"content_text": "Hi", "detail_text": "Go", "detail_color": "#80FF0000",
                    "content_color": 4283323489}},
    {"do": "native_click", "as": "c", "x": 30, "y": 10},
    {"do": "native_click", "as": "c", "x": 199, "y": 10})")))
      << runner_->error();
  // Two clicks, one event: of the click at x 30 and the one at the last column of the 200-wide
  // view, exactly one reports.
  EXPECT_EQ(trace_.EntriesOfKind("view_event").size(), 1u);
}

// The pointer over the native content line, with no button held: the
// hand over the detail, the arrow over the content, and the arrow again
// once the pointer leaves from the detail.
TEST_F(NativeViewScenarioTest, ThePointerShowsTheHandOverTheDetailOnly) {
  ASSERT_TRUE(runner_->Play(Parsed(R"(
    {"do": "load"},
    {"do": "native_view", "as": "c", "type": "advertisements.home_banner_content",
     "width": 200, "height": 20, "properties": {"content_text": "Hi", "detail_text": "Go"}},
    {"do": "pointer", "object": "c", "at": [30, 10]},
    {"do": "pointer", "object": "c", "at": [2, 10]},
    {"do": "pointer", "object": "c", "at": [30, 10]},
    {"do": "pointer", "leave": true},
    {"do": "pointer", "leave": true})")))
      << runner_->error();
  // One result for each pointer step, in order.
  const std::vector<Json> moved = Results("pointer");
  ASSERT_EQ(moved.size(), 5u);
  EXPECT_EQ(moved[0]["cursor"], "pointing_hand");
  EXPECT_EQ(moved[0]["at"], Json::parse("[30, 10]"));
  EXPECT_EQ(moved[1]["cursor"], "arrow");
  EXPECT_EQ(moved[2]["cursor"], "pointing_hand");
  // Leaving reports as "left" whatever the previous move hit, and puts the arrow back.
  EXPECT_EQ(moved[3]["left"], moved[2]["hit"]);
  EXPECT_EQ(moved[3]["cursor"], "arrow");
  // A second leave has nothing under the pointer: "left" is null and no cursor is set at all.
  EXPECT_EQ(moved[4]["left"], nullptr);
  EXPECT_FALSE(moved[4].contains("cursor"));
  // Moving is no click.
  EXPECT_TRUE(trace_.EntriesOfKind("view_event").empty());
}

TEST_F(NativeViewScenarioTest, BadInputIsRefusedWithItsReason) {
  // `parses` false means Scenario::Parse refuses the text; true means it parses and Play then
  // fails, and the reason is read from the runner.
  struct Case {
    const char* steps;
    bool parses;
    const char* error;
  };
  // The cases share one runner: the first loads but makes no view, so the click on "c" in the
  // second finds nothing by that name and its refusal quotes it.
  const Case cases[] = {
      {R"({"do": "load"}, {"do": "native_view", "as": "c", "type": "nobody.view",
           "width": 10, "height": 10})",
       true, "no native view is registered for \"nobody.view\""},
      {R"({"do": "native_click", "as": "c", "x": 1, "y": 1})", true, "\"c\""},
      {R"({"do": "native_view", "as": "", "type": "t", "width": 1, "height": 1})", false,
       "expected a name"},
      {R"({"do": "native_view", "as": "c", "type": "t", "width": -1, "height": 1})", false,
       "width"},
      {R"({"do": "native_view", "as": "c", "type": "t", "width": 1, "height": 1},
          {"do": "native_click", "as": "c", "x": 1, "y": 1, "button": "middle"})",
       false, "\"left\" or \"right\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps);
    Scenario scenario;
    std::string error;
    const bool parsed = scenario.Parse(integration::ScenarioText(c.steps), &error);
    EXPECT_EQ(parsed, c.parses) << error;
    // Only a parsed scenario is played; its error replaces the empty parse error before the text
    // is searched.
    if (parsed) {
      EXPECT_FALSE(runner_->Play(scenario));
      error = runner_->error();
    }
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

}  // namespace
