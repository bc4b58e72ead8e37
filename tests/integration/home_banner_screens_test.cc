// The home banner on screen through the loaded module: the demo's screens
// scenario (light, also at ratio 2, dark, centre icon, the detail clicked
// by its tag), and what the click by tag refuses.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <string>
#include <vector>

#include "host/testing/scenario_runner.h"
#include "host/testing/trace_recorder.h"
#include "tests/integration/integration_support.h"

namespace {

using integration::IndexOf;
using integration::Parsed;
using integration::ScenariosDir;
using host::testing::Scenario;
using Json = host::testing::TraceRecorder::Json;

constexpr QRgb kDarkBody = 0xFF23272Eu;

class HomeBannerScreensTest : public integration::ScenarioFixture {
 protected:
  QImage Shot(const std::string& file) const {
    return QImage(shots_.filePath(QString::fromStdString(file)));
  }
  static int CountOf(const QImage& shot, QRgb colour) {
    int n = 0;
    for (int y = 0; y < shot.height(); ++y) {
      for (int x = 0; x < shot.width(); ++x) n += shot.pixel(x, y) == colour ? 1 : 0;
    }
    return n;
  }

  // A banner shown for slot 1 on a canvas, the whole-banner button as
  // `whole` says.
  std::string Shown(bool whole) {
    return std::string(R"(
      {"do": "host_model", "model": 10053},
      {"do": "host_model", "model": 539},
      {"do": "config", "group": "adv_ability", "id": "adv_home_banner_whole_area_clickable",
       "value": )") + (whole ? "true" : "false") + R"(},
      {"do": "load"}, {"do": "activate"}, {"do": "create_runtime"}, {"do": "activate_runtime"},
      {"do": "show", "point": "contributes:app.home_banner",
       "extension": "advertisements:extension:home_banner", "params": {"bm_id": 1},
       "view": "declarative", "widget": "advertisements:extension:home_banner", "as": "banner"},
      {"do": "host_event", "model": 10053, "event": 0, "payload": {
        "bm_id": 1, "id": 4301, "name": "Spring", "scheme_type": 2, "scheme": "zorvan://page/home",
        "closeable": true, "is_old_banner": false, "is_center_icon_banner": false,
        "title": "Meet better", "content": "Free", "detail": "Details"}})";
  }
};

TEST_F(HomeBannerScreensTest, ScreensScenarioShootsTheThreeFormsAndClicksTheDetail) {
  Scenario scenario;
  std::string error;
  ASSERT_TRUE(scenario.Load(ScenariosDir() + "/home_banner_screens.json", &error)) << error;
  ASSERT_TRUE(runner_->Play(scenario)) << runner_->error();
  const QImage light = Shot("home_banner_light.png");
  const QImage dark = Shot("home_banner_dark.png");
  const QImage centre = Shot("home_banner_centre_icon.png");
  for (const QImage* shot : {&light, &dark, &centre}) ASSERT_FALSE(shot->isNull());
  // The light banner again on a screen of ratio 2: twice as many pixels
  // each way.
  const QImage light_2x = Shot("home_banner_light_2x.png");
  EXPECT_EQ(light_2x.size(), light.size() * 2);
  // The dark body fills most of a banner row; the light theme covers it
  // with the picture.
  EXPECT_GT(CountOf(dark, kDarkBody), 800 * 50);
  EXPECT_EQ(CountOf(light, kDarkBody), 0);
  // The centre icon's own blue is there only in its form.
  EXPECT_GT(CountOf(centre, 0xFF286EEBu), 64 * 64);
  EXPECT_EQ(CountOf(light, 0xFF286EEBu), 0);

  const std::vector<Json> entries = trace_.Entries();
  const int click = IndexOf(entries, "step", {{"name", "click"}});
  const int action = IndexOf(entries, "action", {{"id", 0x9ac77}}, click);
  const int route = IndexOf(entries, "page_push", {{"address", "zorvan://page/home"}}, action);
  const int result =
      IndexOf(entries, "result", {{"step", "click"}, {"hit", "home_banner_detail_btn"}}, route);
  for (int at : {click, action, route, result}) EXPECT_GE(at, 0);
  // The pictures came from the loopback server.
  EXPECT_GE(IndexOf(entries, "step", {{"name", "serve"}, {"path", "/banner_bg.png"}}), 0);
}

TEST_F(HomeBannerScreensTest, ClickLandsOnTheTopmostButtonAtTheTaggedNode) {
  ASSERT_TRUE(runner_->Play(Parsed(Shown(true) + R"(,
    {"do": "click", "as": "banner", "tag": "home_banner_detail_btn"},
    {"do": "click", "as": "banner", "tag": "home_banner_title"},
    {"do": "click", "as": "banner", "tag": "home_banner_close_button"})")))
      << runner_->error();
  std::vector<Json> hits;
  for (const Json& entry : trace_.EntriesOfKind("result")) {
    if (entry.value("step", "") == "click") hits.push_back(entry["hit"]);
  }
  // The whole-banner button lies over the body, detail link included; the
  // close button over it.
  EXPECT_EQ(hits, (std::vector<Json>{"home_banner_background_button",
                                     "home_banner_background_button",
                                     "home_banner_close_button"}));
}

TEST_F(HomeBannerScreensTest, ClickByTagRefusesWhatAPointerCannotReach) {
  const struct {
    const char* name;
    const char* step;
    const char* error;
  } cases[] = {
      {"hidden by its visibility", R"({"do": "click", "as": "banner", "tag": "home_banner_background_button"})",
       "is not visible"},
      {"no such tag", R"({"do": "click", "as": "banner", "tag": "no_such_tag"})", "no node"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(runner_->Play(Parsed(Shown(false) + ",\n" + c.step)));
    EXPECT_NE(runner_->error().find(c.error), std::string::npos) << runner_->error();
    TearDown();
    SetUp();
  }
  // A title click with nothing over it reaches nobody.
  ASSERT_TRUE(runner_->Play(Parsed(Shown(false) + R"(,
    {"do": "click", "as": "banner", "tag": "home_banner_title"})")))
      << runner_->error();
  EXPECT_EQ(IndexOf(trace_.Entries(), "action", {{"id", 0x9ac77}}), -1);
  EXPECT_GE(IndexOf(trace_.Entries(), "result", {{"step", "click"}, {"hit", nullptr}}), 0);
  Scenario without_as;
  std::string error;
  EXPECT_FALSE(without_as.Parse(integration::ScenarioText(R"(
    {"do": "click", "tag": "home_banner_title"})"), &error));
}

}  // namespace
