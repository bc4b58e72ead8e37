// The waiting-room advertisement on screen end to end, through the module
// loaded with dlopen: the demo's picture, video page and failure, and the
// web-view and window steps with the bad input they refuse.

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>

#include <string>
#include <vector>

#include "host/qtkit/widget_kit_control.h"
#include "host/testing/scenario_runner.h"
#include "host/testing/trace_recorder.h"
#include "tests/integration/integration_support.h"

namespace {

using integration::IndexOf;
using integration::Parsed;
using integration::ScenariosDir;
using host::testing::Scenario;
using Json = host::testing::TraceRecorder::Json;

class WaitingRoomScreensTest : public integration::ScenarioFixture {
 protected:
  QImage Shot(const std::string& file) const {
    return QImage(shots_.filePath(QString::fromStdString(file)));
  }
};

TEST_F(WaitingRoomScreensTest, PictureThenVideoPageThenFailureAsTheDemoPlaysThem) {
  Scenario scenario;
  std::string error;
  ASSERT_TRUE(scenario.Load(ScenariosDir() + "/waiting_room_screens.json", &error)) << error;
  ASSERT_TRUE(runner_->Play(scenario)) << runner_->error();
  const std::vector<Json> entries = trace_.Entries();

  // The picture from the package, then the page the configuration names,
  // loaded; minimised and restored; then the page that is not there.
  const int picture = IndexOf(entries, "image_view",
                              {{"source", "<packages>/wr_res_1/1/waiting_room.png"}, {"ok", true}});
  const int started = IndexOf(entries, "web_load", {{"event", "started"}}, picture);
  const int loaded = IndexOf(entries, "web_load", {{"event", "state"}, {"code", 1}}, started);
  const int paused = IndexOf(entries, "web_action", {{"payload", {{"state", "1"}}}}, loaded);
  const int resumed = IndexOf(entries, "web_action", {{"payload", {{"state", "0"}}}}, paused);
  const int failed = IndexOf(entries, "web_load", {{"event", "state"}, {"code", 10001}}, resumed);
  const int failure_picture =
      IndexOf(entries, "image_view", {{"source", ":/images/ad_load_failed"}}, failed);
  for (int at : {picture, started, loaded, paused, resumed, failed, failure_picture})
    EXPECT_GE(at, 0);
  EXPECT_EQ(entries[started]["url"].get<std::string>().rfind("<server>/waiting-room-video?url=", 0),
            0u);
  EXPECT_EQ(entries[paused]["plugin"], "UIPlugin");
  EXPECT_EQ(entries[paused]["action"], 257);
  // Each of the three counted as shown, and the contribution came up.
  int shown = 0;
  for (const Json& e : trace_.EntriesOfKind("action")) shown += e["id"] == 224477 ? 1 : 0;
  EXPECT_EQ(shown, 3);
  // The close button of the failure state, clicked at its place, pauses the page.
  const int closed = IndexOf(entries, "action", {{"id", 267574}}, failure_picture);
  EXPECT_GE(closed, 0);
  EXPECT_GE(IndexOf(entries, "web_action", {{"payload", {{"state", "1"}}}}, closed), 0);
  EXPECT_GE(IndexOf(entries, "visibility",
                    {{"id", "extension:advertisements.wait_room"}, {"visible", true}}),
            0);

  // Three screens of the host window; the picture fills the advertisement.
  for (const char* file :
       {"waiting_room_picture.png", "waiting_room_video.png", "waiting_room_failure.png"}) {
    SCOPED_TRACE(file);
    const QImage shot = Shot(file);
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), QSize(960, 640));
  }
  const QImage picture_shot = Shot("waiting_room_picture.png");
  const QImage video_shot = Shot("waiting_room_video.png");
  const QImage failure_shot = Shot("waiting_room_failure.png");
  EXPECT_NE(picture_shot, video_shot);
  EXPECT_NE(video_shot, failure_shot);
}

// Maximised, the host window takes the screen's free area, and again when
// it comes back from minimised; restored to normal, it has its own size.
TEST_F(WaitingRoomScreensTest, TheWindowMaximisesAndRestoresToItsOwnSize) {
  ASSERT_TRUE(runner_->Play(Parsed(R"(
    {"do": "load"}, {"do": "activate"}, {"do": "create_runtime"}, {"do": "activate_runtime"},
    {"do": "load_qt_ui"},
    {"do": "show", "point": "contributes:app.inmeeting_float",
     "extension": "extension:advertisements.easter_egg", "as": "egg"},
    {"do": "window_state", "state": "maximized"},
    {"do": "window_state", "state": "minimized"},
    {"do": "window_state", "state": "maximized"},
    {"do": "window_state", "state": "normal"})")))
      << runner_->error();
  std::vector<Json> states;
  for (const Json& entry : trace_.EntriesOfKind("result")) {
    if (entry.value("step", "") == "window_state") states.push_back(entry);
  }
  ASSERT_EQ(states.size(), 4u);
  QWidget* window = host::qtkit::FindWidgetByName("host_window");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowState(), Qt::WindowNoState);
  // The screen's free area less the window's frame.
  const QSize free = QGuiApplication::primaryScreen()->availableGeometry().size() -
                     (window->frameGeometry().size() - window->size());
  ASSERT_NE(free, QSize(960, 640));
  for (int i : {0, 2}) {
    EXPECT_EQ(states[i]["width"], free.width());
    EXPECT_EQ(states[i]["height"], free.height());
  }
  EXPECT_EQ(states[3]["width"], 960);
  EXPECT_EQ(states[3]["height"], 640);
}

TEST_F(WaitingRoomScreensTest, WebAndWindowStepsRefuseWhatTheyCannotPlay) {
  const struct {
    const char* steps;
    const char* error;
  } cases[] = {
      {R"({"do": "web_page"})", "exactly one of"},
      {R"({"do": "web_page", "code": 1, "event": 4006})", "exactly one of"},
      {R"({"do": "web_page", "wait": false})", "expected true"},
      {R"({"do": "window_state", "state": "fullscreen"})",
       "\"minimized\", \"maximized\" or \"normal\""},
      {R"({"do": "serve", "path": "page", "body": "x"})", "starting with \"/\""},
      {R"({"do": "serve", "path": "/p", "body": "x", "file": "y"})", "exactly one"},
      {R"({"do": "click", "object": "AdWidget", "at": [1]})", "expected [x, y]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.steps);
    Scenario scenario;
    std::string error;
    EXPECT_FALSE(scenario.Parse(integration::ScenarioText(c.steps), &error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  // Well formed, but nothing there to act on.
  for (const char* steps : {R"({"do": "web_page", "code": 1})",
                            R"({"do": "window_state", "state": "minimized"})"}) {
    SCOPED_TRACE(steps);
    EXPECT_FALSE(runner_->Play(Parsed(steps)));
  }
  EXPECT_FALSE(runner_->Play(Parsed(R"({"do": "serve", "path": "/p", "file": "no/such/file"})")));
  EXPECT_NE(runner_->error().find("cannot read"), std::string::npos) << runner_->error();
}

}  // namespace
