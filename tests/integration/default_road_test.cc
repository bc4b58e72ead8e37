// The demo's default scenario through the module loaded with dlopen, past
// the fired record: its pictures downloaded into the advertisement
// directory, a shown notice sent and answered, and the waiting-room
// advertisement queried, its package prepared and its cache read back.

#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "host/testing/fake_host.h"
#include "host/testing/scenario_runner.h"
#include "host/testing/trace_recorder.h"
#include "util/crypto.h"
#include "tests/integration/integration_support.h"

namespace {

using integration::EnsureApplication;
using integration::ScenariosDir;
using integration::FileMd5;

using host::testing::FakeHost;
using host::testing::Scenario;
using host::testing::ScenarioRunner;
using host::testing::TraceRecorder;
using Json = TraceRecorder::Json;

constexpr int kAdvertisementModel = 878003598;
constexpr unsigned kDownloadsDone = 372710936;
constexpr unsigned kWaitRoomQueried = 339519789;
constexpr int kGetAdvertisementInfo = 470426636;
constexpr int kGetWaitRoomAdInfo = 252137935;
constexpr char kNoticePath[] = "/v2/activity-logic/adverting/client-event-notice";
constexpr char kMaterialPath[] = "/v2/activity-logic/adverting/get-material-data";

class DefaultRoadTest : public integration::ScenarioFixture {
 protected:
  void SetUp() override {
    ScenarioFixture::SetUp();
    if (HasFatalFailure()) return;
    Scenario scenario;
    std::string error;
    ASSERT_TRUE(scenario.Load(ScenariosDir() + "/default.json", &error)) << error;
    ASSERT_TRUE(runner_->Play(scenario)) << runner_->error();
    entries_ = trace_.Entries();
  }

  // Where the first entry after `from` of `kind` whose fields include
  // `fields` is; -1 when there is none.
  int IndexOf(const std::string& kind, const Json& fields, int from = -1) const {
    return integration::IndexOf(entries_, kind, fields, from);
  }
  const Json& At(int index) const { return entries_.at(static_cast<size_t>(index)); }

  // The result of the first call of `call` to the advertisement model that
  // the module handled.
  Json HandledCall(int call) const {
    const int at = IndexOf(
        "result", {{"step", "model_call"}, {"call", call}, {"handled", true}});
    return at < 0 ? Json() : At(at)["result"];
  }

  std::vector<Json> entries_;
};

// Both pictures of the record are fetched from the loopback server, which
// serves the scenario's files, into the advertisement directory, each under the MD5 of its address; the end
// of both is announced once, and the record then points at the files.
TEST_F(DefaultRoadTest, ThePicturesLandUnderTheirAddressMd5) {
  const struct {
    const char* picture;
    const char* local_path_key;
  } pictures[] = {{"easter_egg.png", "easter_egg_material_local_path"},
                  {"pendant.gif", "easter_egg_pendant_local_path"}};
  const Json record = HandledCall(kGetAdvertisementInfo);
  ASSERT_TRUE(record.is_object());
  int last_completion = -1;
  for (const auto& p : pictures) {
    SCOPED_TRACE(p.picture);
    const std::string source = ScenariosDir() + "/pictures/" + p.picture;
    const int started = IndexOf("download", {{"event", "started"},
                                             {"url", "<server>/pictures/" +
                                                         std::string(p.picture)}});
    ASSERT_GE(started, 0);
    // The file is named by the digest of its address. The server's port
    // changes from run to run, and so does the digest: the trace writes it
    // as the digest of the address it shows.
    const std::string shown_name = "md5(<server>/pictures/" + std::string(p.picture) + ")";
    const std::string save_path = At(started)["save_path"];
    EXPECT_EQ(save_path, "<advertisements>/" + shown_name);
    const std::string name =
        integration::FileWithContent(runner_->advertisement_dir(), FileMd5(source));
    EXPECT_EQ(name.size(), 32u);
    EXPECT_EQ(name.find_first_not_of("0123456789abcdef"), std::string::npos) << name;
    EXPECT_EQ(At(started)["md5"], FileMd5(source));
    const int completed = IndexOf(
        "download", {{"event", "completed"}, {"seq", At(started)["seq"]}, {"code", 0}});
    ASSERT_GT(completed, started);
    last_completion = std::max(last_completion, completed);

    const std::string saved = runner_->advertisement_dir() + "/" + name;
    EXPECT_EQ(FileMd5(saved), FileMd5(source));
    EXPECT_EQ(record[p.local_path_key], save_path);
    bool listed = false;
    for (const Json& file : At(IndexOf("result", {{"step", "list_advertisements"}}))["files"])
      listed |= file["name"] == shown_name && file["md5"] == FileMd5(source);
    EXPECT_TRUE(listed);
  }
  const int done =
      IndexOf("event", {{"model", kAdvertisementModel}, {"event", kDownloadsDone}});
  EXPECT_GT(done, last_completion);
  EXPECT_EQ(At(done)["payload"], Json::parse(R"({"material_id":"m1","task_id":"t1"})"));
  EXPECT_EQ(IndexOf("event", {{"model", kAdvertisementModel}, {"event", kDownloadsDone}}, done),
            -1);
}

// The shown notice goes out as the module's request with the content the
// scenario gave, and its answer reaches the module.
TEST_F(DefaultRoadTest, AShownNoticeIsSentAndAnswered) {
  const int request = IndexOf("request", {{"path", kNoticePath}});
  ASSERT_GE(request, 0);
  const Json& sent = At(request);
  EXPECT_EQ(sent["method"], "POST");
  EXPECT_EQ(sent["params"], Json::parse(R"(["notice_type","content"])"));
  ASSERT_EQ(sent["values"].size(), 2u);
  EXPECT_EQ(sent["values"][0], "1");
  const Json content = Json::parse(util::crypto::Decode64(sent["values"][1].get<std::string>()));
  EXPECT_EQ(content, Json::parse(
                         R"({"material_id":"m1","event_type":1,"task_id":"t1","meeting_id":"8800123456"})"));
  EXPECT_EQ(sent["switches"],
            Json::parse(R"({"common_params":true,"sign":true,"token":true,"app_uid":true})"));
  EXPECT_GT(IndexOf("log", {{"text", "notice end"}}, request), request);
}

// The waiting-room query carries the meeting, its answer fills the cache
// and names the package, and the cache read back holds the package's
// picture.
TEST_F(DefaultRoadTest, TheWaitingRoomCacheHoldsThePackagesPicture) {
  const int request = IndexOf("request", {{"path", kMaterialPath}, {"has_body", true}});
  ASSERT_GE(request, 0);
  EXPECT_EQ(Json::parse(At(request)["body"].get<std::string>()),
            Json::parse(R"({"bm_id":40,"parameters":{"creator_uid":"creator-7",
                                                     "meeting_id":"8800123456"}})"));
  EXPECT_EQ(At(request)["params"], Json::array());
  EXPECT_EQ(At(request)["switches"]["sign"], false);

  const int queried =
      IndexOf("event", {{"model", kAdvertisementModel}, {"event", kWaitRoomQueried}}, request);
  ASSERT_GT(queried, request);
  EXPECT_EQ(At(queried)["payload"]["waiting_room_material_id"], "wr_res_1");
  const int reported = IndexOf("business_report", {{"report", "data_arrived"}}, queried);
  const int delivered = IndexOf(
      "dynamic_res", {{"event", "update_delivered"}, {"res_id", "wr_res_1"}, {"code", 0}},
      queried);
  EXPECT_GT(reported, queried);
  EXPECT_GT(delivered, queried);

  const Json cache = HandledCall(kGetWaitRoomAdInfo);
  ASSERT_TRUE(cache.is_object());
  EXPECT_EQ(cache["task_id"], 9001);
  EXPECT_EQ(cache["task_name"], "Spring launch");
  EXPECT_EQ(cache["res_waiting_room_picture_material"],
            "<packages>/wr_res_1/1/waiting_room.png");
  EXPECT_EQ(FileMd5(runner_->packages_dir() + "/wr_res_1/1/waiting_room.png"),
            FileMd5(ScenariosDir() + "/pictures/waiting_room.png"));
}

}  // namespace
