// The material and pendant downloads of the in-meeting advertisement model
// as the host drives them: pushes, the backend's material answer, then the
// image download service's completions, in the order a test chooses (manual
// mode) or from real file and loopback sources. Observed through the fired
// events, the record calls, the log lines, the no-show reports and the files
// in the advertisement directory.
#include "advertisements/inmeeting_model/inmeeting_advertisements_model.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "advertisements/module/advertisements_module.h"
#include "base/json/json_value.h"
#include "base/variant/variant.h"
#include "framework/module/module_runtime.h"
#include "host/base/analytics_recorder.h"
#include "host/common/common_utils_control.h"
#include "host/common/download_control.h"
#include "host/common/push_control.h"
#include "host/common/ui_thread.h"
#include "host/framework/module_service_control.h"
#include "host/testing/fake_host.h"
#include "host/testing/fixture_backend.h"
#include "host/testing/scoped_application.h"
#include "host/testing/loopback_http_server.h"
#include "host/testing/material_fixture.h"
#include "util/crypto.h"

namespace advertisements {
namespace {

using base::json::JsonValue;
using base::variant::Variant;
using host::testing::FakeHost;
using host::testing::FixtureBackend;
using host::testing::kMaterialDataPath;
using host::testing::LoopbackHttpServer;
using host::testing::LoopbackResponse;
using host::testing::MaterialReply;
namespace download = host::download;

constexpr char kNoShow[] = "e#meeting_easteregg_ad_noshow";
using Ids = std::pair<std::string, std::string>;
using IdList = std::vector<Ids>;

using host::testing::ScopedApplication;

// An advertisement with its own ids and picture addresses on a host the
// stand-in never reaches: in manual mode nothing is fetched anyway.
struct Advert : host::testing::MaterialFixture {
  explicit Advert(const std::string& name) {
    task_id = "t-" + name;
    material_id = "m-" + name;
    material.url = "https://cdn.zorvan.test/" + name + "-material.png";
    pendant.url = "https://cdn.zorvan.test/" + name + "-pendant.gif";
  }
};

std::string PushText(const std::string& task_id,
                     const std::string& material_id) {
  JsonValue payload = JsonValue::Object();
  payload.Set("task_id", task_id);
  payload.Set("material_id", material_id);
  payload.Set("tc_type", 2);
  return payload.ToString();
}

Variant IdsVariant(const std::string& task_id, const std::string& material_id) {
  Variant ids = Variant::EmptyMap();
  ids.Set("task_id", task_id);
  ids.Set("material_id", material_id);
  return ids;
}

// Turns the event loop until `done`, a bounded number of turns; a short
// wake-up keeps it turning while a loopback fetch is under way.
bool PumpUntil(const std::function<bool()>& done, int max_turns = 3000) {
  QTimer wake;
  wake.start(10);
  for (int turn = 0; turn < max_turns && !done(); ++turn) {
    QCoreApplication::processEvents(QEventLoop::AllEvents |
                                    QEventLoop::WaitForMoreEvents);
    host::ui_thread::RunUntilIdle();
  }
  return done();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  QFile file(QString::fromStdString(path));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

std::string ReadFile(const std::string& path) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return "<missing>";
  return file.readAll().toStdString();
}

class MaterialDownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    download::SetManualMode(true);
    ASSERT_TRUE(temp_.isValid());
    dir_ = temp_.path().toStdString() + "/ads";
    host::common_utils::SetAdvertisementPath(dir_);
    Start();
  }

  void TearDown() override {
    if (model_) Stop();
  }

  void Start() {
    Activate();
    framework::module::IModuleRuntime* runtime =
        host::CreateAndActivateRuntime(kModuleName);
    ASSERT_NE(runtime, nullptr);
    model_ = runtime->GetModelProvider()->ModelOf(
        kInmeetingAdvertisementsModelId);
    ASSERT_NE(model_, nullptr);
    const unsigned long observer = reinterpret_cast<unsigned long>(this);
    model_->Subscribe(kOnAdvertisementMaterialDownloadComplete, observer,
                      [this](const Variant* p) {
                        ASSERT_NE(p, nullptr);
                        completed_.emplace_back(p->GetString("task_id"),
                                                p->GetString("material_id"));
                        EXPECT_EQ(p->Size(), 2u);
                      });
    model_->Subscribe(kOnReceiveAdvertisementInfo, observer,
                      [this](const Variant*) { ++received_; });
  }

  void Stop() {
    Deactivate();
    model_ = nullptr;
  }

  InmeetingAdvertisementsModel* model() const {
    return static_cast<InmeetingAdvertisementsModel*>(model_);
  }

  // A type-21 push with every switch on, its material answer handled.
  void Receive(const host::testing::MaterialFixture& fixture) {
    host_.SetConfig("adv_ability", "adv_easter_egg_main_switch", true);
    host_.SetConfig("adv_ability", "advertisements_easter_egg_setting_switch",
                    false);
    host_.SetConfig("adv_ability", "meeting_easteregg_ad_toast_exposure", true);
    host_.SetConfig("adv_ability", "adv_easter_egg_review_switch", true);
    backend_.QueueReply(kMaterialDataPath, MaterialReply(fixture));
    host::push::DeliverPush(21, PushText(fixture.task_id, fixture.material_id));
    FixtureBackend::Pump();
  }

  // Completes the held download of `url` with `code` and delivers it.
  void Complete(const std::string& url, int32_t code = download::kDownloadOk) {
    int64_t id = 0;
    for (const auto& held : download::Pending()) {
      if (held.url == url) id = held.id;
    }
    ASSERT_NE(id, 0) << "not in flight: " << url;
    ASSERT_TRUE(download::Complete(id, code));
    host::ui_thread::RunUntilIdle();
  }

  // Addresses of the downloads in flight, in start order.
  std::vector<std::string> Pending() const {
    std::vector<std::string> urls;
    for (const auto& held : download::Pending()) urls.push_back(held.url);
    return urls;
  }

  std::vector<std::string> StartedUrls() const {
    std::vector<std::string> urls;
    for (const auto& d : download::StartedDownloads()) urls.push_back(d.url);
    return urls;
  }

  std::string FileFor(const std::string& url) const {
    return dir_ + "/" + util::crypto::Md5(url);
  }

  // The two local paths of the kept record, as the easter egg reads them.
  std::pair<std::string, std::string> LocalPaths(
      const host::testing::MaterialFixture& fixture) {
    const Variant ids = IdsVariant(fixture.task_id, fixture.material_id);
    Variant info;
    EXPECT_TRUE(model_->Call(kInvokeCallGetAdvertisementInfo, &ids, &info));
    return {info.GetString("easter_egg_material_local_path"),
            info.GetString("easter_egg_pendant_local_path")};
  }

  IdList NoShows() const {
    IdList out;
    for (const auto& event : host_.AnalyticsNamed(kNoShow)) {
      out.emplace_back(event.properties.at("task_id"),
                       event.properties.at("no_easteregg_show_reason"));
    }
    return out;
  }

  // Texts of the model's log lines at `level`, in order.
  std::vector<std::string> ModelLines(int level) const {
    std::vector<std::string> lines;
    for (const auto& record : host_.Logs()) {
      if (record.file == "inmeeting_advertisements_model.cc" &&
          record.level == level) {
        lines.push_back(record.text);
      }
    }
    return lines;
  }

  bool HasLine(int level, const std::string& text) const {
    for (const std::string& line : ModelLines(level)) {
      if (line == text) return true;
    }
    return false;
  }

  void ClearRecords() {
    base::analytics::ClearRecordedEvents();
    host_.ClearLogs();
    completed_.clear();
    received_ = 0;
  }

  ScopedApplication app_;
  FakeHost host_;
  FixtureBackend backend_;
  QTemporaryDir temp_;
  std::string dir_;
  framework::ModelImpl* model_ = nullptr;
  IdList completed_;
  size_t received_ = 0;
};

// One advertisement ------------------------------------------------------

TEST_F(MaterialDownloadTest, MaterialFirstThenPendantEndsTheAdvertisementOnce) {
  const Advert a("a");
  Receive(a);
  ASSERT_EQ(Pending(), (std::vector<std::string>{a.material.url, a.pendant.url}));
  ClearRecords();

  Complete(a.material.url);
  EXPECT_EQ(LocalPaths(a), Ids(FileFor(a.material.url), ""));
  EXPECT_TRUE(HasLine(6, "adv_ download finish material code : 0 url: " +
                             a.material.url +
                             ", path : " + FileFor(a.material.url)));
  EXPECT_TRUE(HasLine(6, "url=" + a.material.url +
                             " path=" + FileFor(a.material.url)));
  EXPECT_TRUE(HasLine(6, "updated t-a"));
  EXPECT_TRUE(HasLine(6, "update res=1"));
  // Still waiting for the pendant.
  EXPECT_TRUE(completed_.empty());
  EXPECT_FALSE(host_.HasLog("adv_ download list size"));

  Complete(a.pendant.url);
  EXPECT_EQ(LocalPaths(a),
            Ids(FileFor(a.material.url), FileFor(a.pendant.url)));
  EXPECT_TRUE(HasLine(6, "adv_ download finish pendant code : 0 url: " +
                             a.pendant.url +
                             ", path: " + FileFor(a.pendant.url)));
  EXPECT_EQ(completed_, (IdList{{"t-a", "m-a"}}));
  EXPECT_TRUE(HasLine(6,
                      "adv_ download finish advertisement task id : t-a, "
                      "material id : m-a, download list size: 0"));
  EXPECT_TRUE(HasLine(6, "adv_ download list size : 0"));
  EXPECT_FALSE(host_.HasLog("adv_ begin to download next one"));
  EXPECT_TRUE(NoShows().empty());
  EXPECT_TRUE(ModelLines(1).empty());
  EXPECT_EQ(download::InFlightCount(), 0u);
}

TEST_F(MaterialDownloadTest, PendantMayFinishFirst) {
  const Advert a("a");
  Receive(a);
  Complete(a.pendant.url);
  EXPECT_EQ(LocalPaths(a), Ids("", FileFor(a.pendant.url)));
  EXPECT_TRUE(completed_.empty());
  Complete(a.material.url);
  EXPECT_EQ(completed_, (IdList{{"t-a", "m-a"}}));
}

// Each case is one advertisement, complete with `code`: a failure leaves its
// local path empty and reports no-show 3 with its task id, and the
// advertisement still ends with its event. "qmv" material counts as there
// whatever the code.
TEST_F(MaterialDownloadTest, CompletionCodeDecidesPerSlotAndTheEventAlwaysFires) {
  const struct {
    const char* name;
    bool pendant_slot;
    const char* format;
    int32_t code;
    bool downloaded;
  } cases[] = {
      {"png ok", false, "png", download::kDownloadOk, true},
      {"gif pendant ok", true, "gif", download::kDownloadOk, true},
      {"unreadable source", false, "png", download::kDownloadSourceUnreadable,
       false},
      {"cut short or timed out", false, "png", download::kDownloadNetworkError,
       false},
      {"http error", true, "gif", download::kDownloadHttpError, false},
      {"wrong md5", false, "png", download::kDownloadMd5Mismatch, false},
      {"empty body", true, "png", download::kDownloadEmptyContent, false},
      {"not writable", false, "png", download::kDownloadWriteFailed, false},
      {"unsupported address", false, "png",
       download::kDownloadUnsupportedAddress, false},
      {"negative code", true, "gif", -1, false},
      {"qmv material failing", false, "qmv", download::kDownloadSourceUnreadable,
       true},
      {"qmv material refused host", false, "qmv", download::kDownloadHostRefused,
       true},
      {"qmv pendant failing", true, "qmv", download::kDownloadNetworkError,
       true},
      {"QMV is not qmv", false, "QMV", download::kDownloadSourceUnreadable,
       false},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Advert a("case" + std::to_string(n++));
    (c.pendant_slot ? a.pendant : a.material).format = c.format;
    Receive(a);
    const std::string url = c.pendant_slot ? a.pendant.url : a.material.url;
    const std::string other = c.pendant_slot ? a.material.url : a.pendant.url;
    ClearRecords();

    Complete(url, c.code);
    const std::pair<std::string, std::string> paths = LocalPaths(a);
    EXPECT_EQ(c.pendant_slot ? paths.second : paths.first,
              c.downloaded ? FileFor(url) : "");
    const std::string slot = c.pendant_slot ? "pendant" : "material";
    const std::string separator = c.pendant_slot ? ", path: " : ", path : ";
    if (c.downloaded) {
      EXPECT_TRUE(HasLine(6, "adv_ download finish " + slot + " code : " +
                                 std::to_string(c.code) + " url: " + url +
                                 separator + FileFor(url)));
      EXPECT_TRUE(NoShows().empty());
      EXPECT_TRUE(ModelLines(1).empty());
    } else {
      EXPECT_EQ(ModelLines(1), (std::vector<std::string>{"download fail: " + url}));
      EXPECT_EQ(NoShows(), (IdList{{a.task_id, "3"}}));
      EXPECT_FALSE(host_.HasLog("update res="));
    }
    EXPECT_TRUE(completed_.empty());

    Complete(other);
    EXPECT_EQ(completed_, (IdList{{a.task_id, a.material_id}}));
    EXPECT_TRUE(Pending().empty());
  }
}

TEST_F(MaterialDownloadTest, ASinglePictureEndsTheAdvertisementAlone) {
  const struct {
    const char* name;
    bool material;
  } cases[] = {{"material only", true}, {"pendant only", false}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Advert a("single" + std::to_string(n++));
    (c.material ? a.pendant : a.material).url = "";
    ClearRecords();
    Receive(a);
    const std::string url = c.material ? a.material.url : a.pendant.url;
    EXPECT_EQ(Pending(), (std::vector<std::string>{url}));
    EXPECT_TRUE(host_.HasLog(6, std::string("adv_ downloading ") +
                                    (c.material ? "pendant" : "material") +
                                    " url: , md5 : "));
    EXPECT_TRUE(HasLine(6, "adv_ no need to download"));

    Complete(url, download::kDownloadNetworkError);
    EXPECT_EQ(completed_, (IdList{{a.task_id, a.material_id}}));
    EXPECT_EQ(NoShows(), (IdList{{a.task_id, "3"}}));
  }
}

// One address for both pictures: one download, whose completion fills both
// slots, material first, and ends the advertisement at once.
TEST_F(MaterialDownloadTest, OneAddressForBothPicturesIsOneDownloadFillingBoth) {
  Advert a("shared");
  a.pendant.url = a.material.url;
  Receive(a);
  ASSERT_EQ(Pending(), (std::vector<std::string>{a.material.url}));
  ClearRecords();

  Complete(a.material.url);
  EXPECT_EQ(LocalPaths(a),
            Ids(FileFor(a.material.url), FileFor(a.material.url)));
  const std::vector<std::string> lines = ModelLines(6);
  const auto at = [&](const std::string& prefix) {
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].rfind(prefix, 0) == 0) return i;
    }
    return lines.size();
  };
  EXPECT_LT(at("adv_ download finish material code : 0"),
            at("adv_ download finish pendant code : 0"));
  EXPECT_LT(at("adv_ download finish pendant code : 0"), lines.size());
  EXPECT_EQ(completed_, (IdList{{"t-shared", "m-shared"}}));
  EXPECT_EQ(download::StartedDownloads().size(), 1u);

  // Failing, it fails both pictures; the advertisement still ends.
  Advert b("shared-b");
  b.pendant.url = b.material.url;
  Receive(b);
  ClearRecords();
  Complete(b.material.url, download::kDownloadHttpError);
  EXPECT_EQ(LocalPaths(b), Ids("", ""));
  EXPECT_EQ(ModelLines(1), (std::vector<std::string>{
                               "download fail: " + b.material.url,
                               "download fail: " + b.material.url}));
  EXPECT_EQ(completed_, (IdList{{"t-shared-b", "m-shared-b"}}));
}

// The queue -----------------------------------------------------------------

TEST_F(MaterialDownloadTest, AdvertisementsDownloadOneAtATimeInArrivalOrder) {
  const Advert a("a"), b("b"), c("c");
  Receive(a);
  Receive(b);
  Receive(c);
  EXPECT_EQ(received_, 3u);
  EXPECT_EQ(Pending(), (std::vector<std::string>{a.material.url, a.pendant.url}));

  Complete(a.pendant.url);
  Complete(a.material.url);
  EXPECT_EQ(completed_, (IdList{{"t-a", "m-a"}}));
  EXPECT_TRUE(HasLine(6,
                      "adv_ download finish advertisement task id : t-a, "
                      "material id : m-a, download list size: 2"));
  EXPECT_TRUE(HasLine(6, "adv_ download list size : 2"));
  EXPECT_TRUE(HasLine(6, "adv_ begin to download next one"));
  EXPECT_EQ(Pending(), (std::vector<std::string>{b.material.url, b.pendant.url}));

  // B's failure is B's own.
  ClearRecords();
  Complete(b.material.url, download::kDownloadMd5Mismatch);
  EXPECT_EQ(NoShows(), (IdList{{"t-b", "3"}}));
  Complete(b.pendant.url);
  EXPECT_EQ(completed_, (IdList{{"t-b", "m-b"}}));
  EXPECT_EQ(Pending(), (std::vector<std::string>{c.material.url, c.pendant.url}));

  Complete(c.material.url);
  Complete(c.pendant.url);
  EXPECT_EQ(completed_, (IdList{{"t-b", "m-b"}, {"t-c", "m-c"}}));
  EXPECT_EQ(StartedUrls(),
            (std::vector<std::string>{a.material.url, a.pendant.url,
                                      b.material.url, b.pendant.url,
                                      c.material.url, c.pendant.url}));
  EXPECT_TRUE(HasLine(6, "adv_ download list size : 0"));
  EXPECT_EQ(LocalPaths(c),
            Ids(FileFor(c.material.url), FileFor(c.pendant.url)));
}

// A record without any picture address is fired and kept but never queued,
// so it holds back nobody, wherever it arrives.
TEST_F(MaterialDownloadTest, RecordWithoutAddressesNeverBlocksTheQueue) {
  Advert bare("bare");
  bare.material.url = "";
  bare.pendant.url = "";
  const Advert a("a"), b("b");

  Receive(bare);
  EXPECT_TRUE(Pending().empty());
  Receive(a);
  EXPECT_EQ(Pending(), (std::vector<std::string>{a.material.url, a.pendant.url}));

  Receive(bare);
  Receive(b);
  EXPECT_EQ(received_, 4u);
  Complete(a.material.url);
  Complete(a.pendant.url);
  EXPECT_TRUE(HasLine(6,
                      "adv_ download finish advertisement task id : t-a, "
                      "material id : m-a, download list size: 1"));
  EXPECT_EQ(Pending(), (std::vector<std::string>{b.material.url, b.pendant.url}));
  Complete(b.material.url);
  Complete(b.pendant.url);
  EXPECT_EQ(completed_, (IdList{{"t-a", "m-a"}, {"t-b", "m-b"}}));
  EXPECT_TRUE(HasLine(6, "adv_ download list size : 0"));

  const Variant ids = IdsVariant("t-bare", "m-bare");
  Variant info;
  EXPECT_TRUE(model_->Call(kInvokeCallGetAdvertisementInfo, &ids, &info));
}

// A queued record whose downloads could not start stays at the head; the
// next advertisement that finds the slots free starts its own, and its end
// retries the head.
TEST_F(MaterialDownloadTest, AHeadThatNeverStartedIsRetriedAfterTheNextOne) {
  const Advert a("a"), b("b");
  download::SetServiceAvailable(false);
  Receive(a);
  EXPECT_TRUE(download::StartedDownloads().empty());
  download::SetServiceAvailable(true);

  Receive(b);
  EXPECT_EQ(Pending(), (std::vector<std::string>{b.material.url, b.pendant.url}));
  Complete(b.material.url);
  Complete(b.pendant.url);
  EXPECT_EQ(completed_, (IdList{{"t-b", "m-b"}}));
  EXPECT_TRUE(HasLine(6,
                      "adv_ download finish advertisement task id : t-b, "
                      "material id : m-b, download list size: 1"));
  EXPECT_EQ(Pending(), (std::vector<std::string>{a.material.url, a.pendant.url}));

  // The retried head is A's now: its failure names A.
  ClearRecords();
  Complete(a.material.url, download::kDownloadNetworkError);
  EXPECT_EQ(NoShows(), (IdList{{"t-a", "3"}}));
  Complete(a.pendant.url);
  EXPECT_EQ(completed_, (IdList{{"t-a", "m-a"}}));
}

TEST_F(MaterialDownloadTest, NoDirectoryLeavesTheNextAdvertisementFree) {
  const Advert a("a"), b("b");
  host::common_utils::SetAdvertisementPath("");
  Receive(a);
  EXPECT_TRUE(download::StartedDownloads().empty());
  EXPECT_TRUE(HasLine(1, "adv_ no advertisement directory, not downloaded: " +
                             a.material.url));
  host::common_utils::SetAdvertisementPath(dir_);
  Receive(b);
  EXPECT_EQ(Pending(), (std::vector<std::string>{b.material.url, b.pendant.url}));
  Complete(b.material.url);
  Complete(b.pendant.url);
  EXPECT_EQ(completed_, (IdList{{"t-b", "m-b"}}));
  // Then A, still queued, is tried again, now into the directory.
  EXPECT_EQ(Pending(), (std::vector<std::string>{a.material.url, a.pendant.url}));
}

// Downloads that cannot start ----------------------------------------------

// The service answers 0: nothing started and nothing will be told. The slot
// fails at once, so that the queue does not wait for a completion.
TEST_F(MaterialDownloadTest, AStartTheServiceRefusesFailsItsSlotAtOnce) {
  const Advert a("a"), b("b");
  download::RefuseNextStarts(1);
  Receive(a);
  EXPECT_EQ(ModelLines(1),
            (std::vector<std::string>{"download fail: " + a.material.url}));
  EXPECT_EQ(NoShows(), (IdList{{"t-a", "3"}}));
  // The pendant still runs, and ends the advertisement alone.
  EXPECT_EQ(Pending(), (std::vector<std::string>{a.pendant.url}));
  EXPECT_TRUE(completed_.empty());
  Complete(a.pendant.url);
  EXPECT_EQ(completed_, (IdList{{"t-a", "m-a"}}));
  EXPECT_EQ(LocalPaths(a), Ids("", FileFor(a.pendant.url)));

  Receive(b);
  EXPECT_EQ(Pending(), (std::vector<std::string>{b.material.url, b.pendant.url}));
}

TEST_F(MaterialDownloadTest, AnAdvertisementWhoseStartsAllFailEndsAndTheQueueMovesOn) {
  const Advert a("a"), b("b"), c("c");
  // Both of A's starts refused: A is over at once.
  download::RefuseNextStarts(2);
  Receive(a);
  EXPECT_EQ(completed_, (IdList{{"t-a", "m-a"}}));
  EXPECT_EQ(NoShows(), (IdList{{"t-a", "3"}, {"t-a", "3"}}));
  EXPECT_TRUE(Pending().empty());
  // A stays readable, and is not queued again.
  EXPECT_EQ(LocalPaths(a), Ids("", ""));

  // B downloads, C waits; then C's starts are refused when B ends: C ends
  // too, and the queue is empty.
  Receive(b);
  Receive(c);
  EXPECT_EQ(Pending(), (std::vector<std::string>{b.material.url, b.pendant.url}));
  ClearRecords();
  Complete(b.material.url);
  download::RefuseNextStarts(2);
  Complete(b.pendant.url);
  EXPECT_EQ(completed_, (IdList{{"t-b", "m-b"}, {"t-c", "m-c"}}));
  EXPECT_EQ(NoShows(), (IdList{{"t-c", "3"}, {"t-c", "3"}}));
  EXPECT_TRUE(Pending().empty());
  EXPECT_TRUE(HasLine(6, "adv_ download list size : 0"));

  // Nothing is left in flight: the next advertisement starts at once.
  const Advert d("d");
  Receive(d);
  EXPECT_EQ(Pending(), (std::vector<std::string>{d.material.url, d.pendant.url}));
}

// An address with a zero byte would be cut short on its way to the service,
// and its completion would match no slot: the picture is unreadable instead.
TEST_F(MaterialDownloadTest, AZeroByteInAPictureAddressMakesItUnreadable) {
  Advert a("a"), b("b");
  a.material.url = std::string("http://127.0.0.1:1/a\0b.png", 26);
  Receive(a);
  EXPECT_TRUE(HasLine(3, "material json parse error"));
  for (const std::string& url : StartedUrls()) {
    EXPECT_EQ(url.find("127.0.0.1:1"), std::string::npos) << url;
  }
  EXPECT_EQ(Pending(), (std::vector<std::string>{a.pendant.url}));
  Complete(a.pendant.url);
  EXPECT_EQ(completed_, (IdList{{"t-a", "m-a"}}));

  Receive(b);
  EXPECT_EQ(Pending(), (std::vector<std::string>{b.material.url, b.pendant.url}));
}

// Completions the model did not ask for ---------------------------------------

TEST_F(MaterialDownloadTest, UnknownCompletionWhileBusyIsIgnored) {
  const Advert a("a");
  Receive(a);
  ClearRecords();
  // The service's delegate operation, as a misbehaving service would call it.
  model()->OnImageDownloadComplete(0, "https://cdn.zorvan.test/other.png",
                                   "/elsewhere/x");
  model()->OnImageDownloadComplete(0, nullptr, nullptr);
  model()->OnImageDownloadComplete(0, "", "");
  EXPECT_TRUE(host_.Logs().empty());
  EXPECT_TRUE(completed_.empty());
  EXPECT_EQ(LocalPaths(a), Ids("", ""));

  Complete(a.material.url);
  Complete(a.pendant.url);
  EXPECT_EQ(completed_, (IdList{{"t-a", "m-a"}}));
}

// With both slots free, an unknown address ends "an advertisement" that no
// record matches: the event fires with empty ids, and a queued head is
// started again.
TEST_F(MaterialDownloadTest, UnknownCompletionWhileIdleFiresEmptyIdsAndRetries) {
  ClearRecords();
  model()->OnImageDownloadComplete(0, "https://cdn.zorvan.test/other.png",
                                   "/elsewhere/x");
  EXPECT_EQ(completed_, (IdList{{"", ""}}));
  EXPECT_TRUE(HasLine(6, "adv_ download list size : 0"));
  EXPECT_FALSE(host_.HasLog("update res="));

  // A null address reads as empty, and an empty one matches no record, not
  // even one whose other picture has no address.
  Advert a("a");
  a.pendant.url = "";
  download::SetServiceAvailable(false);
  Receive(a);
  download::SetServiceAvailable(true);
  ClearRecords();
  model()->OnImageDownloadComplete(0, nullptr, nullptr);
  EXPECT_EQ(completed_, (IdList{{"", ""}}));
  EXPECT_EQ(LocalPaths(a), Ids("", ""));
  EXPECT_TRUE(HasLine(6, "adv_ download list size : 1"));
  EXPECT_TRUE(HasLine(6, "adv_ begin to download next one"));
  EXPECT_EQ(Pending(), (std::vector<std::string>{a.material.url}));
}

// A null path on a real completion reads as "".
TEST_F(MaterialDownloadTest, NullPathOfAKnownDownloadReadsAsEmpty) {
  Advert a("a");
  a.pendant.url = "";
  Receive(a);
  model()->OnImageDownloadComplete(0, a.material.url.c_str(), nullptr);
  EXPECT_TRUE(HasLine(6, "adv_ download finish material code : 0 url: " +
                             a.material.url + ", path : "));
  EXPECT_EQ(LocalPaths(a), Ids("", ""));
  EXPECT_EQ(completed_, (IdList{{"t-a", "m-a"}}));
}

// Records gone from the kept list -------------------------------------------

TEST_F(MaterialDownloadTest, RemovedAdvertisementStillFinishesItsDownloads) {
  const struct {
    const char* name;
    bool by_push;
  } cases[] = {{"withdrawn by push", true}, {"deleted by call", false}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Advert a("gone" + std::to_string(n++));
    Receive(a);
    if (c.by_push) {
      host::push::DeliverPush(22, PushText(a.task_id, a.material_id));
    } else {
      const Variant ids = IdsVariant(a.task_id, a.material_id);
      EXPECT_TRUE(
          model_->Call(kInvokeCallDeleteAdvertisementInfo, &ids, nullptr));
    }
    ClearRecords();
    Complete(a.material.url);
    EXPECT_TRUE(HasLine(6, "update res=0"));
    EXPECT_FALSE(host_.HasLog("updated "));
    Complete(a.pendant.url);
    EXPECT_EQ(completed_, (IdList{{a.task_id, a.material_id}}));
  }
}

// The model going away ----------------------------------------------------------

TEST_F(MaterialDownloadTest, CompletionAfterUnInitNeverReachesTheModel) {
  const Advert a("a");
  Receive(a);
  std::vector<download::DownloadEvent::Kind> kinds;
  download::SetObserver(
      [&](const download::DownloadEvent& e) { kinds.push_back(e.kind); });
  // One completion already on its way to the UI thread, one still held.
  const std::vector<download::DownloadRecord> held = download::Pending();
  ASSERT_EQ(held.size(), 2u);
  ASSERT_TRUE(download::Complete(held[0].id, download::kDownloadOk));

  Stop();
  ClearRecords();
  EXPECT_EQ(download::CompleteAll(), 0u);
  host::ui_thread::RunUntilIdle();
  EXPECT_EQ(kinds, (std::vector<download::DownloadEvent::Kind>{
                       download::DownloadEvent::kDropped,
                       download::DownloadEvent::kDropped}));
  EXPECT_EQ(download::InFlightCount(), 0u);
  EXPECT_TRUE(completed_.empty());
  EXPECT_FALSE(host_.HasLog("adv_ download"));
}

// Real files ----------------------------------------------------------------

// Pictures come from the loopback server: the download service fetches
// http and https only.
class MaterialFileTest : public MaterialDownloadTest {
 protected:
  void SetUp() override {
    MaterialDownloadTest::SetUp();
    download::SetManualMode(false);
    ASSERT_TRUE(server_.is_listening());
  }

  // The loopback address that serves `bytes` at "/name".
  std::string Source(const std::string& name, const std::string& bytes) {
    server_.Serve("/" + name, bytes);
    return server_.Url("/" + name);
  }

  bool WaitForCompleted(size_t count) {
    return PumpUntil([&] { return completed_.size() >= count; });
  }

  // Every file under the test's temporary directory, relative to it.
  std::vector<std::string> AllFiles() const {
    std::vector<std::string> files;
    QDirIterator it(temp_.path(), QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      files.push_back(QDir(temp_.path()).relativeFilePath(it.next()).toStdString());
    }
    std::sort(files.begin(), files.end());
    return files;
  }

  std::string Relative(const std::string& path) const {
    return QDir(temp_.path())
        .relativeFilePath(QString::fromStdString(path))
        .toStdString();
  }

  LoopbackHttpServer server_;
};

TEST_F(MaterialFileTest, DownloadedFilesLandInTheDirectoryNamedByAddress) {
  Advert a("a");
  a.material.url = Source("m.png", "material bytes");
  a.material.md5 = util::crypto::Md5(std::string("material bytes"));
  // A query changes the address, so the file too: it is named by digest.
  Source("p.gif", "pendant bytes");
  a.pendant.url = server_.Url("/p.gif?v=2");
  a.pendant.md5 = "";
  Receive(a);
  ASSERT_TRUE(WaitForCompleted(1));

  EXPECT_EQ(completed_, (IdList{{"t-a", "m-a"}}));
  EXPECT_EQ(LocalPaths(a),
            Ids(FileFor(a.material.url), FileFor(a.pendant.url)));
  EXPECT_EQ(ReadFile(FileFor(a.material.url)), "material bytes");
  EXPECT_EQ(ReadFile(FileFor(a.pendant.url)), "pendant bytes");
  std::vector<std::string> expected = {Relative(FileFor(a.material.url)),
                                       Relative(FileFor(a.pendant.url))};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(AllFiles(), expected);
  EXPECT_TRUE(NoShows().empty());
}

// The same address again replaces the earlier file once the new bytes are in.
TEST_F(MaterialFileTest, TheSameAddressIsFetchedAgainIntoAFreshFile) {
  Advert a("a");
  a.material.url = Source("m.png", "first");
  a.material.md5 = "";
  a.pendant.url = "";
  Receive(a);
  ASSERT_TRUE(WaitForCompleted(1));
  ASSERT_EQ(ReadFile(FileFor(a.material.url)), "first");

  Source("m.png", "second");
  Advert b("b");
  b.material = a.material;
  b.pendant.url = "";
  ClearRecords();
  Receive(b);
  EXPECT_TRUE(HasLine(6, "adv_ material exists , path is: " +
                             FileFor(a.material.url)));
  ASSERT_TRUE(WaitForCompleted(1));
  EXPECT_EQ(ReadFile(FileFor(a.material.url)), "second");
  // Both kept records with that address point at the one file.
  EXPECT_EQ(host_.CountLogs("updated t-"), 2u);
  EXPECT_EQ(LocalPaths(a).first, FileFor(a.material.url));
  EXPECT_EQ(LocalPaths(b).first, FileFor(a.material.url));
}

// A repeated push fetches the address again; when that fails, the earlier
// record still names a file that is there.
TEST_F(MaterialFileTest, AFailedDownloadAgainKeepsTheEarlierFileAndRecords) {
  Advert a("a");
  a.material.url = Source("m.png", "first");
  a.material.md5 = "";
  a.pendant.url = "";
  Receive(a);
  ASSERT_TRUE(WaitForCompleted(1));
  ASSERT_EQ(ReadFile(FileFor(a.material.url)), "first");

  server_.SetResponse("/m.png", LoopbackResponse::Status(404));
  Advert b("b");
  b.material = a.material;
  b.pendant.url = "";
  ClearRecords();
  Receive(b);
  ASSERT_TRUE(WaitForCompleted(1));
  EXPECT_EQ(ModelLines(1),
            (std::vector<std::string>{"download fail: " + a.material.url}));
  EXPECT_EQ(ReadFile(FileFor(a.material.url)), "first");
  EXPECT_EQ(LocalPaths(a).first, FileFor(a.material.url));
  EXPECT_EQ(LocalPaths(b).first, "");
}

TEST_F(MaterialFileTest, BadSourcesFailWithoutLeavingAFile) {
  server_.Serve("/empty.png", "");
  server_.Serve("/ok.png", "picture");
  server_.SetResponse("/hangup.png", LoopbackResponse::Hangup());
  server_.SetResponse("/short.png",
                      LoopbackResponse::Framed(
                          "cut", LoopbackResponse::Framing::kShortBody));
  server_.SetResponse("/endless.png",
                      LoopbackResponse::Framed(
                          std::string(64 * 1024, 'x'), LoopbackResponse::Framing::kEndless));
  // A local file that exists: a backend answer must not have it copied.
  const std::string local = temp_.path().toStdString() + "/local.png";
  WriteFile(local, "local bytes");
  const struct {
    const char* name;
    std::string url;
    std::string md5;
  } cases[] = {
      {"local file", "file://" + local, ""},
      {"local file by host name", "file://localhost" + local, ""},
      {"not found", server_.Url("/missing.png"), ""},
      {"empty body", server_.Url("/empty.png"), ""},
      {"wrong md5", server_.Url("/ok.png"), util::crypto::Md5("other")},
      {"connection dropped", server_.Url("/hangup.png"), ""},
      {"body cut short", server_.Url("/short.png"), ""},
      {"sent without end", server_.Url("/endless.png"), ""},
      {"unsupported scheme", "ftp://127.0.0.1/x.png", ""},
      {"remote host", "http://cdn.zorvan.test/x.png", ""},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Advert a("bad" + std::to_string(n++));
    a.material.url = c.url;
    a.material.md5 = c.md5;
    a.pendant.url = "";
    ClearRecords();
    Receive(a);
    ASSERT_TRUE(WaitForCompleted(1));
    EXPECT_EQ(completed_, (IdList{{a.task_id, a.material_id}}));
    EXPECT_EQ(ModelLines(1), (std::vector<std::string>{"download fail: " + c.url}));
    EXPECT_EQ(NoShows(), (IdList{{a.task_id, "3"}}));
    EXPECT_EQ(LocalPaths(a), Ids("", ""));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(FileFor(c.url))));
  }
  // Nothing but the local file anywhere: the directory holds no partial or
  // copied file.
  EXPECT_EQ(AllFiles(), (std::vector<std::string>{"local.png"}));
}

// A "qmv" material counts as downloaded whatever its download ends with,
// here one cut at the size limit: its record names the file of its address,
// the earlier one kept as it was, or one that never came.
TEST_F(MaterialFileTest, AQmvMaterialCutAtTheSizeLimitStillCountsAsDownloaded) {
  const auto qmv = [](const std::string& name, const std::string& url) {
    Advert advert(name);
    advert.material.url = url;
    advert.material.md5 = "";
    advert.material.format = "qmv";
    advert.pendant.url = "";
    return advert;
  };
  const Advert a = qmv("a", Source("m.qmv", "first"));
  Receive(a);
  ASSERT_TRUE(WaitForCompleted(1));
  ASSERT_EQ(ReadFile(FileFor(a.material.url)), "first");

  const LoopbackResponse endless = LoopbackResponse::Framed(
      std::string(64 * 1024, 'x'), LoopbackResponse::Framing::kEndless);
  server_.SetResponse("/m.qmv", endless);
  server_.SetResponse("/n.qmv", endless);
  const Advert again = qmv("again", a.material.url);
  const Advert fresh = qmv("fresh", server_.Url("/n.qmv"));
  ClearRecords();
  Receive(again);
  Receive(fresh);
  ASSERT_TRUE(WaitForCompleted(2));
  EXPECT_EQ(completed_, (IdList{{"t-again", "m-again"}, {"t-fresh", "m-fresh"}}));
  EXPECT_TRUE(ModelLines(1).empty());
  EXPECT_TRUE(NoShows().empty());
  EXPECT_EQ(LocalPaths(again).first, FileFor(a.material.url));
  EXPECT_EQ(ReadFile(FileFor(a.material.url)), "first");
  EXPECT_EQ(LocalPaths(fresh).first, FileFor(fresh.material.url));
  EXPECT_EQ(AllFiles(), (std::vector<std::string>{Relative(FileFor(a.material.url))}));
}

// A picture server that never answers: its download fails once the fetch
// timeout has passed, the advertisement fails as on any other failure, and
// the advertisement queued behind it downloads next.
TEST_F(MaterialFileTest, AServerThatNeverAnswersFailsItsAdvertisementAndTheNextOneFollows) {
  const host::testing::ScopedFetchTimeout timeout(200);
  server_.SetResponse("/never.png", LoopbackResponse::Held("never sent"));
  Advert a("a");
  a.material.url = server_.Url("/never.png");
  a.material.md5 = "";
  a.pendant.url = "";
  Advert b("b");
  b.material.url = Source("m.png", "material bytes");
  b.material.md5 = "";
  b.pendant.url = "";
  Receive(a);
  Receive(b);
  ASSERT_TRUE(WaitForCompleted(2));
  EXPECT_EQ(completed_, (IdList{{"t-a", "m-a"}, {"t-b", "m-b"}}));
  EXPECT_EQ(ModelLines(1), (std::vector<std::string>{"download fail: " + a.material.url}));
  EXPECT_EQ(NoShows(), (IdList{{"t-a", "3"}}));
  EXPECT_EQ(LocalPaths(a), Ids("", ""));
  EXPECT_EQ(ReadFile(LocalPaths(b).first), "material bytes");
  EXPECT_EQ(StartedUrls(), (std::vector<std::string>{a.material.url, b.material.url}));
}

TEST_F(MaterialFileTest, LoopbackDownloadSucceedsEndToEnd) {
  server_.Serve("/m.png", "material over http");
  server_.Serve("/p.gif", "pendant over http");
  Advert a("http");
  a.material.url = server_.Url("/m.png?v=1");
  a.material.md5 = util::crypto::Md5(std::string("material over http"));
  a.pendant.url = server_.Url("/p.gif");
  a.pendant.md5 = "";
  Receive(a);
  ASSERT_TRUE(WaitForCompleted(1));
  EXPECT_EQ(ReadFile(LocalPaths(a).first), "material over http");
  EXPECT_EQ(ReadFile(LocalPaths(a).second), "pendant over http");
  EXPECT_TRUE(NoShows().empty());
}

// The directory cannot be made: the service fails the download, and the
// advertisement fails as any other.
TEST_F(MaterialFileTest, DirectoryThatCannotBeCreatedFailsTheDownload) {
  const std::string blocker = temp_.path().toStdString() + "/blocker";
  WriteFile(blocker, "a file, not a directory");
  const std::string dir = blocker + "/ads";
  host::common_utils::SetAdvertisementPath(dir);
  Advert a("a");
  a.material.url = Source("m.png", "bytes");
  a.material.md5 = "";
  a.pendant.url = "";
  Receive(a);
  ASSERT_TRUE(WaitForCompleted(1));
  EXPECT_EQ(ModelLines(1), (std::vector<std::string>{"download fail: " + a.material.url}));
  EXPECT_EQ(NoShows(), (IdList{{"t-a", "3"}}));
  EXPECT_EQ(ReadFile(blocker), "a file, not a directory");
  EXPECT_EQ(AllFiles(), (std::vector<std::string>{"blocker"}));
}

}  // namespace
}  // namespace advertisements
