// The host services a scenario drives around the module loaded with dlopen:
// picture downloads (fetched, or held and completed in a chosen order with
// a chosen code), dynamic-resource packages, configuration values, and the
// advertisement directory as the trace lists it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "host/common/download_control.h"
#include "host/testing/fake_host.h"
#include "host/testing/loopback_http_server.h"
#include "host/testing/material_fixture.h"
#include "host/testing/scenario_runner.h"
#include "host/testing/trace_recorder.h"
#include "util/crypto.h"
#include "zorvansdk/dynamic_res_delegate.h"
#include "zorvansdk/dynamic_res_service.h"
#include "zorvansdk/utils/service.h"
#include "tests/integration/integration_support.h"

namespace {

using integration::EnsureApplication;
using integration::ScenariosDir;
using integration::FileMd5;
using integration::InMeetingWithMaterial;
using integration::InMeetingWithPictures;
using integration::ScenarioText;

using host::testing::FakeHost;
using host::testing::Scenario;
using host::testing::ScenarioRunner;
using host::testing::TraceRecorder;
using Json = TraceRecorder::Json;

std::string Md5Of(const std::string& text) { return util::crypto::Md5(text); }

constexpr char kPush[] =
    R"({"do": "push", "type": 21, "payload": {"task_id": "t1", "material_id": "m1", "tc_type": 2}})";

class HostServicesScenarioTest : public integration::ScenarioFixture {
 protected:
  std::vector<Json> Downloads(const std::string& event) const {
    std::vector<Json> out;
    for (const Json& e : trace_.EntriesOfKind("download"))
      if (e["event"] == event) out.push_back(e);
    return out;
  }

  Json LastResult(const std::string& step) const {
    Json last;
    for (const Json& e : trace_.EntriesOfKind("result"))
      if (e["step"] == step) last = e;
    return last;
  }

};

// Held downloads are traced as they start and complete in the order and
// with the code the scenario chooses; nothing is written for them.
TEST_F(HostServicesScenarioTest, HeldDownloadsCompleteInTheChosenOrderAndCode) {
  ASSERT_TRUE(Play(R"({"do": "download_mode", "manual": true}, )" +
                   InMeetingWithPictures("file") + ", " + kPush + R"(, {"do": "pump"})"))
      << runner_->error();
  const std::vector<Json> started = Downloads("started");
  ASSERT_EQ(started.size(), 2u);
  const std::string material_url = "file://<scenario>/pictures/easter_egg.png";
  const std::string pendant_url = "file://<scenario>/pictures/pendant.gif";
  EXPECT_EQ(started[0]["seq"], 1);
  EXPECT_EQ(started[0]["url"], material_url);
  EXPECT_EQ(started[1]["url"], pendant_url);
  // Saved under the MD5 of the address the module was given.
  const std::string real_material_url =
      "file://" + ScenariosDir() + "/pictures/easter_egg.png";
  EXPECT_EQ(started[0]["save_path"], "<advertisements>/" + Md5Of(real_material_url));
  EXPECT_EQ(started[0]["md5"], FileMd5(ScenariosDir() + "/pictures/easter_egg.png"));
  EXPECT_EQ(started[1]["md5"], FileMd5(ScenariosDir() + "/pictures/pendant.gif"));
  EXPECT_TRUE(Downloads("completed").empty());

  ASSERT_TRUE(Play(R"({"do": "download_complete", "downloads": [2], "code": 3},
                      {"do": "download_complete", "downloads": [1]},
                      {"do": "pump"}, {"do": "list_advertisements"})"))
      << runner_->error();
  const std::vector<Json> completed = Downloads("completed");
  ASSERT_EQ(completed.size(), 2u);
  EXPECT_EQ(completed[0]["seq"], 2);
  EXPECT_EQ(completed[0]["code"], 3);
  EXPECT_EQ(completed[1]["seq"], 1);
  EXPECT_EQ(completed[1]["code"], 0);
  EXPECT_EQ(LastResult("list_advertisements")["dir"], "<advertisements>");
  EXPECT_EQ(LastResult("list_advertisements")["files"], Json::array());

  // Completed already: neither can be completed again.
  EXPECT_FALSE(Play(R"({"do": "download_complete", "downloads": [1]})"));
  EXPECT_NE(runner_->error().find("download 1 is not held"), std::string::npos)
      << runner_->error();
  EXPECT_FALSE(Play(R"({"do": "download_complete", "downloads": [7]})"));
  EXPECT_NE(runner_->error().find("no download 7 was started"), std::string::npos)
      << runner_->error();
}

// A file: address is refused like any other scheme that is not http or
// https: nothing is copied into the advertisement directory.
TEST_F(HostServicesScenarioTest, FileAddressesFailAndCopyNothing) {
  ASSERT_TRUE(Play(InMeetingWithPictures("file") + ", " + kPush +
                   R"(, {"do": "pump", "downloads": true}, {"do": "list_advertisements"})"))
      << runner_->error();
  const std::vector<Json> started = Downloads("started");
  ASSERT_EQ(started.size(), 2u);
  EXPECT_EQ(started[0]["url"], "file://<scenario>/pictures/easter_egg.png");
  const std::vector<Json> completed = Downloads("completed");
  ASSERT_EQ(completed.size(), 2u);
  for (const Json& c : completed) EXPECT_EQ(c["code"], 1);
  EXPECT_EQ(LastResult("list_advertisements")["files"], Json::array());
}

// Fetched downloads from the loopback server land in the advertisement
// directory under the MD5 of their address, as the listing shows.
TEST_F(HostServicesScenarioTest, FetchedPicturesLandInTheAdvertisementDirectory) {
  for (const char* how : {"served"}) {
    SCOPED_TRACE(how);
    const size_t before = Downloads("started").size();
    ASSERT_TRUE(Play(InMeetingWithPictures(how) + ", " + kPush +
                     R"(, {"do": "pump", "downloads": true}, {"do": "list_advertisements"},
                         {"do": "deactivate"}, {"do": "unload"})"))
        << runner_->error();
    const std::vector<Json> started = Downloads("started");
    ASSERT_EQ(started.size(), before + 2);
    const std::vector<Json> completed = Downloads("completed");
    ASSERT_EQ(completed.size(), before + 2);
    for (size_t i = before; i < completed.size(); ++i) EXPECT_EQ(completed[i]["code"], 0);

    EXPECT_EQ(started[before]["url"], "<server>/pictures/easter_egg.png");

    // The listing names each file by the MD5 of its address (as the trace
    // shows the address) and gives the MD5 of its bytes, the picture's own.
    std::vector<std::string> names;
    std::vector<std::string> md5s;
    const Json listing = LastResult("list_advertisements");
    for (const Json& file : listing["files"]) {
      names.push_back(file["name"]);
      md5s.push_back(file["md5"]);
    }
    std::vector<std::string> expected_names;
    for (size_t i = before; i < started.size(); ++i) {
      const std::string saved = started[i]["save_path"];
      const std::string dir = "<advertisements>/";
      ASSERT_EQ(saved.rfind(dir, 0), 0u) << saved;
      expected_names.push_back(saved.substr(dir.size()));
    }
    for (const std::string& name : expected_names) {
      EXPECT_NE(std::find(names.begin(), names.end(), name), names.end())
          << name;
    }
    EXPECT_EQ(expected_names[0], "md5(<server>/pictures/easter_egg.png)");
    for (const std::string& md5 : md5s)
      EXPECT_NE(integration::FileWithContent(runner_->advertisement_dir(), md5), "") << md5;
    EXPECT_NE(std::find(md5s.begin(), md5s.end(),
                        FileMd5(ScenariosDir() + "/pictures/easter_egg.png")),
              md5s.end());
  }
  // The run's directory goes with it.
  const std::string dir = runner_->advertisement_dir();
  runner_->Finish();
  EXPECT_FALSE(QDir(QString::fromStdString(dir)).exists());
}

// Puts TMPDIR back however a test ends: every later test of the process
// makes its directories there.
struct KeptTmpdir {
  ~KeptTmpdir() {
    if (set) {
      qputenv("TMPDIR", value);
    } else {
      qunsetenv("TMPDIR");
    }
  }
  const bool set = qEnvironmentVariableIsSet("TMPDIR");
  const QByteArray value = qgetenv("TMPDIR");
};

// The lines of a play of `scenario`, the machine keeping its temporary
// files in `tmpdir`.
std::vector<std::string> PlayWithTemporaryFilesIn(const Scenario& scenario, const QString& tmpdir,
                                                  const QString& shots) {
  EXPECT_TRUE(QDir().mkpath(tmpdir));
  qputenv("TMPDIR", tmpdir.toUtf8());
  FakeHost host;
  TraceRecorder trace;
  trace.Start();
  {
    ScenarioRunner runner(&trace, &host,
                          host::testing::ScenarioOptions{ADV_MODULE_PATH, shots.toStdString()});
    EXPECT_TRUE(runner.Play(scenario)) << runner.error();
  }
  trace.Stop();
  return trace.Lines();
}

// The module cuts its log lines at 1024 bytes. Where the machine keeps its
// temporary files deeper than that, the lines that name a downloaded
// picture's path end inside the run's directory: two plays, each with a
// directory of its own, still give one trace, and no part of the machine's
// path reaches it.
TEST(LongLogLineTest, PlaysWhoseLinesAreCutInsideTheRunsDirectoryGiveOneTrace) {
  EnsureApplication();
  const std::string machine_temp = QDir::tempPath().toStdString() + "/";
  KeptTmpdir kept;
  QTemporaryDir shots;
  // Made alike, where the machine keeps its temporary files.
  QTemporaryDir roots[2];
  // The egg's pictures downloaded from the loopback server.
  Scenario scenario = integration::Parsed(InMeetingWithPictures("served") + ", " + kPush + R"(,
      {"do": "pump", "downloads": true}, {"do": "deactivate"}, {"do": "unload"})");
  scenario.set_base_dir(ScenariosDir());
  std::vector<std::vector<std::string>> traces;
  for (const QTemporaryDir& root : roots) {
    ASSERT_TRUE(root.isValid());
    QString deep = root.path();
    for (int name = 0; name < 6; ++name) deep += "/" + QString(199, QLatin1Char('d'));
    traces.push_back(PlayWithTemporaryFilesIn(scenario, deep, shots.path()));
  }
  size_t cut = 0;
  for (const std::string& line : traces[0]) {
    EXPECT_EQ(line.find(machine_temp), std::string::npos) << line;
    const std::string masked_end = "...\"}";
    cut += line.size() > masked_end.size() &&
           line.compare(line.size() - masked_end.size(), masked_end.size(), masked_end) == 0;
  }
  EXPECT_GT(cut, 0u) << "no line was cut inside the run's directory";
  ASSERT_EQ(traces[0].size(), traces[1].size());
  for (size_t i = 0; i < traces[0].size(); ++i) ASSERT_EQ(traces[0][i], traces[1][i]) << i;
}

// A picture's name is the MD5 of its address, the loopback server's port
// included, so it differs from play to play. Where the egg record's line is
// cut one or two characters into its material's name, after the run's
// directory, two plays still give one trace.
TEST(LongLogLineTest, PlaysWhoseLinesAreCutInsideAPicturesNameGiveOneTrace) {
  EnsureApplication();
  // The egg shown from served pictures: its record is logged with their
  // paths.
  Scenario scenario;
  std::string error;
  ASSERT_TRUE(scenario.Load(ScenariosDir() + "/easter_egg_show.json", &error)) << error;
  constexpr char kPath[] = "\"easter_egg_material_local_path\":\"<advertisements>";
  constexpr size_t kNameLength = 32;  // an MD5 in hexadecimal
  KeptTmpdir kept;
  QTemporaryDir shots;
  // Made alike, where the machine keeps its temporary files.
  QTemporaryDir roots[2];
  ASSERT_TRUE(roots[0].isValid() && roots[1].isValid());
  // `length` (at least 2) characters under the root, in names of at most
  // 200.
  const auto deep = [](const QTemporaryDir& root, size_t length) {
    QString path = root.path();
    for (size_t left = length; left > 0;) {
      size_t name = std::min<size_t>(left - 1, 200);
      // A name of none is no name.
      if (left - name - 1 == 1) --name;
      path += "/" + QString(static_cast<int>(name), QLatin1Char('d'));
      left -= name + 1;
    }
    return path;
  };
  // The first log line that names the material's local path; how much of
  // it follows the path (what the trace shows), or npos where it ends in it.
  const auto path_line = [kPath](const std::vector<std::string>& lines, size_t* after) {
    for (const std::string& line : lines) {
      const Json entry = Json::parse(line);
      if (entry["kind"] != "log") continue;
      const std::string text = entry["text"];
      const size_t at = text.find(kPath);
      if (at == std::string::npos) continue;
      const size_t end = text.find('"', at + sizeof(kPath) - 1);
      *after = end == std::string::npos ? end : text.size() - end;
      return text;
    }
    ADD_FAILURE() << "no line names the material's path";
    return std::string();
  };
  // The path ends as far before the line's cut as what follows it on the
  // line, as the module wrote it; the trace shows part of that aliased. A
  // first play finds how far to lengthen the directory to leave some 40
  // characters after the path, before any alias; a second counts them, and
  // the plays that follow lengthen it by those and the part of the name the
  // cut leaves out.
  size_t length = 2, after = 0;
  path_line(PlayWithTemporaryFilesIn(scenario, deep(roots[0], length), shots.path()), &after);
  ASSERT_NE(after, std::string::npos);
  ASSERT_GT(after, 40u);
  length += after - 40;
  const std::string probe =
      path_line(PlayWithTemporaryFilesIn(scenario, deep(roots[0], length), shots.path()), &after);
  ASSERT_NE(after, std::string::npos);
  ASSERT_EQ(probe.find('<', probe.size() - after), std::string::npos) << probe;
  for (size_t cut : {1, 2}) {
    SCOPED_TRACE(std::to_string(cut) + " characters of the name");
    std::vector<std::vector<std::string>> traces;
    for (const QTemporaryDir& root : roots) {
      traces.push_back(PlayWithTemporaryFilesIn(
          scenario, deep(root, length + after + kNameLength - cut), shots.path()));
      size_t ignored = 0;
      const std::string text = path_line(traces.back(), &ignored);
      const std::string masked = std::string(kPath) + "/...";
      ASSERT_GT(text.size(), masked.size());
      EXPECT_EQ(text.substr(text.size() - masked.size()), masked);
    }
    ASSERT_EQ(traces[0].size(), traces[1].size());
    for (size_t i = 0; i < traces[0].size(); ++i) ASSERT_EQ(traces[0][i], traces[1][i]) << i;
  }
}

// A server that answers a picture only some while after it was asked:
// the pump waits for it in real time, as long as a fetch may take, however
// few turns of the event loop that wait has.
TEST_F(HostServicesScenarioTest, PumpWaitsForADownloadTheServerAnswersLate) {
  const host::testing::ScopedFetchTimeout fetch_timeout(5000);
  host::testing::LoopbackHttpServer slow;
  ASSERT_TRUE(slow.is_listening());
  const std::string bytes = "a picture's bytes";
  slow.SetResponse("/late.png", host::testing::LoopbackResponse::Held(bytes));
  slow.Serve("/pendant.gif", bytes);
  QTimer answer_late;
  QObject::connect(&answer_late, &QTimer::timeout, [&answer_late, &slow] {
    if (slow.HeldCount() == 0) return;
    answer_late.stop();
    QTimer::singleShot(300, [&slow] { slow.ReleaseAll(); });
  });
  answer_late.start(5);
  auto picture = [&](const std::string& path, const std::string& format) {
    return host::testing::PictureDescription({slow.Url(path), Md5Of(bytes), format});
  };
  const Json material = {{"easter_egg_material", picture("/late.png", "png")},
                         {"easter_egg_pendant", picture("/pendant.gif", "gif")}};

  ASSERT_TRUE(Play(InMeetingWithMaterial(material.dump()) + ", " + kPush +
                   R"(, {"do": "pump", "downloads": true})"))
      << runner_->error();
  const std::vector<Json> completed = Downloads("completed");
  ASSERT_EQ(completed.size(), 2u);
  for (const Json& c : completed) EXPECT_EQ(c["code"], 0);
}

class RecordingResDelegate : public zorvansdk::IDynamicResDelegate {
 public:
  void OnDynamicResUpdateComplete(int32_t code, const char* path, const char* res_id,
                                  const char*) override {
    answers.push_back(std::to_string(code) + " " + res_id + " " + path);
  }
  std::vector<std::string> answers;
};

// A package is a directory the runner writes; the service answers updates
// with it, or with whatever code and directory the scenario sets.
TEST_F(HostServicesScenarioTest, PackagesAnswerUpdatesAsTheScenarioSets) {
  ASSERT_TRUE(Play(R"(
    {"do": "package", "res_id": "waiting_room_res", "dir": "room/v1",
     "files": {"waiting_room_config.json": {"json": {"res_waiting_room_picture_material": "w.png"}},
               "w.png": {"copy": "pictures/waiting_room.png"},
               "notes/readme.txt": "text as it is"}})"))
      << runner_->error();
  const QDir package(QString::fromStdString(runner_->packages_dir() + "/room/v1"));
  QFile config(package.filePath("waiting_room_config.json"));
  ASSERT_TRUE(config.open(QIODevice::ReadOnly));
  EXPECT_EQ(Json::parse(config.readAll().toStdString()),
            Json::parse(R"({"res_waiting_room_picture_material":"w.png"})"));
  EXPECT_EQ(FileMd5(package.filePath("w.png").toStdString()),
            FileMd5(ScenariosDir() + "/pictures/waiting_room.png"));
  EXPECT_TRUE(QFile::exists(package.filePath("notes/readme.txt")));
  EXPECT_EQ(LastResult("package")["path"], "<packages>/room/v1");

  RecordingResDelegate delegate;
  zorvansdk::DynamicResService* service = zorvansdk::utils::service::GetDynamicResService();
  ASSERT_NE(service, nullptr);
  service->AddDynamicResDelegate("waiting_room_res", &delegate);
  service->UpdateDynamicRes("waiting_room_res");
  ASSERT_TRUE(Play(R"({"do": "pump"},
    {"do": "package_answer", "res_id": "waiting_room_res", "code": 5, "dir": "room/gone",
     "version": "7"})"))
      << runner_->error();
  service->UpdateDynamicRes("waiting_room_res");
  ASSERT_TRUE(Play(R"({"do": "pump"}, {"do": "package_answer", "res_id": "waiting_room_res", "remove": true})"))
      << runner_->error();
  service->UpdateDynamicRes("waiting_room_res");
  ASSERT_TRUE(Play(R"({"do": "pump"})")) << runner_->error();
  service->RemoveDynamicResDelegate(&delegate);

  ASSERT_EQ(delegate.answers.size(), 3u);
  EXPECT_EQ(delegate.answers[0], "0 waiting_room_res " + package.path().toStdString());
  EXPECT_EQ(delegate.answers[1],
            "5 waiting_room_res " + runner_->packages_dir() + "/room/gone");
  EXPECT_EQ(delegate.answers[2], "1 waiting_room_res ");

  std::vector<std::string> events;
  for (const Json& e : trace_.EntriesOfKind("dynamic_res")) {
    std::string line = e["event"].get<std::string>();
    if (e.contains("code"))
      line += " " + std::to_string(e["code"].get<int>()) + " " + e["path"].get<std::string>() +
              " " + e["version"].get<std::string>();
    events.push_back(line);
  }
  EXPECT_EQ(events, (std::vector<std::string>{
                        "delegate_added",
                        "update_requested 0 <packages>/room/v1 1",
                        "update_delivered 0 <packages>/room/v1 1",
                        "update_requested 5 <packages>/room/gone 7",
                        "update_delivered 5 <packages>/room/gone 7",
                        "update_requested 1  ",
                        "update_delivered 1  ",
                        "delegate_removed",
                    }));
}

// Configuration values reach the advertisement model through its receiver
// interface, null texts included.
TEST_F(HostServicesScenarioTest, ConfigureValuesReachTheModel) {
  ASSERT_TRUE(Play(R"(
    {"do": "load"}, {"do": "activate"}, {"do": "create_runtime"}, {"do": "activate_runtime"},
    {"do": "model_call", "model": 878003598, "call": 0, "with_result": false},
    {"do": "configure", "model": 878003598, "id": "web_url_info",
     "configure": {"waiting_room_media_url": "https://media.zorvan.test/room"}, "version": "3"},
    {"do": "configure", "model": 878003598, "id": null, "configure": null, "version": null,
     "state": 3},
    {"do": "expect", "entry": "log", "match": {"text": "id:,configure:,state:3"}})"))
      << runner_->error();
  bool logged = false;
  for (const Json& e : trace_.EntriesOfKind("log")) {
    logged |= e["text"] ==
              R"(id:web_url_info,configure:{"waiting_room_media_url":"https://media.zorvan.test/room"},state:2)";
  }
  EXPECT_TRUE(logged);
  EXPECT_EQ(LastResult("configure")["state"], 3);

  EXPECT_FALSE(Play(R"({"do": "configure", "model": 5, "id": "x", "configure": ""})"));
  EXPECT_NE(runner_->error().find("the module has no model 5"), std::string::npos)
      << runner_->error();
}

TEST(HostServicesFormatTest, RefusesMalformedServiceSteps) {
  const struct {
    const char* steps;
    const char* error;
  } cases[] = {
      {R"({"do": "download_mode"})", "missing field \"manual\""},
      {R"({"do": "download_complete", "downloads": []})", "non-empty array"},
      {R"({"do": "download_complete", "downloads": [0]})", "0 is not a download number"},
      {R"({"do": "download_complete", "code": "3"})", "expected an integer"},
      {R"({"do": "list_advertisements", "dir": "x"})", "unknown field \"dir\""},
      {R"({"do": "package", "res_id": "r", "dir": "../out"})", "without \"..\""},
      {R"({"do": "package", "res_id": "r", "dir": "p", "files": {"/etc/x": ""}})",
       "is not a relative name"},
      {R"({"do": "package", "res_id": "r", "dir": "p", "files": {"a": {"from": "b"}}})",
       "{\"copy\": name} or {\"json\": value}"},
      {R"({"do": "package", "res_id": "r", "dir": "p", "files": {"a": 5}})",
       "{\"copy\": name} or {\"json\": value}"},
      {R"({"do": "package_answer", "res_id": "r"})", "missing field \"code\""},
      {R"({"do": "package_answer", "res_id": "r", "remove": true, "code": 0})",
       "\"remove\" takes no"},
      {R"({"do": "configure", "model": 1, "configure": ""})", "missing field \"id\""},
      {R"({"do": "configure", "model": 1, "id": 4, "configure": ""})",
       "field \"id\": expected a string or null"},
      {R"({"do": "configure", "model": 1, "id": "", "configure": "", "state": -1})",
       "out of range"},
      {R"({"do": "backend_route", "path": "/x", "material": {"easter_egg_material": {"url": "u"}}})",
       "a picture is {\"file\": name} or {\"served\": name}"},
      {R"({"do": "backend_route", "path": "/x",
           "material": {"easter_egg_material": {"file": "a", "served": "b"}}})",
       "a picture is"},
      {R"({"do": "pump", "downloads": 1})", "expected a boolean"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.steps);
    Scenario scenario;
    std::string error;
    EXPECT_FALSE(scenario.Parse(ScenarioText(c.steps), &error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

}  // namespace
