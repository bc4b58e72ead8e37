// One advertisement's road through the module loaded with dlopen: a push
// during a meeting, the material query the fixture backend answers, the
// fired record, and its withdrawal; then the backend's other answers.

#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

#include "host/common/signal_control.h"
#include "host/testing/fake_host.h"
#include "host/testing/scenario_runner.h"
#include "host/testing/trace_recorder.h"
#include "tests/integration/integration_support.h"

namespace {

using integration::EnsureApplication;
using integration::Parsed;
using integration::ScenarioText;
using integration::SourceRoot;

using host::testing::FakeHost;
using host::testing::Scenario;
using host::testing::ScenarioRunner;
using host::testing::TraceRecorder;
using Json = TraceRecorder::Json;

constexpr int kAdvertisementModel = 878003598;
constexpr unsigned kRecordFired = 297723037;
constexpr unsigned kRecordDeleted = 1171074418;
constexpr char kMaterialPath[] = "/v2/activity-logic/adverting/get-material-data";
constexpr char kPushEvent[] = "e#meeting_easteregg_ad_push";
constexpr char kNoShowEvent[] = "e#meeting_easteregg_ad_noshow";

// Up to a model that takes pushes, in a meeting, with every switch letting
// an advertisement through.
const char kInMeeting[] = R"(
  {"do": "load"}, {"do": "activate"}, {"do": "create_runtime"},
  {"do": "activate_runtime"},
  {"do": "meeting_id", "value": 42},
  {"do": "config", "group": "adv_ability", "id": "adv_easter_egg_main_switch", "value": true},
  {"do": "config", "group": "adv_ability", "id": "meeting_easteregg_ad_toast_exposure", "value": true},
  {"do": "config", "group": "adv_ability", "id": "adv_easter_egg_review_switch", "value": true},
  {"do": "model_call", "model": 878003598, "call": 0, "with_result": false})";

std::string Push(const std::string& task, const std::string& material) {
  return R"({"do": "push", "type": 21, "payload": {"task_id": ")" + task +
         R"(", "material_id": ")" + material + R"(", "tc_type": 2}})";
}

// The answer to the next material query: the fixture easter egg under
// other ids, without pictures to download.
std::string Answer(const std::string& task, const std::string& material) {
  return R"({"do": "backend_route", "path": "/v2/activity-logic/adverting/get-material-data",
             "once": true, "material": {"task_id": ")" + task +
         R"(", "material_id": ")" + material +
         R"(", "easter_egg_material": null, "easter_egg_pendant": null}})";
}

class MeetingRoadTest : public integration::ScenarioFixture {
 protected:

  // Where the first entry of `kind` whose fields include `fields` is; -1
  // when there is none.
  int IndexOf(const std::string& kind, const Json& fields) const {
    return integration::IndexOf(trace_.Entries(), kind, fields);
  }

  // The task ids of the records fired, in order.
  std::vector<std::string> FiredTasks() const {
    std::vector<std::string> tasks;
    for (const Json& e : trace_.EntriesOfKind("event")) {
      if (e["model"] == kAdvertisementModel && e["event"] == kRecordFired)
        tasks.push_back(e["payload"].value("task_id", ""));
    }
    return tasks;
  }

  std::vector<std::string> NoShowReasons() const {
    std::vector<std::string> reasons;
    for (const Json& e : trace_.EntriesOfKind("analytics")) {
      if (e["name"] == kNoShowEvent)
        reasons.push_back(e["properties"].value("no_easteregg_show_reason", ""));
    }
    return reasons;
  }

};

TEST_F(MeetingRoadTest, TheDefaultScenarioTakesAPushToItsRecordAndBack) {
  Scenario scenario;
  std::string error;
  ASSERT_TRUE(scenario.Load(SourceRoot() + "/host/demo/scenarios/default.json", &error))
      << error;
  ASSERT_TRUE(runner_->Play(scenario)) << runner_->error();

  const int push = IndexOf("step", {{"name", "push"}, {"type", 21}});
  const int analytics = IndexOf("analytics", {{"name", kPushEvent}});
  const int request = IndexOf("request", {{"path", kMaterialPath}});
  const int fired = IndexOf("event", {{"model", kAdvertisementModel}, {"event", kRecordFired}});
  const int withdraw = IndexOf("step", {{"name", "push"}, {"type", 22}});
  const int deleted =
      IndexOf("event", {{"model", kAdvertisementModel}, {"event", kRecordDeleted}});
  ASSERT_GE(push, 0);
  EXPECT_LT(push, analytics);
  EXPECT_LT(analytics, request);
  EXPECT_LT(request, fired);
  EXPECT_LT(fired, withdraw);
  EXPECT_LT(withdraw, deleted);

  // The push's request, the first, as the module built it; the credentials
  // the layer adds are its switches only.
  const std::vector<Json> requests = trace_.EntriesOfKind("request");
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests[0]["path"], kMaterialPath);
  EXPECT_EQ(requests[0]["seq"], 1);
  EXPECT_EQ(requests[0]["method"], "POST");
  EXPECT_EQ(requests[0]["params"],
            Json::parse(R"(["task_id","material_id","tc_type","meeting_id","version"])"));
  EXPECT_EQ(requests[0]["values"], Json::parse(R"(["t1","m1","2","8800123456","1.0"])"));
  EXPECT_EQ(requests[0]["has_body"], false);
  EXPECT_FALSE(requests[0].contains("body"));

  const Json record = trace_.Entries()[static_cast<size_t>(fired)]["payload"];
  EXPECT_EQ(record["task_id"], "t1");
  EXPECT_EQ(record["material_id"], "m1");
  EXPECT_EQ(record["easter_egg_toast"], "Hello");
  EXPECT_EQ(trace_.Entries()[static_cast<size_t>(deleted)]["payload"],
            Json::parse(R"({"material_id":"m1","task_id":"t1"})"));

  const host::signal::Credentials credentials = host::signal::GetCredentials();
  for (const std::string& line : trace_.Lines()) {
    for (const std::string& secret : {credentials.token, credentials.sign_key})
      EXPECT_EQ(line.find(secret), std::string::npos) << line;
    EXPECT_EQ(line.find("/work/"), std::string::npos) << line;
  }
}

// Answers held back reach the module in the order the scenario releases
// them, whatever order their requests went in.
TEST_F(MeetingRoadTest, HeldAnswersArriveInTheOrderReleased) {
  ASSERT_TRUE(runner_->Play(Parsed(std::string(kInMeeting) + ", " + Answer("t1", "m1") +
                                   ", " + Answer("t2", "m2") + ", " + Answer("t3", "m3") + R"(,
    {"do": "backend_hold", "value": true},
    )" + Push("t1", "m1") + ", " + Push("t2", "m2") + ", " + Push("t3", "m3") + R"(,
    {"do": "pump"},
    {"do": "backend_release", "requests": [3, 1]},
    {"do": "pump"})")))
      << runner_->error();
  EXPECT_EQ(FiredTasks(), (std::vector<std::string>{"t3", "t1"}));
  std::vector<Json> released;
  for (const Json& e : trace_.EntriesOfKind("result"))
    if (e["step"] == "backend_release") released.push_back(e);
  ASSERT_EQ(released.size(), 1u);
  EXPECT_EQ(released[0]["released"], 2);
  EXPECT_EQ(released[0]["held"], 1);

  // The one still held goes with the rest; a request answered already
  // cannot be released again.
  EXPECT_FALSE(runner_->Play(Parsed(R"({"do": "backend_release", "requests": [2, 1]})")));
  EXPECT_NE(runner_->error().find("no answer to request 1 is held"), std::string::npos)
      << runner_->error();
  ASSERT_TRUE(runner_->Play(Parsed(R"({"do": "backend_release"}, {"do": "pump"})")))
      << runner_->error();
  EXPECT_EQ(FiredTasks(), (std::vector<std::string>{"t3", "t1", "t2"}));
}

// What the module makes of each way the backend can fail it: no record, and
// the material no-show reason whenever an answer came at all.
TEST_F(MeetingRoadTest, BackendFailuresFireNoRecord) {
  const struct {
    const char* name;
    std::string answer;
    size_t requests;
    std::vector<std::string> no_show;
  } cases[] = {
      {"refused", R"({"do": "backend_refuse"})", 0, {}},
      {"unreachable", R"({"do": "backend_route", "path": "/v2/activity-logic/adverting/get-material-data",
                          "status": 0, "once": true})",
       1, {"3"}},
      {"server error", R"({"do": "backend_route", "path": "/v2/activity-logic/adverting/get-material-data",
                           "status": 503, "body": "busy", "once": true})",
       1, {"3"}},
      {"business error", R"({"do": "backend_route", "path": "/v2/activity-logic/adverting/get-material-data",
                             "envelope": {"code": 1001, "msg": "expired"}, "once": true})",
       1, {"3"}},
      {"data not an object", R"({"do": "backend_route", "path": "/v2/activity-logic/adverting/get-material-data",
                                 "envelope": {"code": 0, "msg": "ok", "data": [1, 2]}, "once": true})",
       1, {"3"}},
  };
  ASSERT_TRUE(runner_->Play(Parsed(kInMeeting))) << runner_->error();
  size_t requests = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t reasons_before = NoShowReasons().size();
    ASSERT_TRUE(runner_->Play(Parsed(c.answer + ", " + Push("t1", "m1") + R"(, {"do": "pump"})")))
        << runner_->error();
    requests += c.requests;
    EXPECT_EQ(trace_.EntriesOfKind("request").size(), requests);
    EXPECT_TRUE(FiredTasks().empty());
    const std::vector<std::string> reasons = NoShowReasons();
    EXPECT_EQ(std::vector<std::string>(reasons.begin() + static_cast<long>(reasons_before),
                                       reasons.end()),
              c.no_show);
  }
  // After all of them, a good answer still comes through.
  ASSERT_TRUE(runner_->Play(Parsed(Answer("t9", "m9") + ", " + Push("t9", "m9") +
                                   R"(, {"do": "pump"})")))
      << runner_->error();
  EXPECT_EQ(FiredTasks(), (std::vector<std::string>{"t9"}));
}

// A value the module sends that repeats a credential is hidden; a numeric
// user id only where it stands alone.
TEST_F(MeetingRoadTest, RequestValuesNeverRepeatACredential) {
  const host::signal::Credentials before = host::signal::GetCredentials();
  host::signal::Credentials credentials = before;
  credentials.token = "m1";
  credentials.app_uid = "4";
  host::signal::SetCredentials(credentials);
  ASSERT_TRUE(runner_->Play(Parsed(std::string(kInMeeting) + ", " + Answer("t1", "m1") +
                                   ", " + Push("t1", "m1"))))
      << runner_->error();
  const std::vector<Json> requests = trace_.EntriesOfKind("request");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0]["values"], Json::parse(R"(["t1","<redacted>","2","42","1.0"])"));
  // The process's later tests see the host's own credentials.
  host::signal::SetCredentials(before);
}

TEST(MeetingRoadFormatTest, RefusesMalformedBackendSteps) {
  const struct {
    const char* steps;
    const char* error;
  } cases[] = {
      {R"({"do": "backend_route", "path": "/x"})",
       "needs one of \"body\", \"material\", \"envelope\" or \"status\""},
      {R"({"do": "backend_route", "path": "/x", "body": "", "envelope": {"code": 0}})",
       "takes at most one of"},
      {R"({"do": "backend_route", "path": "/x", "envelope": {"msg": "m"}})",
       "envelope: missing field \"code\""},
      {R"({"do": "backend_route", "path": "/x", "envelope": {"code": "0"}})",
       "envelope \"code\": expected an integer"},
      {R"({"do": "backend_route", "path": "/x", "envelope": {"code": 0, "msg": 1}})",
       "envelope \"msg\": expected a string"},
      {R"({"do": "backend_route", "path": "/x", "envelope": {"code": 0, "extra": 1}})",
       "envelope: unknown field \"extra\""},
      {R"({"do": "backend_release", "requests": []})", "non-empty array"},
      {R"({"do": "backend_release", "requests": [0]})", "0 is not a request number"},
      {R"({"do": "backend_release", "requests": ["1"]})", "\"1\" is not a request number"},
      {R"({"do": "backend_release", "requests": [1], "count": 1})", "not both"},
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
