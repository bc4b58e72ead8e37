// The easter egg on screen through the loaded module: the demo's egg
// scenario end to end, clicks by position on the toast, and nothing of the
// view left once the host takes the contribution down.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "host/qtkit/widget_kit_control.h"
#include "host/testing/scenario_runner.h"
#include "host/testing/trace_recorder.h"
#include "tests/integration/integration_support.h"

namespace {

using host::testing::Scenario;
using host::testing::TraceRecorder;
using integration::ScenariosDir;
using Json = TraceRecorder::Json;

constexpr char kScreens[] = "easter_egg_screens.json";
constexpr char kFrame[] = "AdEasterPanel";
constexpr int kActionOpenAdvertisements = 0x5d373;
constexpr int kActionClickClose = 0x65488;
constexpr int kActionAnimationDidEnd = 0x69019;
constexpr int kPendantProp = 0x43d1f;
constexpr int kHideProp = 0x3b43f;
constexpr int kShowingStateModel = 1000037;

std::vector<Json> Actions(const TraceRecorder& trace) {
  std::vector<Json> out;
  for (const Json& entry : trace.EntriesOfKind("action")) out.push_back(entry);
  return out;
}

class EasterEggScreensScenarioTest : public integration::ScenarioFixture {
 protected:
  // The demo's egg scenario up to its first screenshot: the toast on
  // screen after its entry animation.
  static Json ToastSteps() { return StepsBefore("screenshot"); }
  // Up to the end of the entry animation: the toast still entering.
  static Json EnteringSteps() { return StepsBefore("finish_animations"); }
  static Json StepsBefore(const char* kind) {
    std::ifstream in(ScenariosDir() + "/" + kScreens);
    const Json file = Json::parse(in);
    Json steps = Json::array();
    for (const Json& step : file["steps"]) {
      if (step["do"] == kind) break;
      steps.push_back(step);
    }
    return steps;
  }
  // Entries of that kind with those fields from `from` on.
  size_t CountFrom(size_t from, const char* kind, const Json& fields) const {
    const std::vector<Json> entries = trace_.Entries();
    size_t count = 0;
    for (int at = integration::IndexOf(entries, kind, fields, static_cast<int>(from) - 1);
         at >= 0; at = integration::IndexOf(entries, kind, fields, at)) {
      ++count;
    }
    return count;
  }
  bool Play(const Json& steps) {
    Scenario scenario;
    std::string error;
    EXPECT_TRUE(scenario.Parse(
        Json({{"format", "advertisements-scenario"}, {"version", 1}, {"steps", steps}}).dump(),
        &error))
        << error;
    scenario.set_base_dir(ScenariosDir());
    return runner_->Play(scenario);
  }
};

TEST_F(EasterEggScreensScenarioTest, TheDemoShowsToastPendantAndAShorterToast) {
  Scenario scenario;
  std::string error;
  ASSERT_TRUE(scenario.Load(ScenariosDir() + "/" + kScreens, &error)) << error;
  ASSERT_TRUE(runner_->Play(scenario)) << runner_->error();
  std::vector<int> widths;
  for (const Json& result : trace_.EntriesOfKind("result")) {
    if (result["step"] == "screenshot") widths.push_back(result["width"]);
  }
  EXPECT_EQ(widths.size(), 3u);
  std::vector<int> ends;
  for (const Json& action : Actions(trace_)) {
    if (action["id"] == kActionAnimationDidEnd) ends.push_back(action["payload"]["type"]);
  }
  EXPECT_EQ(ends, (std::vector<int>{1, 2, 1}));
}

// The link's click makes the business model collapse the toast at once, so
// the picture's click that follows is the pendant's, and so is the close.
TEST_F(EasterEggScreensScenarioTest, ClicksOnTheToastByPositionReachTheViewModel) {
  ASSERT_TRUE(Play(ToastSteps())) << runner_->error();
  QWidget* frame = host::qtkit::FindWidgetByName(kFrame);
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(frame->isVisible());
  QLabel* link = nullptr;
  for (QLabel* label : frame->findChildren<QLabel*>()) {
    if (label->text() == "Collect now") link = label;
  }
  auto* close = frame->findChild<QPushButton*>();
  ASSERT_TRUE(link && close);
  const QPoint at_link = link->mapTo(frame, link->rect().center());
  const QPoint at_close = close->mapTo(frame, close->rect().center());
  const size_t before = Actions(trace_).size();

  const Json clicks = Json::array({
      {{"do", "click"}, {"object", kFrame}, {"at", {at_link.x(), at_link.y()}}},
      {{"do", "expect"},
       {"entry", "action"},
       {"count", 1},
       {"match", {{"id", kActionOpenAdvertisements}, {"payload", {{"type", 1}}}}}},
      {{"do", "click"}, {"object", kFrame}, {"at", {30, 40}}},
      {{"do", "expect"},
       {"entry", "action"},
       {"count", 1},
       {"match", {{"id", kActionOpenAdvertisements}, {"payload", {{"type", 3}}}}}},
      {{"do", "click"}, {"object", kFrame}, {"at", {at_close.x(), at_close.y()}}},
      {{"do", "expect"},
       {"entry", "action"},
       {"count", 1},
       {"match", {{"id", kActionClickClose}, {"payload", {{"type", 2}}}}}},
  });
  ASSERT_TRUE(Play(clicks)) << runner_->error();
  const std::vector<Json> actions = Actions(trace_);
  ASSERT_GE(actions.size(), before + 3);
  std::vector<int> clicked;
  for (size_t i = before; i < actions.size(); ++i) {
    if (actions[i]["id"] != kActionAnimationDidEnd) clicked.push_back(actions[i]["id"]);
  }
  EXPECT_EQ(clicked, (std::vector<int>{kActionOpenAdvertisements, kActionOpenAdvertisements,
                                       kActionClickClose}));
  // The close hid the frame at once.
  EXPECT_FALSE(frame->isVisible());
  std::vector<Json> hits;
  for (const Json& result : trace_.EntriesOfKind("result")) {
    if (result["step"] == "click") hits.push_back(result);
  }
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[2]["at"], Json({at_close.x(), at_close.y()}));
}

// A click during the entry reaches the business model after the toast's
// end: a hide it held for that end (a screen share begun meanwhile) is
// performed then, and the click finds nothing to open or collapse.
TEST_F(EasterEggScreensScenarioTest, AShareDuringTheEntryAndAClickHideTheEggOnce) {
  ASSERT_TRUE(Play(EnteringSteps())) << runner_->error();
  const size_t from = trace_.Entries().size();
  const Json steps = Json::array({
      {{"do", "host_event"},
       {"model", 508},
       {"event", 68},
       {"payload", {{"screen_share_on", true}, {"is_self", true}}}},
      // The picture, at the toast's start.
      {{"do", "click"}, {"object", kFrame}, {"at", {30, 40}}},
      {{"do", "finish_animations"}},
      {{"do", "advance"}, {"ms", 60000}},
      {{"do", "pump"}},
  });
  ASSERT_TRUE(Play(steps)) << runner_->error();
  std::vector<std::pair<int, int>> actions;
  for (const Json& action : Actions(trace_)) {
    actions.emplace_back(action["id"], action["payload"]["type"]);
  }
  ASSERT_GE(actions.size(), 2u);
  using Sent = std::vector<std::pair<int, int>>;
  EXPECT_EQ(Sent(actions.end() - 2, actions.end()),
            (Sent{{kActionAnimationDidEnd, 1}, {kActionOpenAdvertisements, 2}}));
  EXPECT_EQ(CountFrom(from, "prop", {{"id", kHideProp}}), 1u);
  EXPECT_EQ(CountFrom(from, "host_call", {{"model", kShowingStateModel}, {"in", false}}), 1u);
  EXPECT_EQ(CountFrom(from, "prop", {{"id", kPendantProp}}), 0u);
  EXPECT_EQ(CountFrom(from, "open_web_page", Json::object()), 0u);
  EXPECT_EQ(CountFrom(from, "analytics", {{"name", "e#meeting_easteregg_ad_pendant_exposure"}}),
            0u);
  QWidget* frame = host::qtkit::FindWidgetByName(kFrame);
  ASSERT_NE(frame, nullptr);
  EXPECT_FALSE(frame->isVisible());
}

// Collapsed by an early click and hidden at the end of its pendant time, the
// egg is not hidden a second time when the meeting is left.
TEST_F(EasterEggScreensScenarioTest, LeavingAfterAnEarlyClickHidesTheEggOnce) {
  ASSERT_TRUE(Play(EnteringSteps())) << runner_->error();
  const size_t from = trace_.Entries().size();
  const Json steps = Json::array({
      {{"do", "click"}, {"object", kFrame}, {"at", {30, 40}}},
      {{"do", "expect"},
       {"entry", "prop"},
       {"count", 1},
       {"match", {{"id", kPendantProp}}}},
      {{"do", "finish_animations"}},
      {{"do", "advance"}, {"ms", 30000}},
      {{"do", "expect"}, {"entry", "prop"}, {"count", 1}, {"match", {{"id", kHideProp}}}},
      {{"do", "leave"}},
      {{"do", "pump"}},
  });
  ASSERT_TRUE(Play(steps)) << runner_->error();
  EXPECT_EQ(CountFrom(from, "host_call", {{"model", kShowingStateModel}, {"in", false}}), 1u);
  EXPECT_EQ(CountFrom(from, "prop", {{"id", kHideProp}}), 1u);
  EXPECT_EQ(CountFrom(from, "visibility",
                      {{"id", "extension:advertisements.easter_egg"}, {"visible", false}}),
            1u);
}

TEST_F(EasterEggScreensScenarioTest, TakenDownTheViewLeavesNoWidgetBehind) {
  const int widgets_before = QApplication::allWidgets().size();
  ASSERT_TRUE(Play(ToastSteps())) << runner_->error();
  ASSERT_NE(host::qtkit::FindWidgetByName(kFrame), nullptr);
  ASSERT_TRUE(Play(Json::array({{{"do", "hide"}, {"as", "egg"}}}))) << runner_->error();
  EXPECT_EQ(host::qtkit::FindWidgetByName(kFrame), nullptr);
  // Only the host's own window is left.
  const QWidget* window = runner_->window();
  int left = 0;
  for (QWidget* widget : QApplication::allWidgets()) {
    if (widget != window) ++left;
  }
  EXPECT_EQ(left, widgets_before);
  // The meeting goes on; nothing of the egg answers any more.
  const size_t actions = Actions(trace_).size();
  ASSERT_TRUE(Play(Json::array({{{"do", "advance"}, {"ms", 60000}}, {{"do", "pump"}}})))
      << runner_->error();
  EXPECT_EQ(Actions(trace_).size(), actions);
}

}  // namespace
