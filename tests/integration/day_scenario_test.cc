// The demo's day of use end to end, through the module loaded with dlopen:
// every surface in the order a person meets them, the screenshots it takes,
// and a trace that two runs of the demo write alike although the loopback
// server's port and the memory the allocator hands out differ between them.

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "host/qtkit/web_view_control.h"
#include "host/testing/fake_host.h"
#include "host/testing/scenario_runner.h"
#include "host/testing/trace_recorder.h"
#include "tests/integration/integration_support.h"

namespace {

using integration::IndexOf;
using host::testing::FakeHost;
using host::testing::Scenario;
using host::testing::ScenarioOptions;
using host::testing::ScenarioRunner;
using host::testing::TraceRecorder;
using Json = TraceRecorder::Json;

constexpr char kEgg[] = "extension:advertisements.easter_egg";
constexpr char kWaitingRoom[] = "extension:advertisements.wait_room";

// One play of the day with a host, trace and runner of its own, as the demo
// plays a scenario; the host's state goes afterwards, as between the demo's
// scenarios.
struct DayPlay {
  explicit DayPlay(const std::string& shots) {
    Scenario scenario;
    std::string error;
    EXPECT_TRUE(scenario.Load(integration::ScenariosDir() + "/day.json", &error)) << error;
    FakeHost host;
    TraceRecorder trace;
    trace.Start();
    {
      ScenarioRunner runner(&trace, &host, ScenarioOptions{ADV_MODULE_PATH, shots});
      ok = runner.Play(scenario);
      error_text = runner.error();
    }
    trace.Stop();
    lines = trace.Lines();
    entries = trace.Entries();
  }

  bool ok = false;
  std::string error_text;
  std::vector<std::string> lines;
  std::vector<Json> entries;
};

class DayScenarioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    integration::EnsureApplication();
    ASSERT_TRUE(shots_.isValid());
  }
  std::string shots() const { return shots_.path().toStdString(); }

  QTemporaryDir shots_;
};

TEST_F(DayScenarioTest, EverySurfaceInTheOrderAPersonMeetsThem) {
  DayPlay day(shots());
  ASSERT_TRUE(day.ok) << day.error_text;
  const std::vector<Json>& e = day.entries;

  const int banner = IndexOf(e, "business_report", {{"report", "banner_exposure"}});
  const int banner_click = IndexOf(e, "business_report", {{"report", "banner_click"}}, banner);
  const int picture =
      IndexOf(e, "image_view", {{"source", "<packages>/wr_res_1/1/waiting_room.png"}}, banner_click);
  const int video = IndexOf(e, "web_load", {{"event", "state"}, {"code", 1}}, picture);
  const int room_closed = IndexOf(e, "visibility", {{"id", kWaitingRoom}, {"visible", false}}, video);
  const int held = IndexOf(e, "log", {{"text", "[adv] screen share on: 1"}}, room_closed);
  const int let_go = IndexOf(e, "log", {{"text", "try show egg"}}, held);
  const int toast = IndexOf(e, "visibility", {{"id", kEgg}, {"visible", true}}, let_go);
  const int landing =
      IndexOf(e, "open_web_page", {{"url", "https://ads.zorvan.test/landing"}}, toast);
  const int pendant = IndexOf(e, "prop", {{"id", 277791}}, landing);
  const int hidden = IndexOf(e, "visibility", {{"id", kEgg}, {"visible", false}}, pendant);
  const int unloaded = IndexOf(e, "step", {{"name", "unload"}}, hidden);
  for (int at : {banner, banner_click, picture, video, room_closed, held, let_go, toast, landing,
                 pendant, hidden, unloaded})
    EXPECT_GE(at, 0);
  // Nothing of the egg shows while the share holds it back.
  EXPECT_EQ(IndexOf(e, "visibility", {{"id", kEgg}}, held), toast);
  // Nothing is left for the runner's cleanup.
  EXPECT_EQ(IndexOf(e, "step", {{"cleanup", true}}), -1);

  for (const char* file :
       {"day_home_banner.png", "day_waiting_room_picture.png", "day_waiting_room_video.png",
        "day_easter_egg_held_back.png", "day_easter_egg_toast.png", "day_easter_egg_pendant.png",
        "day_left_meeting.png"}) {
    SCOPED_TRACE(file);
    EXPECT_FALSE(QImage(shots_.filePath(file)).isNull());
  }
}

// Run to run as the demo plays it: each run is a process of its own, with
// its own server port, directories and allocator.
TEST_F(DayScenarioTest, TwoRunsOfTheDemoWriteTheSameTrace) {
  std::vector<std::string> traces;
  for (int run = 0; run < 2; ++run) {
    const QString trace = shots_.filePath(QString("trace%1.jsonl").arg(run));
    QProcess demo;
    demo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    demo.start(ADV_DEMO_PATH, {"--scenario", QString::fromStdString(integration::ScenariosDir() +
                                                                    "/day.json"),
                               "--trace", trace, "--shots", shots_.path()});
    ASSERT_TRUE(demo.waitForFinished(120000));
    ASSERT_EQ(demo.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(demo.exitCode(), 0);
    QFile file(trace);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    traces.push_back(file.readAll().toStdString());
  }
  // The pictures come from the loopback server and are named by the digest
  // of their address, port included.
  EXPECT_NE(traces[0].find("\"save_path\":\"<advertisements>/md5(<server>/pictures/easter_egg.png)\""),
            std::string::npos);
  EXPECT_EQ(traces[0].find("127.0.0.1"), std::string::npos);
  ASSERT_FALSE(traces[0].empty());
  EXPECT_TRUE(traces[0] == traces[1]) << "the two runs' traces differ";
}

// A loaded machine: the turn of the event loop in which the video page's
// load ends runs long, as when other processes take the cores. The notice
// that end sends is still answered within the step that waited for the
// page, as on an idle machine, and not in whatever step comes next.
TEST_F(DayScenarioTest, OnASlowMachineThePageWaitStillDeliversTheAnswersItsLoadSetOff) {
  const int slow = host::qtkit::AddWebViewObserver([](const host::qtkit::WebViewEvent& event) {
    if (event.kind == host::qtkit::WebViewEvent::kLoadState) QThread::msleep(30);
  });
  DayPlay day(shots());
  host::qtkit::RemoveWebViewObserver(slow);
  ASSERT_TRUE(day.ok) << day.error_text;
  const std::vector<Json>& e = day.entries;

  const int wait = IndexOf(e, "step", {{"name", "web_page"}, {"wait", true}});
  ASSERT_GE(wait, 0);
  int next = wait + 1;
  while (next < static_cast<int>(e.size()) && e[next].value("kind", "") != "step") ++next;
  // The layer's log names each request by its number: "signal request #5
  // /path ..." when sent, "signal reply #5 /path: ..." when answered.
  auto number = [](const std::string& text, const std::string& prefix) {
    if (text.rfind(prefix, 0) != 0) return std::string();
    return text.substr(prefix.size(), text.find(' ', prefix.size()) - prefix.size());
  };
  std::vector<std::string> sent;
  std::vector<std::string> answered;
  for (int i = wait + 1; i < next; ++i) {
    if (e[i].value("kind", "") != "log") continue;
    const std::string text = e[i].value("text", "");
    if (const std::string n = number(text, "signal request #"); !n.empty()) sent.push_back(n);
    if (const std::string n = number(text, "signal reply #"); !n.empty()) answered.push_back(n);
  }
  ASSERT_FALSE(sent.empty()) << "the load's end sent no notice";
  for (const std::string& n : sent) {
    EXPECT_NE(std::find(answered.begin(), answered.end(), n), answered.end())
        << "request #" << n << " is answered only after the step";
  }
}

// The window run on a display of its own: Xvfb, as ./dev demo --window
// starts it when there is none. Skipped where Xvfb is not installed.
TEST_F(DayScenarioTest, TheWindowRunPlaysTheDayInRealTimeAndEndsByItself) {
  if (QStandardPaths::findExecutable("Xvfb").isEmpty()) GTEST_SKIP() << "no Xvfb";
  QProcess xvfb;
  xvfb.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
  ASSERT_TRUE(xvfb.waitForStarted());
  QByteArray display;
  while (!display.contains('\n') && xvfb.waitForReadyRead(10000)) display += xvfb.readAllStandardOutput();
  ASSERT_TRUE(display.contains('\n')) << "Xvfb named no display";

  const QString trace = shots_.filePath("window.jsonl");
  QProcess demo;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", ":" + QString::fromLatin1(display.trimmed()));
  env.remove("QT_QPA_PLATFORM");
  // Under the sanitizer the demo's leak checks, at the unload and at exit,
  // hold in a window too: what the display's libraries keep is suppressed
  // by name (tools/lsan.supp), and the exit status says so.
  demo.setProcessEnvironment(env);
  demo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QElapsedTimer wall;
  wall.start();
  demo.start(ADV_DEMO_PATH, {"--window", "--trace", trace, "--shots", shots_.path()});
  const bool finished = demo.waitForFinished(120000);
  const qint64 took_ms = wall.elapsed();
  xvfb.terminate();
  xvfb.waitForFinished(5000);
  ASSERT_TRUE(finished);
  EXPECT_EQ(demo.exitCode(), 0);

  QFile file(trace);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  std::vector<Json> entries;
  for (const QByteArray& line : file.readAll().split('\n'))
    if (!line.isEmpty()) entries.push_back(Json::parse(line.toStdString()));
  // The day, whole: no scenario line, since it plays alone.
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries.back(), (Json{{"kind", "step"}, {"name", "done"}}));
  EXPECT_GE(IndexOf(entries, "visibility", {{"id", kEgg}, {"visible", true}}), 0);
  // The host clock followed the wall clock: the two waits of the meeting
  // (4 s held back, 3 s of delay) took their time, and the clock shows it.
  std::vector<uint64_t> now;
  for (const Json& e : entries)
    if (e.value("kind", "") == "result" && e.value("step", "") == "advance")
      now.push_back(e["now_ms"].get<uint64_t>());
  ASSERT_EQ(now.size(), 2u);
  EXPECT_GE(now[1] - now[0], 3000u);
  EXPECT_GE(took_ms, 7000);
  EXPECT_FALSE(QImage(shots_.filePath("day_waiting_room_picture.png")).isNull());
}

TEST_F(DayScenarioTest, TheWindowRunWithoutADisplayRefusesToStart) {
  QProcess demo;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("DISPLAY");
  demo.setProcessEnvironment(env);
  demo.start(ADV_DEMO_PATH, {"--window", "--shots", shots_.path()});
  ASSERT_TRUE(demo.waitForFinished(60000));
  EXPECT_EQ(demo.exitCode(), 2);
  EXPECT_TRUE(demo.readAllStandardError().contains("DISPLAY is not set"));
}

}  // namespace
