// The module loaded, unloaded and loaded again in one process, as a client
// does at a sign-out or an update: nothing of an unloaded library runs
// afterwards, and no unload loses memory (under LeakSanitizer, each unload's
// leak check fails the play that loses any).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QWidget>

#include <cctype>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/qtkit/qtkit_control.h"
#include "host/testing/scenario_runner.h"
#include "qtkit/qt_image_view.h"
#include "tests/integration/integration_support.h"

namespace integration {
namespace {

class ModuleReloadTest : public ScenarioFixture {
 protected:
  // A runner that gives the module `lives` lives in place of the fixture's.
  void GiveLives(int lives) {
    host::testing::ScenarioOptions options{ADV_MODULE_PATH, shots_.path().toStdString()};
    options.lives = lives;
    runner_ = std::make_unique<host::testing::ScenarioRunner>(&trace_, &host_,
                                                              std::move(options));
  }
  // The "life" lines: one for each life after the first.
  size_t LifeLines() const {
    size_t n = 0;
    for (const TraceJson& step : trace_.EntriesOfKind("step")) n += step.value("name", "") == "life";
    return n;
  }
};

// The waiting room's media view on the video page: the media view, its
// image view and its web view built by the module.
constexpr char kWaitingRoomVideo[] = R"(
  {"do": "host_model", "model": 514},
  {"do": "host_model", "model": 10074},
  {"do": "load"},
  {"do": "activate"},
  {"do": "create_runtime"},
  {"do": "activate_runtime"},
  {"do": "config", "group": "meeting", "id": "waiting_room_ad_switch", "value": true},
  {"do": "meeting_item", "value": {"meeting_id": 8800123456, "creator_uid": "creator-7"}},
  {"do": "backend_route", "path": "/v2/activity-logic/adverting/client-event-notice",
   "envelope": {"code": 0, "msg": "ok"}},
  {"do": "serve", "path": "/waiting-room-video", "file": "pages/waiting_room_video.html"},
  {"do": "configure", "model": 878003598, "id": "web_url_info",
   "configure": {"waiting_room_media_url": "<server>/waiting-room-video"}},
  {"do": "backend_route", "path": "/v2/activity-logic/adverting/get-material-data", "once": true,
   "envelope": {"code": 0, "msg": "ok", "data": {"bm_id": 40, "banner_id": 9002,
     "waiting_room_config": {"items": {"waiting_room_ad_type": "1",
       "waiting_room_video_material": "https://cdn.zorvan.test/spring.mp4"}}}}},
  {"do": "model_call", "model": 878003598, "call": 290667091, "with_result": false},
  {"do": "pump"},
  {"do": "load_qt_ui"},
  {"do": "show", "point": "contributes:waiting_room.container",
   "extension": "extension:advertisements.wait_room", "as": "waiting_room"},
  {"do": "web_page", "wait": true},
  {"do": "expect", "entry": "web_load", "count": 1, "since": "start",
   "match": {"event": "state", "code": 1}},
  {"do": "hide", "as": "waiting_room"},
  {"do": "unload_qt_ui"},
  {"do": "deactivate"},
  {"do": "unload"}
)";

TEST_F(ModuleReloadTest, ASecondLifeAfterTheWaitingRoomShowsItAgain) {
  GiveLives(2);
  ASSERT_TRUE(Play(kWaitingRoomVideo)) << runner_->error();
  EXPECT_TRUE(runner_->Finish()) << runner_->error();
  EXPECT_EQ(LifeLines(), 1u);
}

TEST_F(ModuleReloadTest, EachLifeNamesItsOwnRequestsAndDownloadsFromOne) {
  GiveLives(2);
  ASSERT_TRUE(Play(R"(
    {"do": "backend_hold", "value": true},
    {"do": "download_mode", "manual": true},)" +
                   InMeetingWithPictures("file") + R"(,
    {"do": "push", "type": 21, "payload": {"task_id": "t1", "material_id": "m1", "tc_type": 2}},
    {"do": "backend_release", "requests": [1]},
    {"do": "pump"},
    {"do": "download_complete", "downloads": [2, 1]},
    {"do": "pump"},
    {"do": "deactivate"},
    {"do": "unload"}
  )")) << runner_->error();
  EXPECT_TRUE(runner_->Finish()) << runner_->error();
  std::vector<int> requests;
  for (const TraceJson& request : trace_.EntriesOfKind("request"))
    requests.push_back(request["seq"]);
  EXPECT_EQ(requests, (std::vector<int>{1, 1}));
  std::vector<int> completed;
  for (const TraceJson& download : trace_.EntriesOfKind("download")) {
    if (download["event"] == "completed") completed.push_back(download["seq"]);
  }
  EXPECT_EQ(completed, (std::vector<int>{2, 1, 2, 1}));
}

TEST_F(ModuleReloadTest, UnloadDropsAndReportsTheViewsALibraryLeftBehind) {
  // A view of the host's own, found by its address before and after.
  QWidget container;
  auto host_view = std::make_shared<QtImageView>(10, 10);
  ASSERT_TRUE(host_view->Build({}, &container, nullptr, true));
  const uint64_t host_address = host::qtkit::ViewAddress(host_view.get());

  EXPECT_FALSE(Play(std::string(R"({"do": "load", "library": ")") + ADV_PROBE_MODULE_PATH +
                    R"("}, {"do": "activate"}, {"do": "deactivate"}, {"do": "unload"})"));
  EXPECT_EQ(runner_->error(), "step 4 (\"unload\"): the module left 1 view alive");
  const std::string report =
      "view still alive at its module's unload: (anonymous namespace)::LeftBehindView";
  EXPECT_NE(IndexOf(trace_.Entries(), "log", {{"level", 1}, {"text", report}}), -1);
  EXPECT_EQ(host::qtkit::MisuseReports(), std::vector<std::string>{report});
  EXPECT_EQ(AppBaseView::FindLiveView(host_address), host_view);

  // The next view the host registers finds nothing of the library to clean
  // up: the view it dropped undisposed went at the unload.
  auto later = std::make_shared<QtImageView>(10, 10);
  ASSERT_TRUE(later->Build({}, &container, nullptr, true));
  EXPECT_EQ(host::qtkit::LiveViewCount(), 2u);
}

TEST_F(ModuleReloadTest, UnloadStopsTheLoadOfAWebViewTheLibraryLeftAlive) {
  EXPECT_FALSE(Play(std::string(R"({"do": "load", "library": ")") +
                    ADV_WEB_VIEW_PROBE_MODULE_PATH +
                    R"("}, {"do": "activate"}, {"do": "deactivate"}, {"do": "unload"})"));
  EXPECT_EQ(runner_->error(), "step 4 (\"unload\"): the module left 1 view alive");
  // The refused load's end was due on the next turns: it would call the
  // view's code, gone with its library.
  for (int turn = 0; turn < 3; ++turn) QCoreApplication::processEvents();
  EXPECT_EQ(IndexOf(trace_.Entries(), "web_load", {{"event", "state"}}), -1);
}

// The external-app egg's play up to its alert, which nobody answers before
// the meeting ends and the module is unloaded.
std::string AlertLeftOpenSteps() {
  QFile file(QString::fromStdString(ScenariosDir() + "/easter_egg_external_app.json"));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  const TraceJson scenario = TraceJson::parse(file.readAll().toStdString());
  std::string steps;
  for (const TraceJson& step : scenario["steps"]) {
    steps += step.dump() + ",";
    if (step.value("do", "") == "expect" && step.value("entry", "") == "alert") break;
  }
  return steps + R"({"do": "leave"}, {"do": "hide", "as": "egg"}, {"do": "unload_qt_ui"},
                    {"do": "deactivate"}, {"do": "unload"})";
}

class AlertLeftOpenTest : public ModuleReloadTest,
                          public ::testing::WithParamInterface<int> {};

TEST_P(AlertLeftOpenTest, TheUnloadLetsGoOfAnAlertNobodyAnsweredUntold) {
  GiveLives(GetParam());
  ASSERT_TRUE(Play(AlertLeftOpenSteps())) << runner_->error();
  EXPECT_TRUE(runner_->Finish()) << runner_->error();
  // Shown, and never answered, in every life.
  EXPECT_EQ(trace_.EntriesOfKind("alert").size(), static_cast<size_t>(GetParam()));
  // A person may simply not have answered: nothing is told of it.
  for (const TraceJson& line : trace_.EntriesOfKind("log")) {
    EXPECT_EQ(line.value("text", "").rfind("left by the module", 0), std::string::npos)
        << line.dump();
  }
}

INSTANTIATE_TEST_SUITE_P(Lives, AlertLeftOpenTest, ::testing::Values(1, 2));

TEST_F(ModuleReloadTest, UnloadTakesTheModulesResourceFileOutOfQt) {
  // The host's manifest names the module's resource file.
  const QString picture = QStringLiteral(":/images/close_adv");
  ASSERT_TRUE(Play(R"({"do": "load"}, {"do": "activate"}, {"do": "deactivate"})"));
  EXPECT_TRUE(QFile::exists(picture));
  ASSERT_TRUE(Play(R"({"do": "unload"})"));
  // A module loaded next (an update, say) has its own file mapped.
  EXPECT_FALSE(QFile::exists(picture));
}

std::vector<std::string> DemoScenarios() {
  std::vector<std::string> names;
  const QDir dir(QString::fromStdString(ScenariosDir()));
  for (const QString& name : dir.entryList(QStringList{"*.json"}, QDir::Files, QDir::Name))
    names.push_back(name.toStdString());
  return names;
}

class DemoScenarioLivesTest : public ModuleReloadTest,
                              public ::testing::WithParamInterface<std::string> {};

TEST_P(DemoScenarioLivesTest, ThreeLivesInOneProcessPlayAndUnloadClean) {
  GiveLives(3);
  ASSERT_TRUE(PlayFile(GetParam())) << runner_->error();
  EXPECT_TRUE(runner_->Finish()) << runner_->error();
  EXPECT_EQ(LifeLines(), 2u);
}

// The signalling layer's log names a request by its id: "signal request #2
// /path ..." as it goes, "signal reply #2 /path: ..." as it is answered.
// Each life numbers its requests from 1, as the trace's "seq" does.
TEST_P(DemoScenarioLivesTest, EachLifesLogNumbersItsRequestsAsTheFirstLifesDoes) {
  GiveLives(3);
  ASSERT_TRUE(PlayFile(GetParam())) << runner_->error();
  EXPECT_TRUE(runner_->Finish()) << runner_->error();
  std::vector<std::vector<std::string>> lives(1);
  std::string seq;
  for (const TraceJson& e : trace_.Entries()) {
    const std::string kind = e.value("kind", "");
    if (kind == "step" && e.value("name", "") == "life") lives.emplace_back();
    if (kind == "request") seq = e["seq"].dump();
    if (kind != "log" || e.value("file", "") != "zorvan_signal_request.cc") continue;
    const std::string text = e.value("text", "");
    const size_t hash = text.find('#');
    if (hash == std::string::npos) continue;
    const std::string number = text.substr(hash + 1, text.find(' ', hash) - hash - 1);
    lives.back().push_back(number);
    // Logged as it is sent, just after the trace's line of it.
    if (text.rfind("signal request #", 0) == 0) {
      EXPECT_EQ(number, seq) << text;
    }
  }
  ASSERT_EQ(lives.size(), 3u);
  EXPECT_EQ(lives[1], lives[0]);
  EXPECT_EQ(lives[2], lives[0]);
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, DemoScenarioLivesTest, ::testing::ValuesIn(DemoScenarios()),
    [](const ::testing::TestParamInfo<std::string>& info) {
      std::string name = info.param.substr(0, info.param.rfind('.'));
      for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

}  // namespace
}  // namespace integration
