// The in-meeting advertisement model as the host drives it: pushes through
// the server push channel, the switch gate over the host configuration, the
// material query answered by the fixture backend, and the numbered calls of
// the easter egg and the waiting room.
#include "advertisements/inmeeting_model/inmeeting_advertisements_model.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "advertisements/inmeeting_model/inmeeting_advertisement_service.h"
#include "advertisements/inmeeting_model/no_easter_egg_show_reason.h"
#include "advertisements/module/advertisements_module.h"
#include "base/json/json_value.h"
#include "base/variant/variant.h"
#include "framework/module/module_runtime.h"
#include "host/base/analytics_recorder.h"
#include "host/common/common_utils_control.h"
#include "host/common/download_control.h"
#include "host/common/lifecycle_control.h"
#include "host/common/push_control.h"
#include "host/framework/module_service_control.h"
#include "host/testing/fake_host.h"
#include "host/testing/fixture_backend.h"
#include "host/testing/scoped_application.h"
#include "host/testing/material_fixture.h"
#include "tests/module/module_test_support.h"
#include "util/crypto.h"

namespace advertisements {
namespace {

using base::json::JsonValue;
using base::variant::Variant;
using host::testing::BackendReply;
using host::testing::FakeHost;
using host::testing::FixtureBackend;
using host::testing::kMaterialDataPath;
using host::testing::MaterialData;
using host::testing::MaterialReply;
using host::testing::ServerRequest;

// Name of the analytics event sent whenever the model declines to show an easter egg; NoShows()
// filters on it and reads the task id and the no_easteregg_show_reason property of each one.
constexpr char kNoShow[] = "e#meeting_easteregg_ad_noshow";
// Name of the event recorded for each type-21 push that parses as a JSON object, before the switch
// gate runs; withdrawals (type 22) and unparsable payloads never record it, as the tests below
// check.
constexpr char kPush[] = "e#meeting_easteregg_ad_push";

using host::testing::ScopedApplication;

// The four adv_ability config values the switch gate reads. A null Variant makes SetSwitches clear
// the key instead of setting it, which is how the "absent" cases are built. The defaults let a
// push through.
struct Switches {
  Variant main = true;
  Variant setting = false;
  Variant toast = true;
  Variant review = true;
};

// Builds the parameter map the get and delete record calls take; both entries must be strings, or
// RecordCallsRefuseIncompleteIds shows the call is refused.
Variant Ids(const std::string& task_id, const std::string& material_id) {
  Variant ids = Variant::EmptyMap();
  ids.Set("task_id", task_id);
  ids.Set("material_id", material_id);
  return ids;
}

// JSON text of a push payload. tc_type defaults to 2; it reappears as the query's "tc_type"
// parameter and as the push event's "show_reason" property, both as decimal text.
std::string PushText(const std::string& task_id, const std::string& material_id,
                     int64_t tc_type = 2) {
  JsonValue payload = JsonValue::Object();
  payload.Set("task_id", task_id);
  payload.Set("material_id", material_id);
  payload.Set("tc_type", tc_type);
  return payload.ToString();
}

// A complete answer whose pictures live on a host the stand-in refuses
// without going to the network.
struct MaterialFixture : host::testing::MaterialFixture {
  // Both pictures get addresses, so a complete answer starts two downloads; in manual mode these
  // are only recorded until a test completes them.
  MaterialFixture() {
    material.url = "https://cdn.zorvan.test/m1.png";
    pendant.url = "https://cdn.zorvan.test/p1.gif";
  }
};

// Each test runs with the module activated in a fresh runtime, and both model notifications
// subscribed, so fired records land in received_ and withdrawals in deleted_.
class InmeetingAdvertisementsModelTest : public ::testing::Test {
 protected:
  // Picture downloads wait for the test, so that no completion (a refused
  // host's failure, say) adds reports of its own to what a test looks at.
  void SetUp() override {
    host::download::SetManualMode(true);
    Start();
  }

  void TearDown() override {
    // Tests that stop the model themselves leave started_ false, so teardown does not deactivate a
    // second time.
    if (started_) Stop();
  }

  void Start() {
    // started_ is set right after activation and before the ASSERTs below, so if one of them
    // returns early, TearDown still pairs a Stop with this Activate.
    Activate();
    started_ = true;
    runtime_ = host::CreateAndActivateRuntime(kModuleName);
    ASSERT_NE(runtime_, nullptr);
    model_ = runtime_->GetModelProvider()->ModelOf(
        kInmeetingAdvertisementsModelId);
    ASSERT_NE(model_, nullptr);
    // The fixture's own address serves as the observer key for both subscriptions; the cast gives
    // the integer type Subscribe takes.
    const unsigned long observer = reinterpret_cast<unsigned long>(this);
    model_->Subscribe(kOnReceiveAdvertisementInfo, observer,
                      [this](const Variant* p) {
                        // A null payload is stored as a default Variant, so each notification
                        // still adds exactly one entry and the counts the tests compare stay
                        // exact.
                        received_.push_back(p ? *p : Variant());
                      });
    model_->Subscribe(kDeleteAdvertisementInfo, observer,
                      [this](const Variant* p) {
                        deleted_.push_back(p ? *p : Variant());
                      });
  }

  void Stop() {
    // model_ is cleared so nothing keeps using a deactivated model; runtime_ is left as it was.
    Deactivate();
    started_ = false;
    model_ = nullptr;
  }

  InmeetingAdvertisementsModel* model() const {
    // The downcast reaches the push delegate, the service delegate interface and the handler
    // methods the tests call directly.
    return static_cast<InmeetingAdvertisementsModel*>(model_);
  }

  void SetSwitches(const Switches& s) {
    auto set = [this](const char* key, const Variant& value) {
      // A null value removes the key entirely; the gate cases show an absent key reads like a
      // refusing value for main, toast and review, but like off for the setting switch.
      if (value.IsNull()) {
        host_.ClearConfig("adv_ability", key);
      } else {
        host_.SetConfig("adv_ability", key, value);
      }
    };
    set("adv_easter_egg_main_switch", s.main);
    set("advertisements_easter_egg_setting_switch", s.setting);
    set("meeting_easteregg_ad_toast_exposure", s.toast);
    set("adv_easter_egg_review_switch", s.review);
  }

  // A type-21 push with every switch on, its answer handled.
  void Receive(const MaterialFixture& fixture) {
    // Switches are reset to all-pass on every call, overriding whatever a test set before. The
    // reply is queued before the push because the query goes out inside DeliverPush; Pump then
    // delivers the reply to the model.
    SetSwitches(Switches());
    backend_.QueueReply(kMaterialDataPath, MaterialReply(fixture));
    host::push::DeliverPush(21, PushText(fixture.task_id, fixture.material_id));
    FixtureBackend::Pump();
  }

  // Like Receive, but the reply carries raw data so tests can corrupt single fields; the material
  // id is always "m1".
  void ReceiveData(const JsonValue& data, const std::string& task_id = "t1") {
    SetSwitches(Switches());
    backend_.QueueReply(kMaterialDataPath, BackendReply::Success(data));
    host::push::DeliverPush(21, PushText(task_id, "m1"));
    FixtureBackend::Pump();
  }

  bool GetInfo(const std::string& task_id, const std::string& material_id,
               Variant* result) {
    const Variant ids = Ids(task_id, material_id);
    // Returns the call's own result; result is only filled when the call answers true, as the
    // "untouched" checks show.
    return model_->Call(kInvokeCallGetAdvertisementInfo, &ids, result);
  }

  bool Holds(const std::string& task_id, const std::string& material_id) {
    Variant result;
    // Only whether a record for both ids is held; the record itself is discarded.
    return GetInfo(task_id, material_id, &result);
  }

  // (task id, reason) of every no-show report, in order.
  std::vector<std::pair<std::string, std::string>> NoShows() const {
    // at() throws if a no-show event lacks either property, so a malformed report fails the test
    // instead of being skipped.
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& event : host_.AnalyticsNamed(kNoShow)) {
      out.emplace_back(event.properties.at("task_id"),
                       event.properties.at("no_easteregg_show_reason"));
    }
    return out;
  }

  size_t QueryCount() const {
    // Counts every material query since the backend was built; ClearRecords does not reset it, so
    // tests compare a value taken before the push with one taken after.
    return backend_.RequestsTo(kMaterialDataPath).size();
  }

  // Lines of the model's own source unit.
  size_t ModelLogCount() const {
    // Only records from the model's own source file count, so lines from the push channel or other
    // layers do not change the total. For an unparsable payload the total is exactly one: the
    // parse error line.
    size_t count = 0;
    for (const auto& record : host_.Logs()) {
      if (record.file == "inmeeting_advertisements_model.cc") ++count;
    }
    return count;
  }

  void ClearRecords() {
    // Analytics, logs and both notification lists are emptied, while backend requests and held
    // records stay, so tests use before/after counts for queries.
    base::analytics::ClearRecordedEvents();
    host_.ClearLogs();
    received_.clear();
    deleted_.clear();
  }

  // Declared first, the application object is built before the host and backend and destroyed
  // after them; TearDown's Stop runs before any member goes away.
  ScopedApplication app_;
  FakeHost host_;
  FixtureBackend backend_;
  framework::module::IModuleRuntime* runtime_ = nullptr;
  framework::ModelImpl* model_ = nullptr;
  bool started_ = false;
  std::vector<Variant> received_;
  std::vector<Variant> deleted_;
};

// Lifecycle --------------------------------------------------------------

TEST_F(InmeetingAdvertisementsModelTest, InitRegistersEverywhereAndUnInitLeaves) {
  // The implicit conversion yields the push delegate base, the same pointer the channel stored at
  // registration.
  zorvansdk::IXmppCommonPushDelegate* push_delegate = model();
  EXPECT_TRUE(host::push::IsRegistered(21, push_delegate));
  EXPECT_TRUE(host::push::IsRegistered(22, push_delegate));
  EXPECT_EQ(InMeetingAdvertisementService::GetInstance()->delegate(),
            static_cast<IInMeetingAdvertisementServiceDelegate*>(model()));
  // Exactly one lifecycle listener, the model's.
  EXPECT_EQ(host::lifecycle::ListenerCount(), 1u);
  // Listened to and ignored.
  EXPECT_EQ(host::lifecycle::NotifyStateChanged(3), 1u);
  EXPECT_EQ(host::lifecycle::NotifyWillQuit(), 1u);

  // Deactivation must unregister from both push types, the service and the lifecycle list.
  Stop();
  EXPECT_EQ(host::push::DelegateCount(21), 0u);
  EXPECT_EQ(host::push::DelegateCount(22), 0u);
  EXPECT_EQ(InMeetingAdvertisementService::GetInstance()->delegate(), nullptr);
  EXPECT_EQ(host::lifecycle::ListenerCount(), 0u);
}

// Built without the fixture so the push service can be switched off before the model exists; the
// reply path through the service singleton must work without push registration.
TEST(AdvertisementModelLifecycleTest, WithoutPushServiceStillTakesReplies) {
  ScopedApplication app;
  FakeHost host;
  FixtureBackend backend;
  // Set before Init, so registration for push 21 is skipped while the lifecycle listener is still
  // added.
  host::push::SetServiceAvailable(false);
  InmeetingAdvertisementsModel model;
  model.Init();
  EXPECT_EQ(host::push::DelegateCount(21), 0u);
  EXPECT_EQ(host::lifecycle::ListenerCount(), 1u);

  std::vector<Variant> received;
  model.Subscribe(kOnReceiveAdvertisementInfo, 1,
                  [&](const Variant* p) { received.push_back(*p); });
  // A route answers every request to the path, unlike a queued reply that answers once.
  backend.SetRoute(kMaterialDataPath, MaterialReply(MaterialFixture()));
  // The query is made directly on the service, so neither the push handler nor the switch gate is
  // involved; only the reply path to the delegate is tested.
  PluginInMeetingQueryAdvertisementReqInfo query{"t1", "m1", "0", "2"};
  ASSERT_TRUE(
      InMeetingAdvertisementService::GetInstance()->QueryAdvertisementConfig(
          query));
  FixtureBackend::Pump();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].GetString("task_id"), "t1");
  model.UnInit();
  // The push service is put back so later tests in the same process see it available.
  host::push::Reset();
}

// A model that goes away without UnInit leaves nothing pointing at it, never
// revives an ended service, and never detaches a successor.
TEST(AdvertisementModelLifecycleTest, DestructionDetachesOnlyItself) {
  // No backend is built here; nothing in this test sends a request.
  ScopedApplication app;
  FakeHost host;
  auto first = std::make_unique<InmeetingAdvertisementsModel>();
  first->Init();
  auto second = std::make_unique<InmeetingAdvertisementsModel>();
  second->Init();
  InMeetingAdvertisementService* service =
      InMeetingAdvertisementService::GetInstance();
  // The service keeps only one delegate, the one Init set last.
  ASSERT_EQ(service->delegate(),
            static_cast<IInMeetingAdvertisementServiceDelegate*>(second.get()));

  // Destroying the first model without UnInit must not clear the second's delegate entry.
  first.reset();
  EXPECT_EQ(service->delegate(),
            static_cast<IInMeetingAdvertisementServiceDelegate*>(second.get()));
  // The second model's push registration is the only one left.
  EXPECT_EQ(host::push::DelegateCount(21), 1u);
  second.reset();
  EXPECT_EQ(service->delegate(), nullptr);
  EXPECT_EQ(host::push::DelegateCount(21), 0u);
  EXPECT_EQ(host::push::DelegateCount(22), 0u);
  EXPECT_EQ(host::lifecycle::ListenerCount(), 0u);

  // Ends the singleton scope; a model built and destroyed without Init must not create the service
  // again, so GetExistingInstance stays null.
  testing::EndSingletonScopeAndReload();
  ASSERT_EQ(InMeetingAdvertisementService::GetExistingInstance(), nullptr);
  { InmeetingAdvertisementsModel never_initialised; }
  EXPECT_EQ(InMeetingAdvertisementService::GetExistingInstance(), nullptr);
}

TEST_F(InmeetingAdvertisementsModelTest, ReplyAfterTheModelIsGoneReachesNothing) {
  SetSwitches(Switches());
  // The reply is held so it is still pending when the model is stopped.
  backend_.SetHoldReplies(true);
  backend_.SetRoute(kMaterialDataPath, MaterialReply(MaterialFixture()));
  host::push::DeliverPush(21, PushText("t1", "m1"));
  ASSERT_EQ(backend_.HeldCount(), 1u);

  Stop();
  ClearRecords();
  EXPECT_EQ(backend_.ReleaseAll(), 1u);
  FixtureBackend::Pump();
  // The service logs "Please set delegate!" at level 1 because no delegate is set once the model
  // is gone.
  EXPECT_TRUE(host_.HasLog(1, "Please set delegate!"));
  // No query-result line means no handler of the model ran for the released reply.
  EXPECT_FALSE(host_.HasLog("adv_ material query res: "));
  EXPECT_TRUE(received_.empty());
  EXPECT_TRUE(NoShows().empty());
}

// Switch gate ------------------------------------------------------------

TEST_F(InmeetingAdvertisementsModelTest, EachRefusingSwitchReportsItsReasonAndStops) {
  // A default Variant is null, so SetSwitches clears each key this value is given for.
  const Variant absent;
  const struct {
    const char* name;
    Switches switches;
    bool under_review;
    // A null reason means the switch gate lets the push through and a query is sent.
    const char* reason;  // null: the query goes out
  } cases[] = {
      {"all absent", {absent, absent, absent, absent}, false, "4"},
      {"main off", {false, false, true, true}, false, "4"},
      {"main not a boolean", {Variant("true"), false, true, true}, false, "4"},
      {"main off beats under review", {false, true, false, false}, true, "4"},
      {"setting on", {true, true, true, true}, false, "7"},
      {"setting on beats the rest", {true, true, false, false}, true, "7"},
      {"setting absent counts as off", {true, absent, true, true}, false,
       nullptr},
      {"toast off", {true, false, false, true}, false, "8"},
      {"toast absent", {true, false, absent, true}, false, "8"},
      {"toast off beats under review", {true, false, false, true}, true, "8"},
      {"review off", {true, false, true, false}, false, "5"},
      {"review absent", {true, false, true, absent}, false, "5"},
      {"under store review", {true, false, true, true}, true, "5"},
      {"all pass", {true, false, true, true}, false, nullptr},
  };
  // The table fixes the order of checks: main switch (reason 4), then setting switch (7), then
  // toast (8), then review switch or store review (5). For example {true, true, false, false}
  // under review reports only 7, because the setting check comes before toast and review.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearRecords();
    SetSwitches(c.switches);
    // The store review flag is set on every pass so it does not carry over from the previous case.
    host::common_utils::SetUnderReviewByStore(c.under_review);
    const size_t queries_before = QueryCount();

    // DeliverPush returns the number of delegates the push reached: one, the model.
    EXPECT_EQ(host::push::DeliverPush(21, PushText("t1", "m1")), 1u);

    // The push is counted first, whatever the switches say.
    const auto events = host_.Analytics();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0].name, kPush);
    if (c.reason) {
      // Two events: the push event first, then the single no-show report.
      ASSERT_EQ(events.size(), 2u);
      EXPECT_EQ(NoShows(), (std::vector<std::pair<std::string, std::string>>{
                               {"t1", c.reason}}));
      EXPECT_EQ(QueryCount(), queries_before);
      EXPECT_FALSE(host_.HasLog("adv_ push received, ab test value"));
    } else {
      EXPECT_EQ(events.size(), 1u);
      EXPECT_EQ(QueryCount(), queries_before + 1);
      // Level 6 line that only a push passing the gate produces; the value it carries is pinned as
      // it stands.
      EXPECT_TRUE(host_.HasLog(6, "adv_ push received, ab test value : 1"));
    }
  }
}

TEST_F(InmeetingAdvertisementsModelTest, PassingPushQueriesWithTheMeetingOfTheUtilities) {
  SetSwitches(Switches());
  // Two sources are used: the common utilities' meeting id goes into the query, while the meeting
  // model's answers go into the push event only.
  host::common_utils::SetMeetingId(555);
  host::testing::FakeModel& meeting = host_.Model(host::testing::kMeetingModelId);
  Variant id_answer;
  id_answer.Set("meeting_id", static_cast<uint64_t>(777));
  // The meeting model answers call 29 with a map holding meeting_id and call 31 with a map holding
  // meeting_type.
  meeting.SetCallAnswer(29, id_answer);
  Variant type_answer;
  type_answer.Set("meeting_type", "webinar");
  meeting.SetCallAnswer(31, type_answer);

  host::push::DeliverPush(21, PushText("t1", "m1", 2));

  const ServerRequest* query = backend_.LastRequest();
  ASSERT_NE(query, nullptr);
  EXPECT_EQ(query->path, kMaterialDataPath);
  // Every query parameter is text, numbers included, sent in this order along with the version
  // string.
  EXPECT_EQ(query->params,
            (host::signal::Pairs{{"task_id", "t1"},
                                 {"material_id", "m1"},
                                 {"tc_type", "2"},
                                 {"meeting_id", "555"},
                                 {"version", "1.0"}}));
  const auto pushes = host_.AnalyticsNamed(kPush);
  ASSERT_EQ(pushes.size(), 1u);
  EXPECT_EQ(pushes[0].api, "common");
  EXPECT_EQ(pushes[0].properties,
            (std::map<std::string, std::string>{{"task_id", "t1"},
                                                {"show_reason", "2"},
                                                {"meeting_id", "777"},
                                                {"meeting_type", "webinar"}}));
  EXPECT_TRUE(host_.HasLog(6, "adv_ push received : "));
}

TEST_F(InmeetingAdvertisementsModelTest, PushAnalyticsTakeOnlyWhatTheMeetingModelGives) {
  // Builds a one-entry map, used to give the meeting model answers with or without the expected
  // key.
  const auto map_of = [](const char* key, Variant value) {
    Variant map;
    map.Set(key, std::move(value));
    return map;
  };
  const struct {
    const char* name;
    bool has_model;
    bool id_handled;
    Variant id_answer;
    Variant type_answer;
    std::map<std::string, std::string> extra;
  } cases[] = {
      {"no meeting model", false, true, Variant(), Variant(), {}},
      {"calls refused", true, false, map_of("meeting_id", 9), Variant(), {}},
      {"answers not maps", true, true, Variant(9), Variant("webinar"), {}},
      {"keys missing", true, true, Variant::EmptyMap(), Variant::EmptyMap(), {}},
      {"type not a string", true, true, map_of("other", 1),
       map_of("meeting_type", 5), {{"meeting_type", ""}}},
      {"signed id", true, true, map_of("meeting_id", 42), Variant(),
       {{"meeting_id", "42"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearRecords();
    // The meeting model is removed on every pass so answers set in an earlier case do not leak.
    host_.RemoveModel(host::testing::kMeetingModelId);
    if (c.has_model) {
      host::testing::FakeModel& meeting =
          host_.Model(host::testing::kMeetingModelId);
      // With id_handled false the fake refuses call 29, so its answer must be ignored.
      meeting.SetCallAnswer(29, c.id_answer, c.id_handled);
      if (!c.type_answer.IsNull()) meeting.SetCallAnswer(31, c.type_answer);
    }
    SetSwitches(Switches());
    host::push::DeliverPush(21, PushText("t1", "m1", 3));

    std::map<std::string, std::string> expected = {{"task_id", "t1"},
                                                   {"show_reason", "3"}};
    expected.insert(c.extra.begin(), c.extra.end());
    const auto pushes = host_.AnalyticsNamed(kPush);
    ASSERT_EQ(pushes.size(), 1u);
    EXPECT_EQ(pushes[0].properties, expected);
  }
  // Outside a meeting the query still goes out, for meeting 0.
  host::common_utils::ClearMeetingId();
  host::push::DeliverPush(21, PushText("t2", "m2"));
  EXPECT_EQ(backend_.LastRequest()->Param("meeting_id"), "0");
}

// Bad push input ---------------------------------------------------------

TEST_F(InmeetingAdvertisementsModelTest, PushPayloadsAreReadWithoutTrustingThem) {
  // 100000 characters, far above the 1024-character limit the test checks on every log line.
  const std::string huge(100000, 'x');
  const struct {
    const char* name;
    std::string payload;
    bool parse_error;
    // The query's task_id, material_id and tc_type; empty: no query.
    std::vector<std::string> query;
  } cases[] = {
      {"array", "[1,2]", true, {}},
      {"string", "\"t1\"", true, {}},
      {"number", "42", true, {}},
      {"null", "null", true, {}},
      {"not json", "{task_id: t1", true, {}},
      {"empty", "", true, {}},
      {"no ids", "{}", false, {"", "", "0"}},
      {"wrong types",
       R"({"task_id": 5, "material_id": ["m"], "tc_type": "2"})", false,
       {"", "", "0"}},
      {"objects as ids", R"({"task_id": {}, "material_id": null,
       "tc_type": true})", false, {"", "", "0"}},
      {"negative tc_type", PushText("t1", "m1", -1), false,
       {"t1", "m1", "18446744073709551615"}},
      {"huge ids", PushText(huge, huge, 4), false, {huge, huge, "4"}},
      // Queried cut short at the zero byte, no record would match the push.
      {"zero byte in task id",
       R"({"task_id": "t1\u0000x", "material_id": "m1", "tc_type": 2})", true,
       {}},
      {"zero byte in material id",
       R"({"task_id": "t1", "material_id": "\u0000", "tc_type": 2})", true,
       {}},
  };
  // Set once; nothing in the loop changes the switches.
  SetSwitches(Switches());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearRecords();
    const size_t queries_before = QueryCount();

    host::push::DeliverPush(21, c.payload);

    // The parse error line appears exactly in the cases marked parse_error, and not otherwise.
    EXPECT_EQ(host_.HasLog(
                  6, "In Meeting Advertisement parse data error, not JsonObject"),
              c.parse_error);
    for (const auto& record : host_.Logs()) {
      // No log line may exceed 1024 characters, even for the huge ids.
      EXPECT_LE(record.text.size(), 1024u);
    }
    if (c.query.empty()) {
      // The parse error line is the only line from the model's source file for a refused payload.
      EXPECT_EQ(ModelLogCount(), 1u);
      EXPECT_TRUE(host_.Analytics().empty());
      EXPECT_EQ(QueryCount(), queries_before);
      continue;
    }
    ASSERT_EQ(QueryCount(), queries_before + 1);
    const ServerRequest* query = backend_.LastRequest();
    EXPECT_EQ(query->Param("task_id"), c.query[0]);
    EXPECT_EQ(query->Param("material_id"), c.query[1]);
    EXPECT_EQ(query->Param("tc_type"), c.query[2]);
    const auto pushes = host_.AnalyticsNamed(kPush);
    ASSERT_EQ(pushes.size(), 1u);
    EXPECT_EQ(pushes[0].properties.at("task_id"), c.query[0]);
    EXPECT_EQ(pushes[0].properties.at("show_reason"), c.query[2]);
  }
}

TEST_F(InmeetingAdvertisementsModelTest, OtherPushTypesAreIgnoredWithoutALine) {
  SetSwitches(Switches());
  // None of these types is registered, so the channel delivers none; a hand delivery must also
  // leave no log, no event and no query.
  for (int type : {0, -1, 20, 23, 210}) {
    SCOPED_TRACE(type);
    host_.ClearLogs();
    // Not registered for these: the channel does not deliver them at all.
    EXPECT_EQ(host::push::DeliverPush(type, PushText("t1", "m1")), 0u);
    // Delivered by hand, the model still ignores them silently.
    model()->OnXmppCommonPushResult(type, JsonValue::Object());
    EXPECT_TRUE(host_.Logs().empty());
  }
  EXPECT_TRUE(host_.Analytics().empty());
  EXPECT_EQ(QueryCount(), 0u);
}

// Withdrawal -------------------------------------------------------------

TEST_F(InmeetingAdvertisementsModelTest, WithdrawalRemovesEveryCopyAndTellsOnce) {
  // Three answers: t1/m1 twice and t2/m2 once, so two copies share the withdrawn ids.
  Receive(MaterialFixture());
  Receive(MaterialFixture());  // the same ids are queried and held again
  MaterialFixture other;
  other.task_id = "t2";
  other.material_id = "m2";
  Receive(other);
  ClearRecords();
  // Withdrawals pass whatever the switches say.
  SetSwitches({false, true, false, false});

  host::push::DeliverPush(22, PushText("t1", "m1"));

  // One "deleted t1" line per copy removed, but a single "delete res=1", one no-show report with
  // reason 10 and one delete notification carrying the ids.
  EXPECT_EQ(host_.CountLogs("deleted t1"), 2u);
  EXPECT_TRUE(host_.HasLog(6, "delete res=1"));
  EXPECT_TRUE(host_.HasLog(6, "delete t_id: t1, m_id: m1"));
  EXPECT_EQ(NoShows(),
            (std::vector<std::pair<std::string, std::string>>{{"t1", "10"}}));
  ASSERT_EQ(deleted_.size(), 1u);
  EXPECT_EQ(deleted_[0], Ids("t1", "m1"));
  EXPECT_FALSE(Holds("t1", "m1"));
  EXPECT_TRUE(Holds("t2", "m2"));
  EXPECT_TRUE(host_.AnalyticsNamed(kPush).empty());
}

TEST_F(InmeetingAdvertisementsModelTest, WithdrawalOfWhatIsNotHeldDoesNothing) {
  Receive(MaterialFixture());
  // Both ids must match a held record; a single matching id removes nothing and only logs "delete
  // res=0".
  const struct {
    const char* name;
    std::string payload;
  } cases[] = {
      {"unknown ids", PushText("t9", "m9")},
      {"task id alone matches", PushText("t1", "m9")},
      {"material id alone matches", PushText("t9", "m1")},
      {"no ids", "{}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearRecords();
    host::push::DeliverPush(22, c.payload);
    EXPECT_TRUE(host_.HasLog(6, "delete res=0"));
    EXPECT_FALSE(host_.HasLog("delete t_id: "));
    EXPECT_TRUE(host_.Analytics().empty());
    EXPECT_TRUE(deleted_.empty());
  }
  // An array payload and a zero byte in an id both fail parsing, so no delete is tried and the
  // held record stays.
  for (const char* unreadable :
       {"[\"t1\", \"m1\"]",
        R"({"task_id": "t1\u0000x", "material_id": "m1"})"}) {
    SCOPED_TRACE(unreadable);
    ClearRecords();
    host::push::DeliverPush(22, unreadable);
    EXPECT_TRUE(host_.HasLog(
        6, "In Meeting Advertisement parse data error, not JsonObject"));
    EXPECT_FALSE(host_.HasLog("delete res="));
    EXPECT_TRUE(host_.Analytics().empty());
    EXPECT_TRUE(Holds("t1", "m1"));
  }
}

// Replies ----------------------------------------------------------------

TEST_F(InmeetingAdvertisementsModelTest, AnswerIsFiredAsTheRecordMapAndKept) {
  // Set so the query carries a meeting id; the record fired below does not depend on it.
  host::common_utils::SetMeetingId(555);
  Receive(MaterialFixture());

  ASSERT_EQ(received_.size(), 1u);
  const Variant& fired = received_[0];
  // The record map has 41 entries; delay_time is held as signed and start_time as unsigned 64-bit.
  EXPECT_EQ(fired.Size(), 41u);
  EXPECT_EQ(fired.GetString("task_id"), "t1");
  EXPECT_EQ(fired.GetString("easter_egg_material_url"), "https://cdn.zorvan.test/m1.png");
  EXPECT_EQ(fired.GetString("easter_egg_pendant_fmt"), "gif");
  EXPECT_EQ(fired.GetString("open_app_id"), "app42");
  EXPECT_EQ(fired.Get("delay_time")->GetType(), Variant::kTypeInt64);
  EXPECT_EQ(fired.Get("start_time")->GetType(), Variant::kTypeUInt64);
  EXPECT_TRUE(host_.HasLog(6, "adv_ material query res: {"));
  EXPECT_TRUE(host_.HasLog(6, "adv_ fire advertisement info: "));

  Variant answer;
  ASSERT_TRUE(GetInfo("t1", "m1", &answer));
  EXPECT_EQ(answer, fired);
  // The task and material ids are logged with no separator between them, and the test pins that
  // text as it stands.
  EXPECT_TRUE(host_.HasLog(6, "task id : t1material id : m1"));
  EXPECT_TRUE(host_.HasLog(6, "adv_ get advertisement info: "));
  EXPECT_TRUE(NoShows().empty());
}

TEST_F(InmeetingAdvertisementsModelTest, BusinessCodeAloneDecidesAReply) {
  // Only the envelope's business code decides: code 0 fires even with HTTP status 500 or 404, and
  // any other code, a body that is not an envelope, a transport failure or invalid UTF-8 leads to
  // no-show reason 3.
  const JsonValue data = MaterialData(MaterialFixture());
  const struct {
    const char* name;
    BackendReply reply;
    bool fired;
  } cases[] = {
      {"code 0 with status 500", BackendReply::Envelope(0, "ok", data, 500),
       true},
      {"code 0 with status 404", BackendReply::Envelope(0, "", data, 404), true},
      {"business error", BackendReply::BusinessError(5, "busy"), false},
      {"business error with data", BackendReply::Envelope(1, "no", data), false},
      {"no envelope", BackendReply::Raw(200, "<html>"), false},
      {"backend not reachable", BackendReply::TransportFailure(0), false},
      {"invalid UTF-8 in the body",
       BackendReply::Raw(200, "{\"code\":0,\"msg\":\"\xff\",\"data\":{}}"), false},
  };
  SetSwitches(Switches());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearRecords();
    backend_.QueueReply(kMaterialDataPath, c.reply);
    host::push::DeliverPush(21, PushText("t1", "m1"));
    FixtureBackend::Pump();
    EXPECT_EQ(received_.size(), c.fired ? 1u : 0u);
    if (!c.fired) {
      EXPECT_EQ(NoShows(),
                (std::vector<std::pair<std::string, std::string>>{{"t1", "3"}}));
      EXPECT_TRUE(
          host_.HasLog(3, "query advertisement material data error:0, msg:"));
    }
  }
  // After the table, a business error for task t7 pins the whole error line, including msg and
  // task id.
  ClearRecords();
  backend_.QueueReply(kMaterialDataPath, BackendReply::BusinessError(5, "busy"));
  host::push::DeliverPush(21, PushText("t7", "m1"));
  FixtureBackend::Pump();
  EXPECT_TRUE(host_.HasLog(
      3, "query advertisement material data error:0, msg:busy, task id: t7"));
}

// Data that does not end up as a JSON object always gives no-show reason 3 with nothing fired or
// kept; the "not json" line appears only when the text fails to parse or there is no data text.
TEST_F(InmeetingAdvertisementsModelTest, DataThatIsNoObjectEndsAtTheNoShowReport) {
  const struct {
    const char* name;
    JsonValue data;
    bool not_json_line;
  } cases[] = {
      {"text", JsonValue("not json"), true},
      {"empty text", JsonValue(""), true},
      {"truncated object text", JsonValue("{\"task_id\": \"t1\""), true},
      {"array text", JsonValue("[1,2]"), false},
      {"array", JsonValue::Array(), false},
      {"number", JsonValue(42), false},
      {"null", JsonValue(), true},  // the layer gives no data text
      {"quoted text", JsonValue("\"quoted\""), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearRecords();
    ReceiveData(c.data, "t5");
    EXPECT_EQ(NoShows(),
              (std::vector<std::pair<std::string, std::string>>{{"t5", "3"}}));
    EXPECT_EQ(host_.HasLog(3, "advertisement is not json, task id: t5"),
              c.not_json_line);
    EXPECT_TRUE(received_.empty());
    EXPECT_FALSE(host_.HasLog("adv_ fire advertisement info"));
  }
  // None of these cases kept a record.
  EXPECT_FALSE(Holds("t1", "m1"));
  // A reply without any data text reads as text that is not JSON.
  ClearRecords();
  // Called directly with a null data pointer; the model treats it like text that is not JSON.
  model()->OnResponseQueryAdvertisementConfigComplete("t6", true, "ok", nullptr);
  EXPECT_TRUE(host_.HasLog(3, "advertisement is not json, task id: t6"));
  // The line is the handler's own, in the model's source unit.
  for (const auto& record : host_.Logs()) {
    if (record.text != "advertisement is not json, task id: t6") continue;
    EXPECT_EQ(record.file, "inmeeting_advertisements_model.cc");
    EXPECT_EQ(record.function, "OnResponseQueryAdvertisementConfigComplete");
  }
  EXPECT_EQ(NoShows(),
            (std::vector<std::pair<std::string, std::string>>{{"t6", "3"}}));
}

// A part that cannot be read falls back alone; the record is still fired and
// kept whole otherwise.
TEST_F(InmeetingAdvertisementsModelTest, UnreadableNestedPartsFallBackAlone) {
  // Base64 of a JSON object whose text holds an invalid UTF-8 byte, so decoding works but parsing
  // fails.
  const std::string bad_utf8 = util::crypto::Encode64("{\"md5\":\"\xff\"}");
  // Builds a picture description as JSON text, with a fixed url and the given content.
  const auto picture = [](const std::string& content) {
    JsonValue description = JsonValue::Object();
    description.Set("url", "https://cdn.zorvan.test/x.png");
    description.Set("content", content);
    return description.ToString();
  };
  const struct {
    const char* name;
    const char* key;
    JsonValue value;
    const char* warning;
    const char* field;
    const char* field_value;
  } cases[] = {
      {"material not json", "easter_egg_material", JsonValue("{url"),
       "material json parse error", "easter_egg_material_fmt", "png"},
      {"material empty", "easter_egg_material", JsonValue(""),
       "material json parse error", "easter_egg_material_url", ""},
      {"material an array", "easter_egg_material", JsonValue("[1]"),
       "material json is not object", "easter_egg_material_md5", ""},
      {"material content not Base64", "easter_egg_material",
       JsonValue(picture("%%%")), "content json parse error",
       "easter_egg_material_url", "https://cdn.zorvan.test/x.png"},
      {"material content invalid UTF-8", "easter_egg_material",
       JsonValue(picture(bad_utf8)), "content json parse error",
       "easter_egg_material_fmt", "png"},
      {"pendant Base64 of bad JSON", "easter_egg_pendant",
       JsonValue(picture(util::crypto::Encode64("{"))),
       "content json parse error", "easter_egg_pendant_fmt", "png"},
      {"pendant a number", "easter_egg_pendant", JsonValue(7),
       "pendant json parse error", "easter_egg_pendant_url", ""},
      {"app box not Base64 JSON", "app_box_open_app_data", JsonValue("@@"),
       "appbox third app json parse error", "open_app_id", ""},
      {"app box an array", "app_box_open_app_data",
       JsonValue(util::crypto::Encode64("[1]")),
       "appbox third app json is not object", "open_app_url", ""},
      {"third app a number", "third_app_data",
       JsonValue(util::crypto::Encode64("12")), "third app json is not object",
       "app_deep_link", ""},
      {"third app invalid UTF-8", "third_app_data", JsonValue(bad_utf8),
       "third app json parse error", "app_h5_link", ""},
      {"logo missing", "ad_logo_data", JsonValue(), nullptr, "ad_logo_text", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearRecords();
    JsonValue data = MaterialData(MaterialFixture());
    data.Set(c.key, c.value);
    // The default task id t1 lets the get below use the same ids as every case.
    ReceiveData(data);

    ASSERT_EQ(received_.size(), 1u);
    const Variant& fired = received_[0];
    // The failing part yields fallback values only for its own fields: the record still has all 41
    // entries, the toast text is unchanged, and no no-show report is sent.
    EXPECT_EQ(fired.Size(), 41u);
    EXPECT_EQ(fired.GetString(c.field), c.field_value);
    EXPECT_EQ(fired.GetString("easter_egg_toast"), "Hello");
    if (c.warning) {
      EXPECT_TRUE(host_.HasLog(3, c.warning));
    }
    EXPECT_TRUE(NoShows().empty());
    Variant answer;
    ASSERT_TRUE(GetInfo("t1", "m1", &answer));
    EXPECT_EQ(answer, fired);
    const Variant ids = Ids("t1", "m1");
    // The record is deleted after each case because a get answers the older of two held records,
    // so without this the next case would read this case's record.
    model_->Call(kInvokeCallDeleteAdvertisementInfo, &ids, nullptr);
  }
}

// Out-of-range numbers are stored without dropping the record: string "30" reads as 0, UINT64_MAX
// stays, a negative end_time reads as 0, and INT64_MIN is kept for tc_type.
TEST_F(InmeetingAdvertisementsModelTest, NumbersOutOfRangeNeverBreakTheRecord) {
  JsonValue data = MaterialData(MaterialFixture());
  data.Set("delay_time", JsonValue(1e300));
  data.Set("easter_egg_show_time", JsonValue(static_cast<uint64_t>(UINT64_MAX)));
  data.Set("pendant_show_time", JsonValue("30"));
  data.Set("start_time", JsonValue(static_cast<uint64_t>(UINT64_MAX)));
  data.Set("end_time", JsonValue(static_cast<int64_t>(-5)));
  data.Set("tc_type", JsonValue(INT64_MIN));
  ReceiveData(data);

  ASSERT_EQ(received_.size(), 1u);
  const Variant& fired = received_[0];
  EXPECT_EQ(fired.Size(), 41u);
  EXPECT_EQ(fired.Get("pendant_show_time")->AsInteger(), 0);
  EXPECT_EQ(fired.Get("start_time")->AsUint64(), UINT64_MAX);
  EXPECT_EQ(fired.Get("end_time")->AsUint64(), 0u);
  EXPECT_EQ(fired.Get("tc_type")->AsInteger(), INT64_MIN);
  EXPECT_TRUE(Holds("t1", "m1"));
}

// Download starts ----------------------------------------------------------

class AdvertisementDownloadStartTest : public InmeetingAdvertisementsModelTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.isValid());
    // The "ads" subdirectory does not exist yet; the first test checks the model creates it.
    dir_ = temp_.path().toStdString() + "/ads";
    host::common_utils::SetAdvertisementPath(dir_);
    // The advertisement path is set before the base SetUp starts the model.
    InmeetingAdvertisementsModelTest::SetUp();
  }


  std::string FileFor(const std::string& url) const {
    // Each picture is saved under the directory with the MD5 of its address as the file name.
    return dir_ + "/" + util::crypto::Md5(url);
  }

  // (url, save path, md5) of every download started so far.
  std::vector<std::vector<std::string>> Started() const {
    std::vector<std::vector<std::string>> out;
    for (const auto& d : host::download::StartedDownloads()) {
      // Every download is started with priority 0 and flags 0; checked for each entry as it is
      // listed.
      EXPECT_EQ(d.priority, 0);
      EXPECT_EQ(d.flags, 0);
      out.push_back({d.url, d.save_path, d.md5});
    }
    return out;
  }

  QTemporaryDir temp_;
  std::string dir_;
};

TEST_F(AdvertisementDownloadStartTest, AnswerStartsBothPicturesIntoFilesNamedByAddress) {
  MaterialFixture fixture;
  // The answer starts the material and pendant downloads, in that order, each with the fixture's
  // md5.
  Receive(fixture);

  EXPECT_TRUE(QDir(QString::fromStdString(dir_)).exists());
  EXPECT_EQ(Started(), (std::vector<std::vector<std::string>>{
                           {fixture.material.url, FileFor(fixture.material.url),
                            fixture.material.md5},
                           {fixture.pendant.url, FileFor(fixture.pendant.url),
                            fixture.pendant.md5}}));
  EXPECT_TRUE(host_.HasLog(6, "adv_ downloading material url: " +
                                  fixture.material.url +
                                  ", md5 : " + fixture.material.md5));
  EXPECT_TRUE(host_.HasLog(6, "adv_ downloading pendant url: " +
                                  fixture.pendant.url +
                                  ", md5 : " + fixture.pendant.md5));
  // Started before the record is fired.
  EXPECT_EQ(received_.size(), 1u);

  // While those are in flight, a later advertisement starts nothing.
  MaterialFixture later;
  later.task_id = "t2";
  later.material.url = "https://cdn.zorvan.test/m2.png";
  // The later answer is still fired, but while two downloads are running it starts none of its
  // own.
  Receive(later);
  EXPECT_EQ(received_.size(), 2u);
  EXPECT_EQ(Started().size(), 2u);

  // Once both have ended, the record answers with its files and the later
  // advertisement's pictures start.
  EXPECT_EQ(host::download::CompleteAll(), 2u);
  FixtureBackend::Pump();
  Variant answer;
  ASSERT_TRUE(GetInfo("t1", "m1", &answer));
  EXPECT_EQ(answer.GetString("easter_egg_material_local_path"),
            FileFor(fixture.material.url));
  EXPECT_EQ(answer.GetString("easter_egg_pendant_local_path"),
            FileFor(fixture.pendant.url));
  const auto started = Started();
  ASSERT_EQ(started.size(), 4u);
  EXPECT_EQ(started[2][0], later.material.url);
  EXPECT_EQ(started[3][0], later.pendant.url);
}

// Kept until a new download succeeds: the kept records may name it.
TEST_F(AdvertisementDownloadStartTest, AnOlderCopyOfTheFileStaysWhileTheDownloadRuns) {
  MaterialFixture fixture;
  // An older file already sits at the material's save path.
  QDir().mkpath(QString::fromStdString(dir_));
  QFile old(QString::fromStdString(FileFor(fixture.material.url)));
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("old");
  old.close();

  Receive(fixture);

  // The model logs that the material exists but still starts both downloads; the old file is not
  // removed.
  EXPECT_TRUE(host_.HasLog(6, "adv_ material exists , path is: " +
                                  FileFor(fixture.material.url)));
  EXPECT_TRUE(old.exists());
  EXPECT_FALSE(host_.HasLog("adv_ pendant exists"));
  EXPECT_EQ(Started().size(), 2u);
}

TEST_F(AdvertisementDownloadStartTest, OnlyPicturesWithAnAddressAreFetched) {
  const struct {
    const char* name;
    std::string material;
    std::string pendant;
    std::vector<std::string> started;
    const char* line;
  } cases[] = {
      {"no pendant", "https://cdn.zorvan.test/a.png", "",
       {"https://cdn.zorvan.test/a.png"}, "adv_ no need to download"},
      {"no material", "", "https://cdn.zorvan.test/b.gif",
       {"https://cdn.zorvan.test/b.gif"}, "adv_ no need to download"},
      // One file, one download: its completion ends both slots.
      {"one address for both", "https://cdn.zorvan.test/c.png",
       "https://cdn.zorvan.test/c.png", {"https://cdn.zorvan.test/c.png"},
       "adv_ pendant shares the material download: "
       "https://cdn.zorvan.test/c.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The model and the download state are rebuilt for every case, so no in-flight download from
    // an earlier case blocks this one's starts.
    Stop();
    host::download::Reset();
    host::download::SetManualMode(true);
    Start();
    ClearRecords();
    MaterialFixture fixture;
    fixture.material.url = c.material;
    fixture.pendant.url = c.pendant;
    Receive(fixture);
    std::vector<std::string> started;
    for (const auto& d : Started()) started.push_back(d[0]);
    EXPECT_EQ(started, c.started);
    EXPECT_TRUE(host_.HasLog(6, c.line));
    EXPECT_EQ(received_.size(), 1u);
  }
}

// Nothing that cannot be downloaded is left marked as in flight: the next
// advertisement starts its own pictures.
TEST_F(AdvertisementDownloadStartTest, ADownloadThatCannotStartLeavesTheSlotsFree) {
  // An empty advertisement path means no download starts; a level 1 line names the address, and
  // the record is still fired.
  host::common_utils::SetAdvertisementPath("");
  Receive(MaterialFixture());
  EXPECT_TRUE(Started().empty());
  EXPECT_TRUE(host_.HasLog(1, "adv_ no advertisement directory, not downloaded: "
                              "https://cdn.zorvan.test/m1.png"));
  EXPECT_EQ(received_.size(), 1u);

  // With the download service unavailable, nothing starts and no "downloading" line is logged.
  host::download::SetServiceAvailable(false);
  ClearRecords();
  Receive(MaterialFixture());
  EXPECT_TRUE(Started().empty());
  EXPECT_FALSE(host_.HasLog("adv_ downloading"));
  EXPECT_EQ(received_.size(), 1u);

  host::download::SetServiceAvailable(true);
  host::common_utils::SetAdvertisementPath(dir_);
  MaterialFixture next;
  next.task_id = "t3";
  Receive(next);
  // Once directory and service are back, the next advertisement starts two downloads, so neither
  // failure left a slot marked in flight.
  EXPECT_EQ(Started().size(), 2u);
}

TEST_F(AdvertisementDownloadStartTest, ModelGoneBeforeTheCompletionIsNeverTold) {
  Receive(MaterialFixture());
  ASSERT_EQ(host::download::Pending().size(), 2u);
  // The model is stopped with two downloads pending; their completions then reach no one and
  // nothing stays in flight.
  Stop();
  EXPECT_EQ(host::download::CompleteAll(), 0u);
  FixtureBackend::Pump();
  EXPECT_EQ(host::download::InFlightCount(), 0u);
}

// Record calls -----------------------------------------------------------

TEST_F(InmeetingAdvertisementsModelTest, GetAnswersTheOlderOfTwoAndDeleteRemovesBoth) {
  // Same ids, different toast text, so the test can tell which of the two records a get answers.
  MaterialFixture older;
  older.easter_egg_toast = "first";
  MaterialFixture newer;
  newer.easter_egg_toast = "second";
  Receive(older);
  Receive(newer);
  ASSERT_EQ(received_.size(), 2u);

  Variant answer;
  ASSERT_TRUE(GetInfo("t1", "m1", &answer));
  EXPECT_EQ(answer.GetString("easter_egg_toast"), "first");

  const Variant ids = Ids("t1", "m1");
  EXPECT_TRUE(model_->Call(kInvokeCallDeleteAdvertisementInfo, &ids, nullptr));
  // One delete call removes both copies, one "deleted t1" line each; a second delete finds nothing
  // and answers false.
  EXPECT_EQ(host_.CountLogs("deleted t1"), 2u);
  EXPECT_FALSE(Holds("t1", "m1"));
  EXPECT_FALSE(model_->Call(kInvokeCallDeleteAdvertisementInfo, &ids, nullptr));
  // A call removes quietly: the push's report and event are not sent.
  EXPECT_TRUE(deleted_.empty());
  EXPECT_TRUE(NoShows().empty());
}

// A refused call writes exactly one level 3 line, leaves the result unchanged and removes nothing.
TEST_F(InmeetingAdvertisementsModelTest, RecordCallsRefuseIncompleteIds) {
  Receive(MaterialFixture());
  Variant task_only;
  task_only.Set("task_id", "t1");
  Variant material_only;
  material_only.Set("material_id", "m1");
  Variant numeric;
  numeric.Set("task_id", 1);
  numeric.Set("material_id", "m1");
  const struct {
    const char* name;
    const Variant* params;
    // The line shows only ids that are strings: the task id, then the material id, joined with no
    // separator, so a numeric task id leaves the task part empty.
    const char* line;
  } cases[] = {
      {"no argument", nullptr, "task id empty : material id empty: "},
      {"not a map", &task_only.AsMap().at("task_id"),
       "task id empty : material id empty: "},
      {"task id alone", &task_only, "task id empty : t1material id empty: "},
      {"material id alone", &material_only,
       "task id empty : material id empty: m1"},
      {"task id not a string", &numeric, "task id empty : material id empty: m1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (int call : {kInvokeCallGetAdvertisementInfo,
                     kInvokeCallDeleteAdvertisementInfo}) {
      host_.ClearLogs();
      Variant result("untouched");
      // Both the get and the delete call are refused for each bad argument.
      EXPECT_FALSE(model_->Call(call, c.params, &result));
      EXPECT_EQ(result, Variant("untouched"));
      ASSERT_EQ(host_.Logs().size(), 1u);
      EXPECT_EQ(host_.Logs()[0].level, 3);
      EXPECT_EQ(host_.Logs()[0].text, c.line);
    }
  }
  EXPECT_TRUE(Holds("t1", "m1"));
}

TEST_F(InmeetingAdvertisementsModelTest, GetWithoutMatchOrHolderAnswersFalse) {
  Receive(MaterialFixture());
  const Variant ids = Ids("t1", "m1");
  host_.ClearLogs();
  // A get with no result holder answers false with a single level 3 line, even though the record
  // is held.
  EXPECT_FALSE(model_->Call(kInvokeCallGetAdvertisementInfo, &ids, nullptr));
  ASSERT_EQ(host_.Logs().size(), 1u);
  EXPECT_EQ(host_.Logs()[0].level, 3);

  Variant result("untouched");
  // A material id that does not match answers false and leaves the result as it was.
  EXPECT_FALSE(GetInfo("t1", "m2", &result));
  EXPECT_EQ(result, Variant("untouched"));
  EXPECT_FALSE(host_.HasLog("adv_ get advertisement info: "));
}

TEST_F(InmeetingAdvertisementsModelTest, CallsOutsideTheTableAnswerFalse) {
  Variant result("untouched");
  const Variant ids = Ids("t1", "m1");
  // Neither a notification id nor the model id is a call the model answers.
  for (int id : {0, 1, -1, kInmeetingAdvertisementsModelId,
                 static_cast<int>(kOnReceiveAdvertisementInfo)}) {
    EXPECT_FALSE(model_->Call(id, &ids, &result));
  }
  EXPECT_EQ(result, Variant("untouched"));
}

// Calls whose services come later answer as they do while nothing is there.
TEST_F(InmeetingAdvertisementsModelTest, LaterCallsAnswerAsWithNothingThereYet) {
  Variant notice;
  notice.Set("notice_type", "1");
  notice.Set("content", "e30=");
  // The notice call is there: a complete notice goes out.
  EXPECT_TRUE(model_->Call(kInvokeCallFunMakeClientEventNotice, &notice, nullptr));
  EXPECT_EQ(backend_.RequestsTo(host::testing::kClientEventNoticePath).size(),
            1u);
  Variant partial;
  partial.Set("notice_type", "1");
  EXPECT_FALSE(
      model_->Call(kInvokeCallFunMakeClientEventNotice, &partial, nullptr));
  EXPECT_TRUE(host_.HasLog(1, "params is illegal"));

  Variant cache("untouched");
  // Answers true and null when given a result holder, false without one.
  EXPECT_TRUE(model_->Call(kInvokeCallFunGetWaitRoomAdInfo, nullptr, &cache));
  EXPECT_TRUE(cache.IsNull());
  EXPECT_FALSE(model_->Call(kInvokeCallFunGetWaitRoomAdInfo, nullptr, nullptr));

  host_.ClearLogs();
  // The query call fails with "meeting_item is empty" when no meeting item is available.
  EXPECT_FALSE(model_->Call(kInvokeCallFunQueryWaitRoomAdInfo, nullptr, nullptr));
  EXPECT_TRUE(host_.HasLog(6, "meeting_item is empty"));
  Variant report;
  report.Set("event_type", 1);
  EXPECT_FALSE(model_->Call(kInvokeCallFunReportWaitRoomAdInfo, nullptr, nullptr));
  EXPECT_FALSE(model_->Call(kInvokeCallFunReportWaitRoomAdInfo, &report, nullptr));
  // Nothing beyond the one notice above.
  EXPECT_EQ(backend_.Requests().size(), 1u);

  // Clearing answers true even when there is no cache map, logging that it is not one.
  EXPECT_TRUE(
      model_->Call(kInvokeCallFunClearCacheWaitRoomAdInfo, nullptr, nullptr));
  EXPECT_TRUE(host_.HasLog(6, "cache_config_ is not map"));

  std::vector<Variant> visibility;
  // Null payloads are recorded as "none" so they can be told apart from a map.
  model_->Subscribe(kNotifyWaitRoomAdVisibility, 7, [&](const Variant* p) {
    visibility.push_back(p ? *p : Variant("none"));
  });
  Variant shown;
  shown.Set("WaitRoomAdUiDataFields_kBooleanShowAdvertisement", true);
  EXPECT_TRUE(
      model_->Call(kInvokeCallFunNotifyWaitRoomAdVisibility, &shown, nullptr));
  EXPECT_TRUE(
      model_->Call(kInvokeCallFunNotifyWaitRoomAdVisibility, nullptr, nullptr));
  // The visibility call forwards its parameters as they are, a null included, to subscribers.
  EXPECT_EQ(visibility, (std::vector<Variant>{shown, Variant("none")}));
}

// No-show report ---------------------------------------------------------

TEST(NoEasterEggShowReasonTest, OneEventPerCallWithTheReasonAsText) {
  // Only the report function is tested, against the host alone: one event per call with api "base"
  // and the reason as decimal text, negative numbers and an empty task id included.
  FakeHost host;
  const struct {
    int reason;
    const char* task_id;
    const char* text;
  } cases[] = {{3, "t9", "3"}, {14, "x", "14"}, {3, "", "3"}, {-1, "t", "-1"}};
  for (const auto& c : cases) {
    ReportNoEasterEggShowReason(c.reason, c.task_id);
  }
  // A repeat of the first case still adds its own event; reports are never merged.
  ReportNoEasterEggShowReason(3, "t9");
  const auto events = host.AnalyticsNamed(kNoShow);
  ASSERT_EQ(events.size(), 5u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(events[i].api, "base");
    EXPECT_EQ(events[i].properties,
              (std::map<std::string, std::string>{
                  {"task_id", cases[i].task_id},
                  {"no_easteregg_show_reason", cases[i].text}}));
  }
  // Reporting writes no log line.
  EXPECT_TRUE(host.Logs().empty());
}

}  // namespace
}  // namespace advertisements
