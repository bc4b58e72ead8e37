// The advertisement query service against the fixture backend: the two
// request forms on the wire, the verdict handed to the delegate, and what
// happens to replies that arrive late, out of order or after their receiver.
#include "advertisements/inmeeting_model/inmeeting_advertisement_service.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "advertisements/inmeeting_model/inmeeting_query_advertisement_config_request.h"
#include "host/base/scope_control.h"
#include "host/common/signal_control.h"
#include "host/testing/fake_host.h"
#include "host/testing/fixture_backend.h"
#include "host/testing/material_fixture.h"
#include "tests/module/module_test_support.h"

namespace advertisements {
namespace {

using base::json::JsonValue;
using host::testing::BackendReply;
using host::testing::FixtureBackend;
using host::testing::kMaterialDataPath;
using host::testing::MaterialData;
using host::testing::MaterialFixture;
using host::testing::ServerRequest;

// One recorded config callback. data is "" and data_is_string is false when the callback passed
// null.
struct ConfigReply {
  std::string task_id;
  bool success = false;
  std::string msg;
  std::string data;
  bool data_is_string = false;
};

struct BizReply {
  bool is_succeed = false;
  std::string msg;
  std::string data;
};

// Appends each callback's arguments, then runs on_reply, so a test can act from inside a reply,
// such as ending the singleton scope.
class RecordingDelegate : public IInMeetingAdvertisementServiceDelegate {
 public:
  void OnResponseQueryAdvertisementConfigComplete(
      const std::string& task_id, bool success, const std::string& msg,
      const JsonValue* data) override {
    config.push_back({task_id, success, msg, data ? data->AsString() : "",
                      data && data->IsString()});
    if (on_reply) on_reply();
  }
  void OnResponseQueryAdByBizIdComplete(bool is_succeed,
                                        const std::string& msg,
                                        const std::string& data) override {
    biz.push_back({is_succeed, msg, data});
    if (on_reply) on_reply();
  }

  std::vector<ConfigReply> config;
  std::vector<BizReply> biz;
  std::function<void()> on_reply;
};

// Only the task id varies. The log line checked later shows the meeting_id, 555, under m_id.
PluginInMeetingQueryAdvertisementReqInfo Query(const std::string& task_id) {
  PluginInMeetingQueryAdvertisementReqInfo info;
  info.task_id = task_id;
  info.material_id = "m1";
  info.meeting_id = "555";
  info.tc_type = "2";
  return info;
}

class InMeetingAdvertisementServiceTest : public ::testing::Test {
 protected:
  // QCoreApplication keeps references to argc and argv. The members are declared before app_, so
  // they outlive it. An existing instance is reused.
  InMeetingAdvertisementServiceTest() {
    // Answers travel on the Qt event loop.
    if (!QCoreApplication::instance()) {
      app_ = std::make_unique<QCoreApplication>(argc_, argv_);
    }
    service_ = InMeetingAdvertisementService::GetInstance();
    service_->SetDelegate(&delegate_);
  }
  // Ending and reloading the scope means the next test gets a new service singleton instead of
  // this one with its delegate.
  ~InMeetingAdvertisementServiceTest() override { testing::EndSingletonScopeAndReload(); }

  // Delivers the backend's pending replies on the event loop and returns how many were delivered.
  static size_t Pump() { return FixtureBackend::Pump(); }

  // The source unit that wrote the first line containing `text`.
  std::string FileOfLog(const std::string& text) const {
    for (const auto& record : host_.Logs()) {
      if (record.text.find(text) != std::string::npos) return record.file;
    }
    return "";
  }

  int argc_ = 1;
  char arg0_[8] = "tests";
  char* argv_[2] = {arg0_, nullptr};
  std::unique_ptr<QCoreApplication> app_;
  host::testing::FakeHost host_;
  FixtureBackend backend_;
  RecordingDelegate delegate_;
  InMeetingAdvertisementService* service_ = nullptr;
};

// The material form is a signed POST with exactly these parameters in this order and no body. The
// delegate is never called inside QueryAdvertisementConfig, only once Pump delivers the reply.
// After delivery nothing is left in flight.
TEST_F(InMeetingAdvertisementServiceTest, ByAdvertisementFormIsSignedWithItsParams) {
  backend_.SetRoute(kMaterialDataPath,
                    host::testing::MaterialReply(MaterialFixture()));
  ASSERT_TRUE(service_->QueryAdvertisementConfig(Query("t1")));

  ASSERT_EQ(backend_.Requests().size(), 1u);
  const ServerRequest& seen = backend_.Requests()[0];
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.path, kMaterialDataPath);
  EXPECT_EQ(seen.ParamNames(),
            (std::vector<std::string>{"task_id", "material_id", "tc_type",
                                      "meeting_id", "version"}));
  EXPECT_EQ(seen.Param("task_id"), "t1");
  EXPECT_EQ(seen.Param("material_id"), "m1");
  EXPECT_EQ(seen.Param("tc_type"), "2");
  EXPECT_EQ(seen.Param("meeting_id"), "555");
  EXPECT_EQ(seen.Param("version"), "1.0");
  EXPECT_FALSE(seen.has_body);
  EXPECT_TRUE(seen.common_params_valid && seen.signature_valid &&
              seen.token_valid && seen.app_uid_valid);
  const std::string line =
      "[adv] request easter egg info with t_id: t1, m_id: 555, tc_type: 2";
  EXPECT_TRUE(host_.HasLog(6, line));
  EXPECT_EQ(FileOfLog(line), "inmeeting_advertisement_service.cc");

  EXPECT_TRUE(delegate_.config.empty()) << "never answered inside the call";
  Pump();
  ASSERT_EQ(delegate_.config.size(), 1u);
  EXPECT_EQ(delegate_.config[0].task_id, "t1");
  EXPECT_TRUE(delegate_.config[0].success);
  EXPECT_EQ(delegate_.config[0].msg, "ok");
  EXPECT_TRUE(delegate_.config[0].data_is_string);
  EXPECT_EQ(delegate_.config[0].data, MaterialData(MaterialFixture()).ToString());
  EXPECT_EQ(host::signal::InFlightCount(), 0u);
}

// The biz-id form puts bm_id as an integer in a JSON body. It adds parameters only when they are
// an object; null, an array and a string are left out. It sends no URL parameters and no
// signature, but keeps app uid, common parameters and token.
TEST_F(InMeetingAdvertisementServiceTest, ByBizIdFormCarriesOnlyAnObjectAsParameters) {
  JsonValue meeting = JsonValue::Object();
  meeting.Set("meeting_id", "555");
  meeting.Set("creator_uid", "u1");
  JsonValue array = JsonValue::Array();
  array.Append(JsonValue(1));
  JsonValue text("meeting_id=555");
  struct Case {
    const char* name;
    JsonValue* parameters;
    bool carried;
  };
  const std::vector<Case> cases = {
      {"none", nullptr, false},
      {"object", &meeting, true},
      {"array", &array, false},
      {"string", &text, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Logs are cleared per case, so HasLog sees only this case's request line.
    host_.ClearLogs();
    ASSERT_TRUE(service_->QueryAdvertisementConfigByBizId(40, c.parameters));
    const ServerRequest* seen = backend_.LastRequest();
    ASSERT_NE(seen, nullptr);
    JsonValue expected = JsonValue::Object();
    expected.Set("bm_id", JsonValue(40));
    if (c.carried) expected.Set("parameters", meeting);
    EXPECT_TRUE(seen->has_body);
    EXPECT_EQ(seen->body, expected.ToStyledString());
    EXPECT_TRUE(seen->BodyJson()["bm_id"].IsInteger());
    EXPECT_TRUE(seen->params.empty());
    EXPECT_FALSE(seen->with_sign);
    EXPECT_TRUE(seen->with_app_uid && seen->with_common_params &&
                seen->with_token);
    EXPECT_EQ(seen->method, "POST");
    EXPECT_EQ(seen->path, kMaterialDataPath);
    const std::string line = "request params : " + expected.ToStyledString();
    EXPECT_TRUE(host_.HasLog(6, line));
    EXPECT_EQ(FileOfLog("request params : "),
              "inmeeting_query_advertisement_config_request.cc");
  }
  // Nothing is logged by the service for this form.
  EXPECT_FALSE(host_.HasLog("[adv] request easter egg info"));
  // One Pump answers all four requests, one biz callback per case.
  Pump();
  EXPECT_EQ(delegate_.biz.size(), cases.size());
}

// success_line says whether the request should log its success line for this reply.
struct VerdictCase {
  const char* name;
  BackendReply reply;
  bool success;
  std::string msg;
  std::string data;
  bool success_line;
};

// success follows the business code alone. Code 0 with HTTP 500 still succeeds but logs no success
// line, and text data is passed through as is. An unreachable backend or a body that is not JSON
// gives false with an empty msg and data.
std::vector<VerdictCase> VerdictCases() {
  JsonValue data = JsonValue::Object();
  data.Set("task_id", "t1");
  return {
      {"ok", BackendReply::Envelope(0, "ok", data), true, "ok",
       "{\"task_id\":\"t1\"}", true},
      {"code 0 with status 500", BackendReply::Envelope(0, "ok", data, 500),
       true, "ok", "{\"task_id\":\"t1\"}", false},
      {"code 0 with text data", BackendReply::Envelope(0, "ok", "abc"), true,
       "ok", "abc", false},
      {"business error", BackendReply::BusinessError(5, "busy"), false, "busy",
       "", false},
      {"business error with data", BackendReply::Envelope(7, "no", data),
       false, "no", "{\"task_id\":\"t1\"}", false},
      {"unreachable", BackendReply::TransportFailure(0), false, "", "", false},
      {"body not json", BackendReply::Raw(200, "<html>"), false, "", "",
       false},
  };
}

TEST_F(InMeetingAdvertisementServiceTest, VerdictIsTheBusinessCodeAlone) {
  const std::string success_line = "query advertisement material data success : ";
  for (const VerdictCase& c : VerdictCases()) {
    SCOPED_TRACE(c.name);
    delegate_.config.clear();
    delegate_.biz.clear();
    host_.ClearLogs();
    // Two replies are queued because both forms are sent per case. Each form's callback must see
    // the same verdict, and a success line is counted twice.
    backend_.QueueReply(kMaterialDataPath, c.reply);
    backend_.QueueReply(kMaterialDataPath, c.reply);
    ASSERT_TRUE(service_->QueryAdvertisementConfig(Query("t1")));
    ASSERT_TRUE(service_->QueryAdvertisementConfigByBizId(40, nullptr));
    Pump();

    ASSERT_EQ(delegate_.config.size(), 1u);
    EXPECT_EQ(delegate_.config[0].task_id, "t1");
    EXPECT_EQ(delegate_.config[0].success, c.success);
    EXPECT_EQ(delegate_.config[0].msg, c.msg);
    EXPECT_EQ(delegate_.config[0].data, c.data);
    EXPECT_TRUE(delegate_.config[0].data_is_string);
    ASSERT_EQ(delegate_.biz.size(), 1u);
    EXPECT_EQ(delegate_.biz[0].is_succeed, c.success);
    EXPECT_EQ(delegate_.biz[0].msg, c.msg);
    EXPECT_EQ(delegate_.biz[0].data, c.data);
    EXPECT_EQ(host_.CountLogs(success_line), c.success_line ? 2u : 0u);
    if (c.success_line) {
      EXPECT_TRUE(host_.HasLog(6, success_line));
      EXPECT_EQ(FileOfLog(success_line),
                "inmeeting_query_advertisement_config_request.cc");
    }
  }
}

TEST_F(InMeetingAdvertisementServiceTest, RepliesOutOfOrderKeepTheirOwnTaskIds) {
  backend_.SetRoute(kMaterialDataPath, [](const ServerRequest& request) {
    JsonValue data = JsonValue::Object();
    data.Set("task_id", request.Param("task_id"));
    return BackendReply::Success(data);
  });
  // Replies are held and then released in the order 2, 0, 1. Delivery follows release, as t3, t1,
  // t2, and each reply carries its own request's task id rather than one from send order.
  backend_.SetHoldReplies(true);
  ASSERT_TRUE(service_->QueryAdvertisementConfig(Query("t1")));
  ASSERT_TRUE(service_->QueryAdvertisementConfig(Query("t2")));
  ASSERT_TRUE(service_->QueryAdvertisementConfig(Query("t3")));
  const std::vector<uint64_t> held = backend_.HeldRequestIds();
  ASSERT_EQ(held.size(), 3u);

  for (const size_t index : {2u, 0u, 1u}) {
    ASSERT_TRUE(backend_.Release(held[index]));
    Pump();
  }
  ASSERT_EQ(delegate_.config.size(), 3u);
  const std::vector<std::string> order = {"t3", "t1", "t2"};
  for (size_t i = 0; i < order.size(); ++i) {
    EXPECT_EQ(delegate_.config[i].task_id, order[i]);
    EXPECT_EQ(delegate_.config[i].data,
              "{\"task_id\":\"" + order[i] + "\"}");
  }
  EXPECT_EQ(host::signal::InFlightCount(), 0u);
}

TEST_F(InMeetingAdvertisementServiceTest, RefusedQueryIsNeverAnswered) {
  backend_.SetRoute(kMaterialDataPath,
                    host::testing::MaterialReply(MaterialFixture()));
  // The two refused runs both return false, never reach the delegate and leave nothing in flight.
  // The next query is answered normally.
  backend_.RefuseNextRuns(2);
  EXPECT_FALSE(service_->QueryAdvertisementConfig(Query("t1")));
  EXPECT_FALSE(service_->QueryAdvertisementConfigByBizId(40, nullptr));
  Pump();
  EXPECT_TRUE(delegate_.config.empty());
  EXPECT_TRUE(delegate_.biz.empty());
  EXPECT_EQ(host::signal::InFlightCount(), 0u);

  EXPECT_TRUE(service_->QueryAdvertisementConfig(Query("t2")));
  Pump();
  ASSERT_EQ(delegate_.config.size(), 1u);
  EXPECT_EQ(delegate_.config[0].task_id, "t2");
}

TEST_F(InMeetingAdvertisementServiceTest, ReplyAfterTheDelegateIsGoneIsDropped) {
  backend_.SetRoute(kMaterialDataPath,
                    host::testing::MaterialReply(MaterialFixture()));
  ASSERT_TRUE(service_->QueryAdvertisementConfig(Query("t1")));
  ASSERT_TRUE(service_->QueryAdvertisementConfigByBizId(40, nullptr));
  // Both replies arrive with no delegate. Each is dropped and logs "Please set delegate!" once, at
  // level 1.
  service_->SetDelegate(nullptr);
  Pump();
  EXPECT_TRUE(delegate_.config.empty());
  EXPECT_TRUE(delegate_.biz.empty());
  EXPECT_EQ(host_.CountLogs("Please set delegate!"), 2u);
  EXPECT_TRUE(host_.HasLog(1, "Please set delegate!"));
  EXPECT_EQ(host::signal::InFlightCount(), 0u);
}

TEST_F(InMeetingAdvertisementServiceTest, ClearingADelegateLeavesItsSuccessorInPlace) {
  RecordingDelegate successor;
  service_->SetDelegate(&successor);
  // ClearDelegate clears only when given the current delegate. SetDelegate(nullptr) clears
  // unconditionally.
  service_->ClearDelegate(&delegate_);
  EXPECT_EQ(service_->delegate(), &successor);
  service_->ClearDelegate(&successor);
  EXPECT_EQ(service_->delegate(), nullptr);
  service_->SetDelegate(&delegate_);
  service_->SetDelegate(nullptr);
  EXPECT_EQ(service_->delegate(), nullptr);
}

// The service's code may be unloaded right after it is gone: no reply,
// answered already or still held by the backend, may reach it.
TEST_F(InMeetingAdvertisementServiceTest, TheServiceGoingCancelsItsRequestsInFlight) {
  backend_.SetRoute(kMaterialDataPath,
                    host::testing::MaterialReply(MaterialFixture()));
  // Two replies are delivered without hold and one is held before the scope ends. Only the held
  // one is recorded as cancelled, so ReleaseAll finds nothing. Pumping afterwards delivers nothing
  // and does not recreate the service.
  ASSERT_TRUE(service_->QueryAdvertisementConfig(Query("t1")));
  ASSERT_TRUE(service_->QueryAdvertisementConfigByBizId(40, nullptr));
  backend_.SetHoldReplies(true);
  ASSERT_TRUE(service_->QueryAdvertisementConfig(Query("t2")));
  base::EndSingletonScope();
  EXPECT_EQ(InMeetingAdvertisementService::GetExistingInstance(), nullptr);
  EXPECT_EQ(backend_.CancelledIds().size(), 1u);
  EXPECT_EQ(backend_.ReleaseAll(), 0u);
  Pump();
  EXPECT_TRUE(delegate_.config.empty());
  EXPECT_TRUE(delegate_.biz.empty());
  EXPECT_FALSE(host_.HasLog("service has released"));
  EXPECT_EQ(host::signal::InFlightCount(), 0u);
  // The replies did not bring the service back.
  EXPECT_EQ(InMeetingAdvertisementService::GetExistingInstance(), nullptr);
}

// The delegate ends the scope while handling t1's reply. t2's reply is never delivered, and no
// release message is logged.
TEST_F(InMeetingAdvertisementServiceTest, DelegateMayEndTheScopeInsideItsReply) {
  backend_.SetRoute(kMaterialDataPath,
                    host::testing::MaterialReply(MaterialFixture()));
  delegate_.on_reply = [] { base::EndSingletonScope(); };
  ASSERT_TRUE(service_->QueryAdvertisementConfig(Query("t1")));
  ASSERT_TRUE(service_->QueryAdvertisementConfig(Query("t2")));
  Pump();
  ASSERT_EQ(delegate_.config.size(), 1u);
  EXPECT_EQ(delegate_.config[0].task_id, "t1");
  // The second reply was on its way; the service cancelled it as it went.
  EXPECT_FALSE(host_.HasLog("service has released"));
  EXPECT_EQ(host::signal::InFlightCount(), 0u);
}

// A request run with no callback still takes its reply. It logs no success line and is no longer
// running afterwards. InitData returns the request itself.
TEST_F(InMeetingAdvertisementServiceTest, RequestWithoutRunCallbackIsAnsweredSilently) {
  backend_.SetRoute(kMaterialDataPath,
                    host::testing::MaterialReply(MaterialFixture()));
  auto request = std::make_shared<InMeetingQueryAdvertisementConfigRequest>();
  EXPECT_EQ(request->InitData(Query("t1")), request.get());
  ASSERT_TRUE(request->Run(nullptr));
  Pump();
  EXPECT_FALSE(host_.HasLog("query advertisement material data success"));
  EXPECT_FALSE(request->is_running());
}

// The scope is ended first so that no instance exists. Eight threads then call GetInstance at
// once, and all must get the same instance, adding exactly one scoped singleton.
TEST(InMeetingAdvertisementServiceSingletonTest, CreatedOnceUntilTheScopeEnds) {
  host::testing::FakeHost host;
  base::EndSingletonScope();
  EXPECT_EQ(InMeetingAdvertisementService::GetExistingInstance(), nullptr);
  const size_t before = base::ScopeSingletonCount();

  constexpr int kThreads = 8;
  std::vector<InMeetingAdvertisementService*> seen(kThreads, nullptr);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back(
        [&seen, i] { seen[i] = InMeetingAdvertisementService::GetInstance(); });
  }
  for (auto& thread : threads) thread.join();
  const std::set<InMeetingAdvertisementService*> distinct(seen.begin(),
                                                         seen.end());
  ASSERT_EQ(distinct.size(), 1u);
  InMeetingAdvertisementService* first = seen[0];
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(InMeetingAdvertisementService::GetInstance(), first);
  EXPECT_EQ(InMeetingAdvertisementService::GetExistingInstance(), first);
  EXPECT_EQ(base::ScopeSingletonCount(), before + 1);
  EXPECT_EQ(first->delegate(), nullptr);

  RecordingDelegate delegate;
  first->SetDelegate(&delegate);
  // Ending the scope drops the instance. The next GetInstance builds a new one without the old
  // delegate. The reload at the end restores state for later tests.
  base::EndSingletonScope();
  EXPECT_EQ(InMeetingAdvertisementService::GetExistingInstance(), nullptr);
  InMeetingAdvertisementService* again =
      InMeetingAdvertisementService::GetInstance();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->delegate(), nullptr);
  testing::EndSingletonScopeAndReload();
}

}  // namespace
}  // namespace advertisements
