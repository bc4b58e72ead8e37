// What the end-to-end tests share: the Qt application, and the paths of the
// source tree's scenarios and pictures.
#ifndef TESTS_INTEGRATION_INTEGRATION_SUPPORT_H_
#define TESTS_INTEGRATION_INTEGRATION_SUPPORT_H_

#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "host/testing/fake_host.h"
#include "host/testing/gui_application.h"
#include "host/testing/scenario_runner.h"
#include "host/testing/trace_recorder.h"
#include "util/crypto.h"

namespace integration {

// The one Qt application of the process.
inline void EnsureApplication() { host::testing::EnsureGuiApplication(); }

// From the build: a compiler cache that rewrites paths relative to a base
// directory makes __FILE__ relative to the compile's directory, which is not
// where the tests run.
inline std::string SourceRoot() { return ADV_SOURCE_ROOT; }

inline std::string ScenariosDir() {
  return SourceRoot() + "/host/demo/scenarios";
}

// "" when the file cannot be read.
inline std::string FileMd5(const std::string& path) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return "";
  const QByteArray bytes = file.readAll();
  return util::crypto::Md5(bytes.constData(),
                           static_cast<size_t>(bytes.size()));
}

// The name of the file directly in `dir` whose bytes have that MD5; "" when
// none has. The trace names a downloaded picture by the digest of its address
// as the trace shows it, so the file's own name is found by its bytes.
inline std::string FileWithContent(const std::string& dir, const std::string& md5) {
  const QDir directory(QString::fromStdString(dir));
  for (const QString& name : directory.entryList(QDir::Files)) {
    if (FileMd5(directory.filePath(name).toStdString()) == md5) return name.toStdString();
  }
  return "";
}

// A scenario of the current format around the given steps.
inline std::string ScenarioText(const std::string& steps) {
  return R"({"format": "advertisements-scenario", "version": 1, "steps": [)" +
         steps + "]}";
}

// The steps parsed as a scenario; a failure to parse fails the test.
inline host::testing::Scenario Parsed(const std::string& steps) {
  host::testing::Scenario scenario;
  std::string error;
  EXPECT_TRUE(scenario.Parse(ScenarioText(steps), &error)) << error;
  return scenario;
}

using TraceJson = host::testing::TraceRecorder::Json;

// Where the first entry after `from` of `kind` whose fields include `fields`
// is; -1 when there is none.
inline int IndexOf(const std::vector<TraceJson>& entries,
                   const std::string& kind, const TraceJson& fields,
                   int from = -1) {
  for (size_t i = static_cast<size_t>(from + 1); i < entries.size(); ++i) {
    if (entries[i].value("kind", "") != kind) continue;
    bool matches = true;
    for (auto it = fields.begin(); it != fields.end() && matches; ++it) {
      matches = entries[i].contains(it.key()) &&
                entries[i][it.key()] == it.value();
    }
    if (matches) return static_cast<int>(i);
  }
  return -1;
}

// A scenario runner over the dlopen'ed module, tracing from the start of the
// test; screenshots go to a directory of the test's own. The host starts as a
// fresh process's, outside any meeting and in the default UI state, whatever
// an earlier test left.
class ScenarioFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    ASSERT_TRUE(shots_.isValid());
    trace_.Start();
    runner_ = std::make_unique<host::testing::ScenarioRunner>(
        &trace_, &host_,
        host::testing::ScenarioOptions{ADV_MODULE_PATH,
                                       shots_.path().toStdString()});
  }
  // The runner finishes whatever the scenario left running as it goes.
  void TearDown() override {
    runner_.reset();
    trace_.Stop();
  }

  // The demo's scenario file of that name; a file that does not load fails
  // the test.
  bool PlayFile(const std::string& name) {
    host::testing::Scenario scenario;
    std::string error;
    EXPECT_TRUE(scenario.Load(ScenariosDir() + "/" + name, &error)) << error;
    return runner_->Play(scenario);
  }
  // Steps played as if the file sat with the demo's scenarios, so that
  // "pictures/..." names the demo's pictures.
  bool Play(const std::string& steps) {
    host::testing::Scenario scenario = Parsed(steps);
    scenario.set_base_dir(ScenariosDir());
    return runner_->Play(scenario);
  }

  QTemporaryDir shots_;
  host::testing::FakeHost host_;
  host::testing::TraceRecorder trace_;
  std::unique_ptr<host::testing::ScenarioRunner> runner_;
};

// In a meeting with every switch on and the advertisement model made; the
// next material answer is the complete easter egg with `material`'s keys.
inline std::string InMeetingWithMaterial(const std::string& material) {
  return R"(
    {"do": "load"}, {"do": "activate"}, {"do": "create_runtime"},
    {"do": "activate_runtime"},
    {"do": "meeting_id", "value": 42},
    {"do": "config", "group": "adv_ability", "id": "adv_easter_egg_main_switch", "value": true},
    {"do": "config", "group": "adv_ability", "id": "meeting_easteregg_ad_toast_exposure", "value": true},
    {"do": "config", "group": "adv_ability", "id": "adv_easter_egg_review_switch", "value": true},
    {"do": "model_call", "model": 878003598, "call": 0, "with_result": false},
    {"do": "backend_route", "path": "/v2/activity-logic/adverting/get-material-data",
     "material": )" + material + "}";
}

// The same with the demo's two pictures, named as `how` ("file" or
// "served").
inline std::string InMeetingWithPictures(const std::string& how) {
  return InMeetingWithMaterial(R"({"easter_egg_material": {")" + how +
                               R"(": "pictures/easter_egg.png"},
                  "easter_egg_pendant": {")" + how + R"(": "pictures/pendant.gif"}})");
}

}  // namespace integration

#endif  // TESTS_INTEGRATION_INTEGRATION_SUPPORT_H_
