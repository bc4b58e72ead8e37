// The waiting-room advertisement cache of the in-meeting model: the query by
// business id answered by the fixture backend, the cached map and its event,
// the dynamic resource package that adds local material paths, the media
// page address taken from a configuration value, and the calls the waiting
// room's view model makes.
#include "advertisements/inmeeting_model/inmeeting_advertisements_model.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "advertisements/waiting_room/util.h"
#include "base/json/json_value.h"
#include "base/variant/variant.h"
#include "host/common/business_report_control.h"
#include "host/common/common_utils_control.h"
#include "host/common/dynamic_res_control.h"
#include "host/testing/fake_host.h"
#include "host/testing/fixture_backend.h"
#include "host/testing/scoped_application.h"
#include "host/testing/material_fixture.h"
#include "tests/module/waiting_room_test_support.h"
#include "zorvansdk/configure_value_delegate.h"
#include "zorvansdk/dynamic_res_delegate.h"

namespace advertisements {
namespace {

using base::json::JsonValue;
using base::variant::Variant;
using host::business_report::RecordedReport;
using host::business_report::ReportKind;
using host::testing::BackendReply;
using host::testing::FakeHost;
using host::testing::FixtureBackend;
using host::testing::kMaterialDataPath;

// Keys under which a package's configuration file names its material files. The cache holds full
// paths under the same keys only after a package update has been taken.
constexpr char kPicture[] = "res_waiting_room_picture_material";
constexpr char kVideo[] = "res_waiting_room_video_material";

using host::testing::ScopedApplication;

// Sets the material id key only when the id is non-empty. Items() therefore names no resource
// package, while Items("pkg-1") makes the model ask the dynamic resource service for "pkg-1" and
// register for its updates.
JsonValue Items(const std::string& material_id = std::string()) {
  JsonValue items = JsonValue::Object();
  items.Set("is_need_ad_logo", "1");
  items.Set("waiting_room_ad_type", "1");
  items.Set("waiting_room_video_material", "https://cdn.zorvan.test/v.mp4");
  items.Set("waiting_room_link", "More");
  if (!material_id.empty()) items.Set("waiting_room_material_id", material_id);
  return items;
}

// Builds the reply data with bm_id fixed at 40, the only business id the tests see accepted.
// banner_id and banner_name come back in the cache as task_id and task_name; for example,
// Answer(Items(), 8, "summer") leaves task_id 8 cached.
JsonValue Answer(const JsonValue& items, int64_t banner_id = 7,
                 const std::string& banner_name = "spring") {
  JsonValue config = JsonValue::Object();
  config.Set("items", items);
  JsonValue data = JsonValue::Object();
  data.Set("bm_id", 40);
  data.Set("banner_id", banner_id);
  data.Set("banner_name", banner_name);
  data.Set("waiting_room_config", config);
  return data;
}

// Creates the parent directories first, so nested names such as media/v.mp4 can be written.
// Truncate lets a loop rewrite the same configuration file without leftovers from a longer earlier
// row. A failed ASSERT here returns only from this helper, not from the test.
void WriteFile(const QString& path, const std::string& content) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(content.data(), static_cast<qint64>(content.size()));
}

// The model is declared after the application, host, backend and temporary directory. It is
// therefore destroyed before them, while everything it used still exists.
class WaitRoomAdCacheTest : public ::testing::Test {
 protected:
  // Each completion event is recorded as a copy of its payload. A null payload pointer is recorded
  // as the text "none", so tests can tell "no payload" apart from a null Variant payload.
  void SetUp() override {
    ASSERT_TRUE(temp_.isValid());
    model_ = std::make_unique<InmeetingAdvertisementsModel>();
    model_->Init();
    model_->Subscribe(kQueryWaitRoomAdInfoComplete, 1,
                      [this](const Variant* p) {
                        // A null Variant in fired_ therefore means the event carried a pointer to
                        // an empty value, not that it carried nothing.
                        fired_.push_back(p ? *p : Variant("none"));
                      });
  }

  // model_ may already have been reset by a test, hence the check before UnInit.
  void TearDown() override {
    if (model_) model_->UnInit();
  }

  // The model builds its query parameters from the current meeting item's meeting_id and
  // creator_uid. Without this item, both the query and the report calls are refused.
  void EnterMeeting(uint64_t meeting_id = 9876543210123ull,
                    const std::string& creator = "creator-1") {
    Variant item = Variant::EmptyMap();
    item.Set("meeting_id", meeting_id);
    item.Set("creator_uid", creator);
    host::common_utils::SetCurrentMeetingItem(item);
  }

  // Returns false when no meeting item is set or when a map is already cached, and in both cases
  // nothing is sent.
  bool Query() {
    return model_->Call(kInvokeCallFunQueryWaitRoomAdInfo, nullptr, nullptr);
  }

  // The whole road: meeting, query, backend answer, reply handled.
  void QueryAndAnswer(const JsonValue& data) {
    // The reply is queued before the query is made, so the fixture backend holds an answer for the
    // material path when Pump delivers.
    EnterMeeting();
    backend_.QueueReply(kMaterialDataPath, BackendReply::Success(data));
    ASSERT_TRUE(Query());
    FixtureBackend::Pump();
  }

  // The service's reply, handed to the model as the service does.
  void Reply(const std::string& data, bool is_succeed = true) {
    // Skips the backend and hands raw text to the model, so malformed or truncated JSON can be fed
    // in directly.
    model_->OnResponseQueryAdByBizIdComplete(is_succeed, "ok", data);
  }

  Variant Cache() {
    // The holder is seeded with a string, so a get that leaves the holder untouched would show.
    // The tests expect null after a clear, which means the get writes null when nothing is cached.
    Variant cache("untouched");
    EXPECT_TRUE(model_->Call(kInvokeCallFunGetWaitRoomAdInfo, nullptr, &cache));
    return cache;
  }

  // Returns true whether or not a map was cached; only the log line differs.
  bool Clear() {
    return model_->Call(kInvokeCallFunClearCacheWaitRoomAdInfo, nullptr,
                        nullptr);
  }

  std::vector<RecordedReport> Arrivals() const {
    // Only data-arrived reports are returned, one per accepted answer that holds an items map.
    return host::business_report::RecordedReportsOf(ReportKind::kDataArrived);
  }

  std::string Dir() const { return temp_.path().toStdString(); }

  ScopedApplication app_;
  FakeHost host_;
  testing::MediaUrlKept media_url_;
  FixtureBackend backend_;
  QTemporaryDir temp_;
  std::unique_ptr<InmeetingAdvertisementsModel> model_;
  std::vector<Variant> fired_;
};

// Query and reply ------------------------------------------------------------

TEST_F(WaitRoomAdCacheTest, QueryByBusinessIdCachesTheAnswerAndTellsOnce) {
  // The largest uint64 meeting id checks that the id reaches the query parameters as its full
  // decimal text, with nothing truncated or sign-flipped.
  EnterMeeting(18446744073709551615ull, "creator-1");
  backend_.QueueReply(kMaterialDataPath, BackendReply::Success(Answer(Items())));
  EXPECT_TRUE(Query());
  // The query returns at once and the event fires only when Pump hands over the reply, so the
  // cache is filled asynchronously.
  EXPECT_TRUE(fired_.empty());
  FixtureBackend::Pump();

  ASSERT_EQ(backend_.RequestsTo(kMaterialDataPath).size(), 1u);
  const JsonValue body = backend_.LastRequest()->BodyJson();
  // The request body carries the business id 40, plus the parameters as a JSON object whose
  // meeting_id is a string.
  EXPECT_EQ(body["bm_id"].AsInteger(), 40);
  EXPECT_EQ(body["parameters"].ToString(),
            R"({"creator_uid":"creator-1","meeting_id":"18446744073709551615"})");

  // The expected cache is the items map plus three fields from the reply: id from bm_id as int64,
  // task_id from banner_id as int32, and task_name from banner_name.
  Variant expected = Variant::FromJson(Items());
  expected.Set("id", static_cast<int64_t>(40));
  expected.Set("task_id", static_cast<int32_t>(7));
  expected.Set("task_name", "spring");
  const Variant cache = Cache();
  EXPECT_EQ(cache, expected);
  // Equality of the whole map is followed by explicit type checks of the two numeric fields.
  EXPECT_EQ(cache.Get("id")->GetType(), Variant::kTypeInt64);
  EXPECT_EQ(cache.Get("task_id")->GetType(), Variant::kTypeInt32);
  EXPECT_EQ(fired_, std::vector<Variant>{expected});
  // The completion line runs is_succeed and msg together without a separator, and the test matches
  // it exactly.
  EXPECT_TRUE(host_.HasLog(6, "query ad by biz id complete is_succeed:1msg:ok"));
  EXPECT_TRUE(host_.HasLog(6, "cache_config_:" + expected.ToString()));
  EXPECT_TRUE(host_.HasLog(6, "get_wait_room_ad_info:" + expected.ToString()));

  const std::vector<RecordedReport> arrivals = Arrivals();
  // One arrival report per accepted answer. Its id and name are the banner's, as text, and its
  // business id is the bm_id.
  ASSERT_EQ(arrivals.size(), 1u);
  EXPECT_EQ(arrivals[0].type, "wait_room_ad");
  EXPECT_EQ(arrivals[0].params.id, "7");
  EXPECT_EQ(arrivals[0].params.name, "spring");
  EXPECT_EQ(arrivals[0].params.business_id, "40");
}

TEST_F(WaitRoomAdCacheTest, FilledCacheHoldsQueriesBackUntilCleared) {
  QueryAndAnswer(Answer(Items()));
  host_.ClearLogs();
  // With a map cached, a second query is refused and the request count stays at one.
  EXPECT_FALSE(Query());
  EXPECT_TRUE(
      host_.HasLog(6, "cache is exist, there is no need to repeat requests"));
  EXPECT_EQ(backend_.RequestsTo(kMaterialDataPath).size(), 1u);

  host_.ClearLogs();
  EXPECT_TRUE(Clear());
  EXPECT_TRUE(host_.HasLog(6, "clear cache_config_ for ad"));
  EXPECT_FALSE(host_.HasLog("cache_config_ is not map"));
  EXPECT_TRUE(Cache().IsNull());
  // A second clear on the null cache still returns true, but it logs that the cache is not a map.
  EXPECT_TRUE(Clear());
  EXPECT_TRUE(host_.HasLog(6, "cache_config_ is not map"));

  // After the clear a new query goes out, and its answer (banner 8) replaces the cache and fires a
  // second event.
  backend_.QueueReply(kMaterialDataPath,
                      BackendReply::Success(Answer(Items(), 8, "summer")));
  EXPECT_TRUE(Query());
  FixtureBackend::Pump();
  EXPECT_EQ(backend_.RequestsTo(kMaterialDataPath).size(), 2u);
  EXPECT_EQ(Cache().GetInt32("task_id"), 8);
  EXPECT_EQ(fired_.size(), 2u);
}

TEST_F(WaitRoomAdCacheTest, NoQueryOutsideAMeeting) {
  // Removes any meeting item, so the query fails before it reaches the backend.
  host::common_utils::ClearCurrentMeetingItem();
  EXPECT_FALSE(Query());
  EXPECT_TRUE(host_.HasLog(6, "meeting_item is empty"));
  FixtureBackend::Pump();
  EXPECT_TRUE(backend_.Requests().empty());
}

// A second query while the first is still out is not held back; both
// replies are taken, the later one replacing the earlier.
TEST_F(WaitRoomAdCacheTest, QueriesInFlightTogetherAreBothAnswered) {
  EnterMeeting();
  backend_.QueueReply(kMaterialDataPath,
                      BackendReply::Success(Answer(Items(), 1)));
  backend_.QueueReply(kMaterialDataPath,
                      BackendReply::Success(Answer(Items(), 2)));
  EXPECT_TRUE(Query());
  EXPECT_TRUE(Query());
  // Pump delivers both queued replies in order. The reply for banner 2 is handled last, so it is
  // the one left cached, and the event fires once for each reply.
  FixtureBackend::Pump();
  EXPECT_EQ(fired_.size(), 2u);
  EXPECT_EQ(Cache().GetInt32("task_id"), 2);
}

TEST_F(WaitRoomAdCacheTest, BusinessFailureOfTheQueryLeavesTheCacheEmpty) {
  EnterMeeting();
  // A business error reaches the model as a failure with the backend's message, which the
  // completion line shows as is_succeed:0.
  backend_.QueueReply(kMaterialDataPath,
                      BackendReply::BusinessError(500, "busy"));
  EXPECT_TRUE(Query());
  FixtureBackend::Pump();
  EXPECT_TRUE(host_.HasLog(6, "query ad by biz id complete is_succeed:0msg:busy"));
  EXPECT_TRUE(Cache().IsNull());
  EXPECT_TRUE(fired_.empty());
  EXPECT_TRUE(Arrivals().empty());
}

TEST_F(WaitRoomAdCacheTest, RefusedAnswersLeaveTheCacheAsItWas) {
  // Each row is a raw reply. invalid_line marks the rows expected to log "bm_id is invalid" at
  // level 3: text that parses but has a missing, non-integer or out-of-range bm_id. A failed flag
  // or unparsable text is refused without that line. Integer ids other than 40 are refused without
  // it too. 18446744073709551656 is 2^64 + 40 and 9223372036854775848 is 2^63 + 40, so an id
  // reduced modulo either power would wrongly match 40.
  const struct {
    const char* name;
    bool is_succeed;
    std::string data;
    bool invalid_line;
  } kCases[] = {
      {"failed", false, Answer(Items()).ToString(), false},
      {"not json", true, "bm_id=40", false},
      {"empty", true, "", false},
      {"truncated", true, R"({"bm_id":40,"waiting_room_config":{)", false},
      {"no bm_id", true, R"({"banner_id":7})", true},
      {"array", true, R"([{"bm_id":40}])", true},
      {"number", true, "40", true},
      {"bm_id text", true, R"({"bm_id":"40"})", true},
      {"bm_id double", true, R"({"bm_id":40.0})", true},
      {"bm_id null", true, R"({"bm_id":null})", true},
      {"bm_id beyond 64 bits", true, R"({"bm_id":18446744073709551656})", true},
      {"other bm_id", true, R"({"bm_id":41})", false},
      {"negative bm_id", true, R"({"bm_id":-40})", false},
      {"bm_id saturating", true, R"({"bm_id":9223372036854775848})", false},
  };
  // The cache starts null and must still be null after every row, and no row may reach the line
  // that logs the cached map.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    host_.ClearLogs();
    Reply(c.data, c.is_succeed);
    EXPECT_TRUE(Cache().IsNull());
    EXPECT_EQ(host_.HasLog(3, "bm_id is invalid"), c.invalid_line);
    EXPECT_FALSE(host_.HasLog("cache_config_:"));
  }
  // Across all rows, no event fires, no arrival report is made and no package update is asked for.
  EXPECT_TRUE(fired_.empty());
  EXPECT_TRUE(Arrivals().empty());
  EXPECT_TRUE(host::dynres::UpdateRequests().empty());
}

TEST_F(WaitRoomAdCacheTest, BannerFieldsOfTheWrongKindFallBackAlone) {
  // banner_id and banner_name fall back independently. A non-integer id becomes 0 and a non-string
  // name becomes "". Integer ids outside int32 are clamped: 3000000000 becomes 2147483647,
  // -3000000000 becomes -2147483648, and the uint64 maximum becomes 2147483647.
  const struct {
    const char* banner;  // JSON text of both fields, or ""
    int32_t task_id;
    const char* task_name;
  } kCases[] = {
      {R"("banner_id":12,"banner_name":"n")", 12, "n"},
      {R"("banner_name":"n")", 0, "n"},
      {R"("banner_id":12)", 12, ""},
      {R"("banner_id":"12","banner_name":12)", 0, ""},
      {R"("banner_id":12.5,"banner_name":null)", 0, ""},
      {R"("banner_id":-5)", -5, ""},
      {R"("banner_id":3000000000)", 2147483647, ""},
      {R"("banner_id":-3000000000)", -2147483647 - 1, ""},
      {R"("banner_id":18446744073709551615)", 2147483647, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.banner);
    // Reports are cleared each row, so exactly one arrival report is expected per row.
    host::business_report::ClearRecordedReports();
    // An empty items object still counts as an items map, so every row ends with a map cached.
    Reply(std::string(R"({"bm_id":40,)") + c.banner +
          R"(,"waiting_room_config":{"items":{}}})");
    const Variant cache = Cache();
    ASSERT_TRUE(cache.IsMap());
    EXPECT_EQ(cache.Get("task_id")->GetType(), Variant::kTypeInt32);
    EXPECT_EQ(cache.GetInt32("task_id"), c.task_id);
    EXPECT_EQ(cache.GetString("task_name"), c.task_name);
    ASSERT_EQ(Arrivals().size(), 1u);
    EXPECT_EQ(Arrivals()[0].params.id, std::to_string(c.task_id));
    EXPECT_EQ(Arrivals()[0].params.name, c.task_name);
  }
}

TEST_F(WaitRoomAdCacheTest, ReplyFieldsWinOverItemsOfTheSameName) {
  // The items carry their own id, task_id and task_name. The values from the reply overwrite all
  // three, while the other item keys, such as waiting_room_link, stay.
  JsonValue items = Items();
  items.Set("id", "x");
  items.Set("task_id", 99);
  items.Set("task_name", "old");
  Reply(Answer(items, 7, "spring").ToString());
  const Variant cache = Cache();
  EXPECT_EQ(*cache.Get("id"), Variant(static_cast<int64_t>(40)));
  EXPECT_EQ(*cache.Get("task_id"), Variant(static_cast<int32_t>(7)));
  EXPECT_EQ(cache.GetString("task_name"), "spring");
  EXPECT_EQ(cache.GetString("waiting_room_link"), "More");
}

// An answer without its settings holds no advertisement: it empties the
// cache, an earlier advertisement's too, and tells the readers so.
TEST_F(WaitRoomAdCacheTest, AnswerWithoutAnItemsMapCachesNothing) {
  // Each value is a waiting_room_config that holds no items object: an empty object, a null, an
  // array or a string as items, or a config that is itself a string.
  for (const char* config :
       {R"({})", R"({"items":null})", R"({"items":[1,2]})", R"({"items":"x"})",
        R"("not an object")"}) {
    SCOPED_TRACE(config);
    // A good answer is cached first, so the row shows that the bad answer empties a map that was
    // there.
    Reply(Answer(Items()).ToString());
    ASSERT_TRUE(Cache().IsMap());
    fired_.clear();
    host::business_report::ClearRecordedReports();
    host_.ClearLogs();

    Reply(std::string(R"({"bm_id":40,"banner_id":3,"waiting_room_config":)") +
          config + "}");
    EXPECT_TRUE(Cache().IsNull());
    // The event carries a pointer to a null Variant rather than no payload; the "none" marker
    // would show the latter.
    EXPECT_EQ(fired_, std::vector<Variant>{Variant()});
    EXPECT_TRUE(Arrivals().empty());
    EXPECT_FALSE(host_.HasLog("cache_config_:"));
  }
  EXPECT_TRUE(host::dynres::UpdateRequests().empty());
}

// Resource packages ----------------------------------------------------------

TEST_F(WaitRoomAdCacheTest, PackageOfTheAnswerAddsItsMaterialPaths) {
  // The package's configuration names its material files relative to the package directory.
  // PreparePackage ties "pkg-1" to this directory in the fake dynamic resource service.
  const QString dir = temp_.path() + "/pkg";
  WriteFile(dir + "/waiting_room_config.json",
            R"({"res_waiting_room_picture_material":"pic.png",)"
            R"("res_waiting_room_video_material":"media/v.mp4"})");
  WriteFile(dir + "/pic.png", "png");
  WriteFile(dir + "/media/v.mp4", "mp4");
  ASSERT_TRUE(host::dynres::PreparePackage("pkg-1", dir.toStdString()));

  // The answer names "pkg-1", so the model asks once for its update, registers itself for it, and
  // logs the material id.
  QueryAndAnswer(Answer(Items("pkg-1")));
  EXPECT_EQ(host::dynres::UpdateRequests(), std::vector<std::string>{"pkg-1"});
  EXPECT_TRUE(host::dynres::IsRegistered("pkg-1", model_.get()));
  EXPECT_TRUE(host_.HasLog(6, "waiting_room_material_id:pkg-1"));
  // Told before the package is in.
  ASSERT_EQ(fired_.size(), 1u);
  EXPECT_FALSE(fired_[0].Has(kPicture));

  // This second Pump delivers the package update. The model logs the directory, reads
  // waiting_room_config.json there, and caches each named file as the directory plus "/" plus the
  // name.
  FixtureBackend::Pump();
  const std::string root = dir.toStdString();
  EXPECT_TRUE(host_.HasLog(6, "dynamic resource path -> " + root));
  EXPECT_TRUE(host_.HasLog(6, "wait room load config dir path:" + root +
                                  "/waiting_room_config.json"));
  EXPECT_TRUE(host_.HasLog(6, "res file : " + root + "/waiting_room_config.json"));
  const Variant cache = Cache();
  EXPECT_EQ(cache.GetString(kPicture), root + "/pic.png");
  EXPECT_EQ(cache.GetString(kVideo), root + "/media/v.mp4");
  // Taking in the package paths does not fire the completion event again.
  EXPECT_EQ(fired_.size(), 1u);

  // A later answer replaces the whole map, paths included, and asks for
  // the package again.
  Reply(Answer(Items("pkg-1"), 8).ToString());
  EXPECT_FALSE(Cache().Has(kPicture));
  EXPECT_EQ(Cache().GetInt32("task_id"), 8);
  EXPECT_EQ(host::dynres::UpdateRequests().size(), 2u);
  // Registering again for the same package after the new answer leaves one delegate, not two.
  EXPECT_EQ(host::dynres::DelegateCount("pkg-1"), 1u);
  FixtureBackend::Pump();
  EXPECT_EQ(Cache().GetString(kPicture), root + "/pic.png");
}

TEST_F(WaitRoomAdCacheTest, AnswerWithoutPackageOrServiceAsksForNone) {
  QueryAndAnswer(Answer(Items()));
  EXPECT_TRUE(Cache().IsMap());
  EXPECT_EQ(Arrivals().size(), 1u);
  EXPECT_TRUE(host::dynres::UpdateRequests().empty());
  EXPECT_FALSE(host_.HasLog("waiting_room_material_id:"));

  Clear();
  // With the service unavailable, the answer is still cached and told. No delegate is registered,
  // no update is asked for and no material id line is written.
  host::dynres::SetServiceAvailable(false);
  QueryAndAnswer(Answer(Items("pkg-1")));
  EXPECT_TRUE(Cache().IsMap());
  EXPECT_EQ(fired_.size(), 2u);
  EXPECT_EQ(host::dynres::DelegateCount("pkg-1"), 0u);
  EXPECT_TRUE(host::dynres::UpdateRequests().empty());
  EXPECT_FALSE(host_.HasLog("waiting_room_material_id:"));
}

TEST_F(WaitRoomAdCacheTest, FailedPackageUpdatesChangeNothing) {
  const std::string dir = Dir();
  WriteFile(temp_.path() + "/waiting_room_config.json",
            R"({"res_waiting_room_picture_material":"pic.png"})");
  WriteFile(temp_.path() + "/pic.png", "png");
  // kDynResUnknownPackage is passed as the package's state. The later checks show that no update
  // from the service is taken in this test.
  host::dynres::SetPackage("pkg-1", dir, host::dynres::kDynResUnknownPackage);
  QueryAndAnswer(Answer(Items("pkg-1")));
  FixtureBackend::Pump();

  const struct {
    int32_t code;
    const char* path;
  } kCases[] = {{1, dir.c_str()}, {-1, dir.c_str()}, {0, nullptr}, {0, ""}};
  for (const auto& c : kCases) {
    model_->OnDynamicResUpdateComplete(c.code, c.path, "pkg-1", "1");
  }
  EXPECT_FALSE(host_.HasLog("dynamic resource path"));
  EXPECT_FALSE(Cache().Has(kPicture));

  // Paths that come while nothing is cached are dropped for good.
  Clear();
  // With nothing cached, a valid update is logged but the configuration is never opened. The later
  // answer without a package shows that the path was not kept for later.
  model_->OnDynamicResUpdateComplete(0, dir.c_str(), "pkg-1", "1");
  EXPECT_TRUE(host_.HasLog(6, "dynamic resource path -> " + dir));
  EXPECT_FALSE(host_.HasLog("wait room load config dir path:"));
  Reply(Answer(Items()).ToString());
  EXPECT_FALSE(Cache().Has(kPicture));
}

// What a package's configuration file may name. The picture row is the one
// varied; the video, a plain file, must be taken in every row.
TEST_F(WaitRoomAdCacheTest, PackageNamesOnlyReachFilesInsideThePackage) {
  const std::string outside =
      (temp_.path() + "/outside.png").toStdString();
  const struct {
    const char* name;
    std::string picture;  // JSON value text
    // taken is appended to the package directory, so names are stored as given and not normalized:
    // "./pic.png" is kept as dir + "/./pic.png". Any ".." step is refused, even one that ends back
    // inside the package. Links are accepted only when they resolve to an existing file inside the
    // package.
    const char* taken;    // path under the package, or null when refused
  } kCases[] = {
      {"plain", R"("pic.png")", "/pic.png"},
      {"nested", R"("sub/pic.png")", "/sub/pic.png"},
      {"dot step", R"("./pic.png")", "/./pic.png"},
      {"double slash", R"("sub//pic.png")", "/sub//pic.png"},
      {"missing file", R"("gone.png")", nullptr},
      {"empty", R"("")", nullptr},
      {"number", "5", nullptr},
      {"null", "null", nullptr},
      {"the package itself", R"(".")", nullptr},
      {"a directory", R"("sub")", nullptr},
      {"climbs out", R"("../outside.png")", nullptr},
      {"climbs out and back", R"("../pkg/pic.png")", nullptr},
      {"climbs out deeper", R"("sub/../../outside.png")", nullptr},
      {"climbs and stays", R"("sub/../pic.png")", nullptr},
      {"absolute", "\"" + outside + "\"", nullptr},
      {"zero byte", R"("pic.png\u0000.txt")", nullptr},
      // Symbolic links are followed before the test.
      {"link to a file inside", R"("alias.png")", "/alias.png"},
      {"link to a file outside", R"("escape.png")", nullptr},
      {"through a linked directory outside", R"("elsewhere/outside.png")", nullptr},
      {"link to a file in a directory beside", R"("beside.png")", nullptr},
      {"dangling link", R"("dangling.png")", nullptr},
  };
  const QString package = temp_.path() + "/pkg";
  const std::string dir = package.toStdString();
  WriteFile(package + "/pic.png", "png");
  WriteFile(package + "/sub/pic.png", "png");
  WriteFile(package + "/v.mp4", "mp4");
  WriteFile(temp_.path() + "/outside.png", "png");
  WriteFile(temp_.path() + "/pkg-other/pic.png", "png");
  // Link targets are relative to the link's own directory. "elsewhere" points at the temporary
  // root, so elsewhere/outside.png resolves outside the package.
  ASSERT_TRUE(QFile::link("sub/pic.png", package + "/alias.png"));
  ASSERT_TRUE(QFile::link("../outside.png", package + "/escape.png"));
  ASSERT_TRUE(QFile::link(temp_.path(), package + "/elsewhere"));
  ASSERT_TRUE(QFile::link("../pkg-other/pic.png", package + "/beside.png"));
  ASSERT_TRUE(QFile::link("gone.png", package + "/dangling.png"));
  // Each row rewrites the configuration and answers again, which resets the cached map and the
  // registration. It then hands the update straight to the model.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    WriteFile(package + "/waiting_room_config.json",
              R"({"res_waiting_room_picture_material":)" + c.picture +
                  R"(,"res_waiting_room_video_material":"v.mp4"})");
    Reply(Answer(Items("pkg-1")).ToString());
    host_.ClearLogs();
    model_->OnDynamicResUpdateComplete(0, dir.c_str(), "pkg-1", "1");
    const Variant cache = Cache();
    // A refused picture logs "pic_path is not exist" at level 6 and leaves the key out of the
    // cache. The video row is the same in every case and must always be taken.
    if (c.taken) {
      EXPECT_EQ(cache.GetString(kPicture), dir + c.taken);
      EXPECT_FALSE(host_.HasLog("pic_path is not exist"));
    } else {
      EXPECT_FALSE(cache.Has(kPicture));
      EXPECT_TRUE(host_.HasLog(6, "pic_path is not exist"));
    }
    EXPECT_EQ(cache.GetString(kVideo), dir + "/v.mp4");
    EXPECT_FALSE(host_.HasLog("video_path is not exist"));
  }
}

// The host may keep its packages under a linked directory: the names are
// tested against where the package really is.
TEST_F(WaitRoomAdCacheTest, PackageUnderALinkedDirectoryKeepsItsNames) {
  // The package really lives under store/ but is handed over through the link current/.
  const QString package = temp_.path() + "/store/pkg";
  WriteFile(package + "/pic.png", "png");
  WriteFile(package + "/waiting_room_config.json",
            R"({"res_waiting_room_picture_material":"pic.png"})");
  ASSERT_TRUE(QFile::link(temp_.path() + "/store", temp_.path() + "/current"));
  const std::string dir = (temp_.path() + "/current/pkg").toStdString();
  Reply(Answer(Items("pkg-1")).ToString());
  model_->OnDynamicResUpdateComplete(0, dir.c_str(), "pkg-1", "1");
  // The stored path keeps the linked prefix that was handed over, even though the check is made
  // against where the package really is.
  EXPECT_EQ(Cache().GetString(kPicture), dir + "/pic.png");
  EXPECT_FALSE(host_.HasLog("pic_path is not exist"));
}

TEST_F(WaitRoomAdCacheTest, UnusableConfigurationFilesAddNothing) {
  // Good JSON naming a good file, but too large to be a configuration.
  const std::string large = R"({"res_waiting_room_picture_material":"pic.png","pad":")" +
                            std::string(2 * 1024 * 1024, ' ') + R"("})";
  // A missing file logs "file_path is not exist", and unparsable text logs the parse failure. An
  // array, a bare string or an object without either key parses, but adds nothing and logs no
  // material line. In every row the cache equals its state before the update.
  const struct {
    const char* name;
    const char* config;  // null: no file
    const char* line;    // the last line written, or null
  } kCases[] = {
      {"no file", nullptr, "file_path is not exist"},
      {"not json", "{res_waiting_room_picture_material: pic.png}",
       "parse config failed:"},
      {"empty", "", "parse config failed:"},
      {"cut short", R"({"res_waiting_room_picture_material":"pic.png")",
       "parse config failed:"},
      {"array", R"(["pic.png"])", nullptr},
      {"text", R"("pic.png")", nullptr},
      {"neither key", R"({"picture":"pic.png"})", nullptr},
      {"2 MB", large.c_str(), "parse config failed:"},
  };
  const QString package = temp_.path() + "/pkg";
  const std::string dir = package.toStdString();
  WriteFile(package + "/pic.png", "png");
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Removing the file first leaves the "no file" row with no configuration, whatever an earlier
    // row wrote.
    QFile::remove(package + "/waiting_room_config.json");
    if (c.config) WriteFile(package + "/waiting_room_config.json", c.config);
    Reply(Answer(Items("pkg-1")).ToString());
    const Variant before = Cache();
    host_.ClearLogs();
    model_->OnDynamicResUpdateComplete(0, dir.c_str(), "pkg-1", "1");
    EXPECT_EQ(Cache(), before);
    if (c.line) {
      EXPECT_TRUE(host_.HasLog(6, c.line));
    }
    EXPECT_FALSE(host_.HasLog("pic_path is not exist"));
    EXPECT_FALSE(host_.HasLog("video_path is not exist"));
  }
}

TEST_F(WaitRoomAdCacheTest, ConfigurationIsReadUpToOneMegabyte) {
  // The file is sized exactly: head, then padding, then tail add up to c.size bytes. A file of
  // 1048576 bytes is read, while one more byte is refused with the parse failure line.
  const std::string head = R"({"res_waiting_room_picture_material":"pic.png","pad":")";
  const std::string tail = R"("})";
  const struct {
    size_t size;
    bool read;
  } kCases[] = {{1048576, true}, {1048577, false}};
  const QString package = temp_.path() + "/pkg";
  const std::string dir = package.toStdString();
  WriteFile(package + "/pic.png", "png");
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.size);
    WriteFile(package + "/waiting_room_config.json",
              head + std::string(c.size - head.size() - tail.size(), ' ') + tail);
    Reply(Answer(Items("pkg-1")).ToString());
    host_.ClearLogs();
    model_->OnDynamicResUpdateComplete(0, dir.c_str(), "pkg-1", "1");
    EXPECT_EQ(Cache().Has(kPicture), c.read);
    EXPECT_EQ(host_.HasLog(6, "parse config failed:"), !c.read);
  }
}

TEST_F(WaitRoomAdCacheTest, ConfigurationDirectoryInsteadOfFileIsNotRead) {
  const QString package = temp_.path() + "/pkg";
  // A directory with the configuration file's name is treated as a missing file, so its contents
  // are never read.
  QDir().mkpath(package + "/waiting_room_config.json");
  Reply(Answer(Items("p")).ToString());
  model_->OnDynamicResUpdateComplete(0, package.toStdString().c_str(), "p", "1");
  EXPECT_TRUE(host_.HasLog(6, "file_path is not exist"));
  EXPECT_FALSE(host_.HasLog("res file : "));
}

// Only the resource package names local files: an answer that names them
// itself plants nothing.
TEST_F(WaitRoomAdCacheTest, AnswerItemsCannotNameLocalFiles) {
  // The answer's items name the picture and video keys themselves. The model drops both from the
  // cache and from the event payload.
  JsonValue items = Items();
  items.Set(kPicture, "/etc/hostname");
  items.Set(kVideo, "/etc/passwd");
  QueryAndAnswer(Answer(items));
  const Variant cache = Cache();
  ASSERT_TRUE(cache.IsMap());
  EXPECT_FALSE(cache.Has(kPicture));
  EXPECT_FALSE(cache.Has(kVideo));
  ASSERT_EQ(fired_.size(), 1u);
  EXPECT_FALSE(fired_[0].Has(kPicture));
  EXPECT_FALSE(fired_[0].Has(kVideo));
  // The rest of the items is kept.
  EXPECT_EQ(cache.GetString("waiting_room_link"), "More");
}

// Answer A, clear, answer B, then an update of A's package: B's cache keeps
// B's files.
TEST_F(WaitRoomAdCacheTest, AnUpdateOfAnEarlierPackageLeavesTheCurrentOneAlone) {
  // Two packages, each with its own picture, so the cached path shows which package was taken.
  const QString a = temp_.path() + "/a";
  const QString b = temp_.path() + "/b";
  for (const QString& dir : {a, b}) {
    WriteFile(dir + "/waiting_room_config.json",
              R"({"res_waiting_room_picture_material":"pic.png"})");
    WriteFile(dir + "/pic.png", "png");
  }
  ASSERT_TRUE(host::dynres::PreparePackage("pkg-a", a.toStdString()));
  ASSERT_TRUE(host::dynres::PreparePackage("pkg-b", b.toStdString()));
  QueryAndAnswer(Answer(Items("pkg-a")));
  EXPECT_EQ(Cache().GetString(kPicture), a.toStdString() + "/pic.png");

  EXPECT_TRUE(Clear());
  // The clear let go of A's package.
  EXPECT_FALSE(host::dynres::IsRegistered("pkg-a", model_.get()));
  QueryAndAnswer(Answer(Items("pkg-b"), 8));
  EXPECT_EQ(Cache().GetString(kPicture), b.toStdString() + "/pic.png");

  // Through the service: A's update reaches nobody.
  EXPECT_EQ(host::dynres::DelegateCount("pkg-a"), 0u);
  // Straight to the model: an update of another package changes nothing.
  model_->OnDynamicResUpdateComplete(0, a.toStdString().c_str(), "pkg-a", "2");
  EXPECT_EQ(Cache().GetString(kPicture), b.toStdString() + "/pic.png");

  // A new answer replaces B's registration as well.
  Reply(Answer(Items("pkg-a"), 9).ToString());
  EXPECT_FALSE(host::dynres::IsRegistered("pkg-b", model_.get()));
  EXPECT_TRUE(host::dynres::IsRegistered("pkg-a", model_.get()));
  // After the switch back to pkg-a, an update for pkg-b adds no picture to the new map.
  model_->OnDynamicResUpdateComplete(0, b.toStdString().c_str(), "pkg-b", "2");
  EXPECT_FALSE(Cache().Has(kPicture));
}

TEST_F(WaitRoomAdCacheTest, PackageAnsweredAfterTheModelIsGoneReachesNothing) {
  const QString dir = temp_.path() + "/pkg";
  WriteFile(dir + "/waiting_room_config.json",
            R"({"res_waiting_room_picture_material":"pic.png"})");
  ASSERT_TRUE(host::dynres::PreparePackage("pkg-1", dir.toStdString()));
  Reply(Answer(Items("pkg-1")).ToString());
  // The answer leaves one update pending in the fake service.
  ASSERT_EQ(host::dynres::PendingUpdateCount(), 1u);

  // Destroying the model removes its delegate. The pending update is then delivered to nobody, and
  // TearDown skips UnInit because model_ is null.
  model_.reset();
  EXPECT_EQ(host::dynres::DelegateCount("pkg-1"), 0u);
  host_.ClearLogs();
  FixtureBackend::Pump();
  EXPECT_FALSE(host_.HasLog("dynamic resource path"));
}

// Configuration values -------------------------------------------------------

TEST_F(WaitRoomAdCacheTest, WebUrlInfoSetsTheMediaPageAddress) {
  // The model is driven through its configuration delegate interface, as the host calls it.
  zorvansdk::IConfigureValueDelegate* receiver = model_.get();
  using State = zorvansdk::ConfigureValueState;
  const struct {
    const char* id;
    const char* configure;
    State state;
    const char* taken;  // the address stored afterwards, or null: unchanged
    // Only the id "web_url_info" with state Updated or Cached changes the address. Other states,
    // including the out-of-range 5, and other or null ids leave it unchanged. Unparsable or null
    // text logs the parse failure at level 3. A non-string value, a missing key or an array logs
    // that the URL is invalid.
    const char* line;   // a line written at level 3, or null
  } kCases[] = {
      {"web_url_info", R"({"waiting_room_media_url":"https://a.example/v"})",
       zorvansdk::kConfigureValueStateUpdated, "https://a.example/v", nullptr},
      {"web_url_info", R"({"waiting_room_media_url":"https://b.example/v"})",
       zorvansdk::kConfigureValueStateCached, "https://b.example/v", nullptr},
      {"web_url_info", R"({"waiting_room_media_url":"https://c.example/v"})",
       zorvansdk::kConfigureValueStateUnknown, nullptr, nullptr},
      {"web_url_info", R"({"waiting_room_media_url":"https://c.example/v"})",
       zorvansdk::kConfigureValueStateRequesting, nullptr, nullptr},
      {"web_url_info", R"({"waiting_room_media_url":"https://c.example/v"})",
       zorvansdk::kConfigureValueStateFailed, nullptr, nullptr},
      {"web_url_info", R"({"waiting_room_media_url":"https://c.example/v"})",
       static_cast<State>(5), nullptr, nullptr},
      {"web_url_info_2", R"({"waiting_room_media_url":"https://c.example/v"})",
       zorvansdk::kConfigureValueStateUpdated, nullptr, nullptr},
      {nullptr, R"({"waiting_room_media_url":"https://c.example/v"})",
       zorvansdk::kConfigureValueStateUpdated, nullptr, nullptr},
      {"web_url_info", "not json", zorvansdk::kConfigureValueStateUpdated,
       nullptr, "parse json failed: not json"},
      {"web_url_info", nullptr, zorvansdk::kConfigureValueStateUpdated, nullptr,
       "parse json failed: "},
      {"web_url_info", R"({"waiting_room_media_url":5})",
       zorvansdk::kConfigureValueStateUpdated, nullptr,
       "waiting_room_url is invalid"},
      {"web_url_info", R"({"media":"https://c.example/v"})",
       zorvansdk::kConfigureValueStateUpdated, nullptr,
       "waiting_room_url is invalid"},
      {"web_url_info", R"(["https://c.example/v"])",
       zorvansdk::kConfigureValueStateUpdated, nullptr,
       "waiting_room_url is invalid"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.id ? c.id : "(null)") + " " +
                 (c.configure ? c.configure : "(null)"));
    // Unchanged rows compare against the address read before the call. After the second row this
    // is the Cached row's address.
    const std::string before = GetWaitingRoomMediaUrl();
    host_.ClearLogs();
    State state = c.state;
    receiver->OnConfigureChange(c.id, c.configure, nullptr, state);
    // Every call logs its id, its configure text and its state as an unsigned number, with null
    // strings written as empty.
    EXPECT_TRUE(host_.HasLog(
        6, std::string("id:") + (c.id ? c.id : "") + ",configure:" +
               (c.configure ? c.configure : "") +
               ",state:" + std::to_string(static_cast<unsigned>(c.state))));
    EXPECT_EQ(GetWaitingRoomMediaUrl(), c.taken ? c.taken : before);
    if (c.line) {
      EXPECT_TRUE(host_.HasLog(3, c.line));
    }
  }
}

TEST_F(WaitRoomAdCacheTest, WebUrlInfoWithAnAddressTheHostRefusesKeepsTheOld) {
  const std::string before = GetWaitingRoomMediaUrl();
  zorvansdk::ConfigureValueState state = zorvansdk::kConfigureValueStateUpdated;
  // An address the host refuses leaves the stored one in place and is logged at level 1 with the
  // address appended after "url =".
  model_->OnConfigureChange(
      "web_url_info", R"({"waiting_room_media_url":"file:///etc/passwd"})",
      "1", state);
  EXPECT_EQ(GetWaitingRoomMediaUrl(), before);
  EXPECT_TRUE(host_.HasLog(
      1, "waiting room media url is invalid: url =file:///etc/passwd"));
}

// Calls of the waiting room --------------------------------------------------

TEST_F(WaitRoomAdCacheTest, ReportNeedsArgumentsAndAMeeting) {
  Variant report;
  report.Set("event_type", 1);
  // Without arguments, or with arguments but no meeting item, the report is refused, and no
  // request is sent.
  EXPECT_FALSE(
      model_->Call(kInvokeCallFunReportWaitRoomAdInfo, nullptr, nullptr));
  EXPECT_FALSE(
      model_->Call(kInvokeCallFunReportWaitRoomAdInfo, &report, nullptr));
  EXPECT_TRUE(host_.HasLog(6, "meeting_item is empty"));
  FixtureBackend::Pump();
  EXPECT_TRUE(backend_.Requests().empty());
}

// Any other kind would be read as an empty map: a notice with event type 0.
TEST_F(WaitRoomAdCacheTest, ReportRefusesAnArgumentThatIsNoMap) {
  EnterMeeting();
  std::vector<Variant> wrong_kinds = {Variant(), Variant(1), Variant("1"),
                                      Variant(true), Variant::EmptyArray()};
  // Each non-map argument is refused with a level-3 line before any request is built.
  for (const Variant& params : wrong_kinds) {
    SCOPED_TRACE(params.ToString());
    host_.ClearLogs();
    EXPECT_FALSE(
        model_->Call(kInvokeCallFunReportWaitRoomAdInfo, &params, nullptr));
    EXPECT_TRUE(host_.HasLog(3, "report wait room ad info params is not map"));
  }
  FixtureBackend::Pump();
  EXPECT_TRUE(backend_.Requests().empty());
}

// Each report is one client event notice of type "2" whose content is the
// event with the last accepted banner id, which outlives a clear.
TEST_F(WaitRoomAdCacheTest, ReportsCarryTheLastBannerIdAsANotice) {
  using host::testing::kClientEventNoticePath;
  EnterMeeting(9876543210123ull);
  backend_.SetRoute(kClientEventNoticePath, BackendReply::Success(nullptr));
  // Sends one report, pumps, and returns the decoded content of the last notice sent, or "none"
  // when no notice has been sent. It also checks that every notice has type "2".
  auto report = [this](int event_type) {
    Variant params;
    params.Set("event_type", event_type);
    EXPECT_TRUE(
        model_->Call(kInvokeCallFunReportWaitRoomAdInfo, &params, nullptr));
    FixtureBackend::Pump();
    const std::vector<host::testing::ServerRequest> sent =
        backend_.RequestsTo(kClientEventNoticePath);
    if (sent.empty()) return std::string("none");
    EXPECT_EQ(sent.back().Param("notice_type"), "2");
    return host::testing::DecodeBase64Json(sent.back().Param("content"))
        .ToString();
  };

  // Before any answer the banner id is an empty string. The meeting id goes as decimal text, and
  // advertising_type is the business id 40.
  EXPECT_EQ(report(1),
            R"({"event_type":1,"task_id":"","meeting_id":"9876543210123",)"
            R"("advertising_type":40})");
  // An accepted answer for banner 7 makes later notices carry task_id "7".
  backend_.QueueReply(kMaterialDataPath,
                      BackendReply::Success(Answer(Items(), 7)));
  ASSERT_TRUE(Query());
  FixtureBackend::Pump();
  EXPECT_EQ(report(2),
            R"({"event_type":2,"task_id":"7","meeting_id":"9876543210123",)"
            R"("advertising_type":40})");
  Clear();
  // The clear empties the cache but not the banner id kept for reports.
  EXPECT_EQ(report(1),
            R"({"event_type":1,"task_id":"7","meeting_id":"9876543210123",)"
            R"("advertising_type":40})");
  // A refused answer leaves the banner id alone.
  Reply(R"({"bm_id":41,"banner_id":9})");
  EXPECT_EQ(report(2),
            R"({"event_type":2,"task_id":"7","meeting_id":"9876543210123",)"
            R"("advertising_type":40})");
  // Four reports were made, and each one sent exactly one notice.
  EXPECT_EQ(backend_.RequestsTo(kClientEventNoticePath).size(), 4u);
}

TEST_F(WaitRoomAdCacheTest, GetHandsOutACopyAndNeedsAHolder) {
  // A get with no holder is refused.
  EXPECT_FALSE(model_->Call(kInvokeCallFunGetWaitRoomAdInfo, nullptr, nullptr));
  EXPECT_TRUE(Cache().IsNull());
  Reply(Answer(Items()).ToString());
  Variant copy = Cache();
  // Changing the returned map leaves the cached map unchanged, so the get hands out a copy.
  copy.Set("task_name", "changed");
  EXPECT_EQ(Cache().GetString("task_name"), "spring");
}

}  // namespace
}  // namespace advertisements
