// Client event notices against the fixture backend: the request on the wire,
// the reply handed to the sender, the one-at-a-time rule, and replies that
// come after their sender, or never. Then the model's call, driven the way
// the easter egg drives it.
#include "advertisements/inmeeting_model/advertisements_service.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "advertisements/inmeeting_model/advertisement_client_event_notice_request.h"
#include "advertisements/inmeeting_model/inmeeting_advertisements_model.h"
#include "advertisements/module/advertisements_module.h"
#include "base/json/json_value.h"
#include "base/variant/variant.h"
#include "framework/module/module_runtime.h"
#include "host/base/scope_control.h"
#include "host/common/signal_control.h"
#include "host/framework/module_service_control.h"
#include "host/testing/fake_host.h"
#include "host/testing/fixture_backend.h"
#include "host/testing/scoped_application.h"
#include "host/testing/material_fixture.h"
#include "util/crypto.h"

namespace advertisements {
namespace {

using base::json::JsonValue;
using base::variant::Variant;
using host::testing::BackendReply;
using host::testing::FixtureBackend;
using host::testing::ServerRequest;
using ClientEventNoticeParam = AdvertisementsService::ClientEventNoticeParam;
using NoticeCallback = AdvertisementsService::NoticeCallback;

static_assert(std::string_view(kClientEventNoticePath) ==
              host::testing::kClientEventNoticePath);

struct NoticeReply {
  int status_code = 0;
  long biz_code = 0;
  std::string msg;
};

using host::testing::ScopedApplication;

class ClientEventNoticeServiceTest : public ::testing::Test {
 protected:
  ClientEventNoticeServiceTest()
      : service_(AdvertisementsService::GetInstance()) {}
  ~ClientEventNoticeServiceTest() override { base::EndSingletonScope(); }

  // A callback that records into `replies`.
  static NoticeCallback Into(std::vector<NoticeReply>* replies) {
    return [replies](int status_code, long biz_code, std::string msg) {
      replies->push_back({status_code, biz_code, msg});
    };
  }

  int Send(const std::string& notice_type, NoticeCallback callback) {
    return service_->MakeAdvertisementClientEventNotice(
        {notice_type, "e30="}, std::move(callback));
  }

  size_t NoticesSeen() const {
    return backend_.RequestsTo(kClientEventNoticePath).size();
  }

  // The source unit that wrote the first line containing `text`.
  std::string FileOfLog(const std::string& text) const {
    for (const auto& record : host_.Logs()) {
      if (record.text.find(text) != std::string::npos) return record.file;
    }
    return "";
  }

  ScopedApplication app_;
  host::testing::FakeHost host_;
  FixtureBackend backend_;
  AdvertisementsService* service_;
};

TEST_F(ClientEventNoticeServiceTest, NoticeGoesOutAsSignedPostWithItsTwoParams) {
  backend_.SetRoute(kClientEventNoticePath, BackendReply::Success(JsonValue()));
  // Base64 text carries characters that the query must escape.
  const ClientEventNoticeParam param{"2", "eyJh+/9=&x%"};
  std::vector<NoticeReply> replies;
  ASSERT_EQ(service_->MakeAdvertisementClientEventNotice(param, Into(&replies)),
            kClientEventNoticeSent);

  ASSERT_EQ(backend_.Requests().size(), 1u);
  const ServerRequest& seen = backend_.Requests()[0];
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.path, kClientEventNoticePath);
  EXPECT_EQ(seen.ParamNames(),
            (std::vector<std::string>{"notice_type", "content"}));
  EXPECT_EQ(seen.Param("notice_type"), "2");
  EXPECT_EQ(seen.Param("content"), "eyJh+/9=&x%");
  EXPECT_FALSE(seen.has_body);
  // No headers or time-out of its own.
  const std::vector<host::signal::RecordedRequest> built =
      host::signal::RecordedRequests();
  ASSERT_EQ(built.size(), 1u);
  EXPECT_EQ(built[0].request.url,
            host::signal::GetBaseUrl() + kClientEventNoticePath);
  EXPECT_TRUE(built[0].request.headers.empty());
  EXPECT_EQ(built[0].request.timeout_ms, 0);
  EXPECT_TRUE(seen.with_app_uid && seen.with_common_params &&
              seen.with_token && seen.with_sign);
  EXPECT_TRUE(seen.app_uid_valid && seen.common_params_valid &&
              seen.token_valid && seen.signature_valid);
  EXPECT_TRUE(service_->has_pending_notice());

  EXPECT_TRUE(replies.empty()) << "never answered inside the call";
  FixtureBackend::Pump();
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].status_code, 200);
  EXPECT_EQ(replies[0].biz_code, 0);
  EXPECT_EQ(replies[0].msg, "ok");
  EXPECT_FALSE(host_.HasLog("result.status_code"));
  EXPECT_FALSE(service_->has_pending_notice());
  EXPECT_EQ(host::signal::InFlightCount(), 0u);
}

TEST_F(ClientEventNoticeServiceTest, EveryReplyReachesTheSenderAndEndsThePending) {
  struct Case {
    const char* name;
    BackendReply reply;
    int status_code;
    long biz_code;
    const char* msg;  // null: not looked at
  };
  const std::vector<Case> cases = {
      {"success", BackendReply::Success(JsonValue("x")), 200, 0, "ok"},
      {"business error", BackendReply::BusinessError(5, "denied"), 200, 5,
       "denied"},
      {"server error", BackendReply::Envelope(0, "ok", JsonValue(), 500), 500,
       0, "ok"},
      {"unreachable", BackendReply::TransportFailure(0), 0,
       zorvansdk::plugin::kBizCodeNoEnvelope, nullptr},
      {"no envelope", BackendReply::Raw(200, "<html>"), 200,
       zorvansdk::plugin::kBizCodeNoEnvelope, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_.ClearLogs();
    backend_.QueueReply(kClientEventNoticePath, c.reply);
    std::vector<NoticeReply> replies;
    ASSERT_EQ(Send("1", Into(&replies)), kClientEventNoticeSent);
    FixtureBackend::Pump();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].status_code, c.status_code);
    EXPECT_EQ(replies[0].biz_code, c.biz_code);
    if (c.msg) {
      EXPECT_EQ(replies[0].msg, c.msg);
    }
    const bool good = c.status_code == 200 && c.biz_code == 0;
    const std::string warning = "result.status_code: " +
                                std::to_string(c.status_code) +
                                " ,biz_code: " + std::to_string(c.biz_code);
    EXPECT_EQ(host_.HasLog(3, warning), !good) << warning;
    if (!good) {
      EXPECT_EQ(FileOfLog(warning),
                "advertisement_client_event_notice_request.cc");
    }
    EXPECT_FALSE(service_->has_pending_notice());
  }
  EXPECT_EQ(NoticesSeen(), cases.size());
}

TEST_F(ClientEventNoticeServiceTest, NoticeWhilePendingIsDroppedUntilTheReply) {
  backend_.SetHoldReplies(true);
  backend_.SetRoute(kClientEventNoticePath, BackendReply::Success(JsonValue()));
  std::vector<NoticeReply> first;
  std::vector<NoticeReply> second;
  ASSERT_EQ(Send("1", Into(&first)), kClientEventNoticeSent);
  EXPECT_EQ(Send("2", Into(&second)), kClientEventNoticePending);
  EXPECT_TRUE(host_.HasLog(3, "is requesting"));
  EXPECT_EQ(FileOfLog("is requesting"), "advertisements_service.cc");
  EXPECT_EQ(NoticesSeen(), 1u) << "the second is not queued either";

  EXPECT_EQ(backend_.ReleaseAll(), 1u);
  FixtureBackend::Pump();
  EXPECT_EQ(first.size(), 1u);
  EXPECT_TRUE(second.empty());

  std::vector<NoticeReply> third;
  EXPECT_EQ(Send("1", Into(&third)), kClientEventNoticeSent);
  EXPECT_EQ(NoticesSeen(), 2u);
  backend_.ReleaseAll();
  FixtureBackend::Pump();
  EXPECT_EQ(third.size(), 1u);
  EXPECT_TRUE(second.empty());
}

// A refused send is never answered, so it must not stay pending.
TEST_F(ClientEventNoticeServiceTest, RefusedSendLeavesTheNextNoticeFree) {
  backend_.SetRoute(kClientEventNoticePath, BackendReply::Success(JsonValue()));
  backend_.RefuseNextRuns(1);
  auto token = std::make_shared<int>(0);
  bool called = false;
  EXPECT_EQ(Send("1", [token, &called](int, long, std::string) {
              called = true;
            }),
            kClientEventNoticeNotTaken);
  EXPECT_FALSE(service_->has_pending_notice());
  EXPECT_EQ(token.use_count(), 1) << "nothing keeps the refused callback";
  EXPECT_FALSE(host_.HasLog("is requesting"));

  std::vector<NoticeReply> next;
  EXPECT_EQ(Send("1", Into(&next)), kClientEventNoticeSent);
  FixtureBackend::Pump();
  EXPECT_FALSE(called);
  EXPECT_EQ(next.size(), 1u);
  EXPECT_EQ(backend_.refused_count(), 1u);
  EXPECT_EQ(NoticesSeen(), 1u);
}

TEST_F(ClientEventNoticeServiceTest, MissingCallbackIsToldAtTheReplyAndStillEnds) {
  backend_.SetRoute(kClientEventNoticePath, BackendReply::Success(JsonValue()));
  ASSERT_EQ(Send("1", NoticeCallback()), kClientEventNoticeSent);
  EXPECT_FALSE(host_.HasLog("please set callback!"));
  FixtureBackend::Pump();
  EXPECT_TRUE(host_.HasLog(3, "please set callback!"));
  EXPECT_EQ(FileOfLog("please set callback!"), "advertisements_service.cc");
  EXPECT_FALSE(service_->has_pending_notice());
}

TEST_F(ClientEventNoticeServiceTest, CancelStopsThePendingNoticeForGood) {
  service_->CancelClientEventNotice();  // idle: nothing to stop
  EXPECT_TRUE(backend_.CancelledIds().empty());

  backend_.SetHoldReplies(true);
  backend_.SetRoute(kClientEventNoticePath, BackendReply::Success(JsonValue()));
  auto token = std::make_shared<int>(0);
  bool called = false;
  ASSERT_EQ(Send("1", [token, &called](int, long, std::string) {
              called = true;
            }),
            kClientEventNoticeSent);
  const uint64_t id = backend_.LastRequest()->id;
  service_->CancelClientEventNotice();
  EXPECT_FALSE(service_->has_pending_notice());
  EXPECT_EQ(backend_.CancelledIds(), std::vector<uint64_t>{id});
  EXPECT_EQ(token.use_count(), 1) << "the callback is let go at once";

  backend_.ReleaseAll();
  FixtureBackend::Pump();
  EXPECT_FALSE(called);
  EXPECT_EQ(host::signal::InFlightCount(), 0u);

  std::vector<NoticeReply> next;
  EXPECT_EQ(Send("1", Into(&next)), kClientEventNoticeSent);
  backend_.ReleaseAll();
  FixtureBackend::Pump();
  EXPECT_EQ(next.size(), 1u);
}

TEST_F(ClientEventNoticeServiceTest, TheServiceGoingCancelsItsPendingNotice) {
  backend_.SetHoldReplies(true);
  backend_.SetRoute(kClientEventNoticePath, BackendReply::Success(JsonValue()));
  bool called = false;
  ASSERT_EQ(Send("1", [&called](int, long, std::string) { called = true; }),
            kClientEventNoticeSent);

  base::EndSingletonScope();
  host_.ClearLogs();
  // The service cancelled its pending notice as it went.
  EXPECT_EQ(backend_.CancelledIds().size(), 1u);
  EXPECT_EQ(backend_.ReleaseAll(), 0u);
  FixtureBackend::Pump();
  EXPECT_FALSE(called);
  EXPECT_FALSE(host_.HasLog("please set callback!"));
  EXPECT_EQ(host::signal::InFlightCount(), 0u);

  // The next instance starts idle.
  service_ = AdvertisementsService::GetInstance();
  EXPECT_FALSE(service_->has_pending_notice());
  std::vector<NoticeReply> next;
  EXPECT_EQ(Send("1", Into(&next)), kClientEventNoticeSent);
  backend_.ReleaseAll();
  FixtureBackend::Pump();
  EXPECT_EQ(next.size(), 1u);
}

// A transport that lets the notice go unanswered (a backend that goes with
// the answer still held) ends the pending state like a refused send.
TEST_F(ClientEventNoticeServiceTest, NoticeLetGoWithoutAnAnswerFreesTheNext) {
  bool called = false;
  {
    FixtureBackend dropping;
    dropping.SetHoldReplies(true);
    ASSERT_EQ(Send("1", [&called](int, long, std::string) { called = true; }),
              kClientEventNoticeSent);
    ASSERT_TRUE(service_->has_pending_notice());
  }
  FixtureBackend::Pump();
  EXPECT_FALSE(called);
  EXPECT_FALSE(service_->has_pending_notice());
  EXPECT_EQ(host::signal::InFlightCount(), 0u);

  backend_.SetRoute(kClientEventNoticePath, BackendReply::Success(JsonValue()));
  std::vector<NoticeReply> next;
  EXPECT_EQ(Send("2", Into(&next)), kClientEventNoticeSent);
  FixtureBackend::Pump();
  EXPECT_EQ(next.size(), 1u);
}

// While the sender's callback runs, its notice is still the pending one.
TEST_F(ClientEventNoticeServiceTest, NoticeOfferedFromTheCallbackIsRefused) {
  backend_.SetRoute(kClientEventNoticePath, BackendReply::Success(JsonValue()));
  int offered = -1;
  ASSERT_EQ(Send("1",
                 [this, &offered](int, long, std::string) {
                   offered = Send("2", NoticeCallback());
                 }),
            kClientEventNoticeSent);
  FixtureBackend::Pump();
  EXPECT_EQ(offered, kClientEventNoticePending);
  EXPECT_FALSE(service_->has_pending_notice());
  EXPECT_EQ(NoticesSeen(), 1u);
}

TEST_F(ClientEventNoticeServiceTest, NoticeSentAfterCancelInTheCallbackStaysPending) {
  backend_.SetHoldReplies(true);
  backend_.SetRoute(kClientEventNoticePath, BackendReply::Success(JsonValue()));
  int offered = -1;
  std::vector<NoticeReply> second;
  ASSERT_EQ(Send("1",
                 [this, &offered, &second](int, long, std::string) {
                   service_->CancelClientEventNotice();
                   offered = Send("2", Into(&second));
                 }),
            kClientEventNoticeSent);
  EXPECT_EQ(backend_.ReleaseAll(), 1u);
  FixtureBackend::Pump();
  EXPECT_EQ(offered, kClientEventNoticeSent);
  EXPECT_TRUE(service_->has_pending_notice()) << "the first reply ends only its own";

  EXPECT_EQ(backend_.ReleaseAll(), 1u);
  FixtureBackend::Pump();
  EXPECT_EQ(second.size(), 1u);
  EXPECT_FALSE(service_->has_pending_notice());
  EXPECT_EQ(NoticesSeen(), 2u);
}

TEST_F(ClientEventNoticeServiceTest, OneInstanceUntilTheScopeEnds) {
  EXPECT_EQ(AdvertisementsService::GetInstance(), service_);
  backend_.SetHoldReplies(true);
  ASSERT_EQ(Send("1", NoticeCallback()), kClientEventNoticeSent);
  ASSERT_TRUE(service_->has_pending_notice());

  base::EndSingletonScope();
  service_ = AdvertisementsService::GetInstance();
  EXPECT_FALSE(service_->has_pending_notice());
  EXPECT_EQ(AdvertisementsService::GetInstance(), service_);
}

// The model's call ------------------------------------------------------------

class ClientEventNoticeModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Activate();
    started_ = true;
    runtime_ = host::CreateAndActivateRuntime(kModuleName);
    ASSERT_NE(runtime_, nullptr);
    model_ = runtime_->GetModelProvider()->ModelOf(
        kInmeetingAdvertisementsModelId);
    ASSERT_NE(model_, nullptr);
  }

  void TearDown() override {
    if (started_) Stop();
    base::EndSingletonScope();
  }

  void Stop() {
    Deactivate();
    started_ = false;
    model_ = nullptr;
  }

  static Variant Params(const std::string& notice_type,
                        const std::string& content) {
    Variant params = Variant::EmptyMap();
    params.Set("notice_type", notice_type);
    params.Set("content", content);
    return params;
  }

  bool Notice(const Variant* params) {
    return model_->Call(kInvokeCallFunMakeClientEventNotice, params, nullptr);
  }

  size_t NoticesSeen() const {
    return backend_.RequestsTo(kClientEventNoticePath).size();
  }

  ScopedApplication app_;
  host::testing::FakeHost host_;
  FixtureBackend backend_;
  framework::module::IModuleRuntime* runtime_ = nullptr;
  framework::ModelImpl* model_ = nullptr;
  bool started_ = false;
};

TEST_F(ClientEventNoticeModelTest, IncompleteParamsAreRefusedUnsent) {
  Variant text("notice_type");
  Variant only_type = Variant::EmptyMap();
  only_type.Set("notice_type", "1");
  Variant only_content = Variant::EmptyMap();
  only_content.Set("content", "e30=");
  struct Case {
    const char* name;
    const Variant* params;
  };
  const Variant empty = Variant::EmptyMap();
  const std::vector<Case> cases = {
      {"none", nullptr},
      {"not a map", &text},
      {"empty map", &empty},
      {"type without content", &only_type},
      {"content without type", &only_content},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_.ClearLogs();
    EXPECT_FALSE(Notice(c.params));
    EXPECT_TRUE(host_.HasLog(1, "params is illegal"));
  }
  EXPECT_TRUE(backend_.Requests().empty());
  EXPECT_FALSE(AdvertisementsService::GetInstance()->has_pending_notice());
}

TEST_F(ClientEventNoticeModelTest, EasterEggCloseReachesTheBackendIntact) {
  backend_.SetRoute(kClientEventNoticePath, BackendReply::Success(JsonValue()));
  JsonValue content = JsonValue::Object();
  content.Set("material_id", "m1");
  content.Set("event_type", 2);
  content.Set("task_id", "t1");
  content.Set("meeting_id", "555");
  const std::string encoded = util::crypto::Encode64(content.ToStyledString());
  const Variant params = Params("1", encoded);
  EXPECT_TRUE(Notice(&params));

  const ServerRequest* seen = backend_.LastRequest();
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(seen->path, kClientEventNoticePath);
  EXPECT_EQ(seen->Param("notice_type"), "1");
  EXPECT_EQ(seen->Param("content"), encoded);
  EXPECT_EQ(util::crypto::Decode64(seen->Param("content")),
            content.ToStyledString());
  const JsonValue decoded =
      host::testing::DecodeBase64Json(seen->Param("content"));
  EXPECT_EQ(decoded.GetMemberNames(),
            (std::vector<std::string>{"material_id", "event_type", "task_id",
                                      "meeting_id"}));
  EXPECT_TRUE(decoded["event_type"].IsInteger());
  EXPECT_EQ(decoded["event_type"].AsInteger(), 2);
  EXPECT_TRUE(decoded["meeting_id"].IsString());
  EXPECT_EQ(decoded["meeting_id"].AsString(), "555");
}

TEST_F(ClientEventNoticeModelTest, EveryReplyEndsInTheNoticeEndLine) {
  struct Case {
    const char* name;
    BackendReply reply;
    const char* warning;  // null: none
  };
  const std::vector<Case> cases = {
      {"success", BackendReply::Success(JsonValue()), nullptr},
      {"business error", BackendReply::BusinessError(5, "denied"),
       "result.status_code: 200 ,biz_code: 5"},
      {"unreachable", BackendReply::TransportFailure(0),
       "result.status_code: 0 ,biz_code: -1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_.ClearLogs();
    backend_.QueueReply(kClientEventNoticePath, c.reply);
    const Variant params = Params("1", "e30=");
    EXPECT_TRUE(Notice(&params));
    EXPECT_FALSE(host_.HasLog("notice end"));
    FixtureBackend::Pump();
    EXPECT_EQ(host_.CountLogs("notice end"), 1u);
    EXPECT_TRUE(host_.HasLog(6, "notice end"));
    if (c.warning) {
      EXPECT_TRUE(host_.HasLog(3, c.warning));
    } else {
      EXPECT_FALSE(host_.HasLog("result.status_code"));
    }
  }
  EXPECT_EQ(NoticesSeen(), cases.size());
}

TEST_F(ClientEventNoticeModelTest, NoticeWhilePendingIsLostButTheCallAnswersTrue) {
  backend_.SetHoldReplies(true);
  backend_.SetRoute(kClientEventNoticePath, BackendReply::Success(JsonValue()));
  const Variant shown = Params("1", "c2hvd24=");
  const Variant closed = Params("1", "Y2xvc2Vk");
  EXPECT_TRUE(Notice(&shown));
  EXPECT_TRUE(Notice(&closed));
  EXPECT_TRUE(host_.HasLog(3, "is requesting"));
  EXPECT_EQ(NoticesSeen(), 1u);
  EXPECT_EQ(backend_.LastRequest()->Param("content"), "c2hvd24=");

  backend_.ReleaseAll();
  FixtureBackend::Pump();
  EXPECT_EQ(host_.CountLogs("notice end"), 1u);
  EXPECT_TRUE(Notice(&closed));
  EXPECT_EQ(NoticesSeen(), 2u);
}

TEST_F(ClientEventNoticeModelTest, RefusedSendLeavesTheNextNoticeFree) {
  backend_.SetRoute(kClientEventNoticePath, BackendReply::Success(JsonValue()));
  backend_.RefuseNextRuns(1);
  const Variant params = Params("2", "e30=");
  EXPECT_TRUE(Notice(&params)) << "fire-and-forget: refusals are not told";
  EXPECT_EQ(NoticesSeen(), 0u);
  EXPECT_TRUE(Notice(&params));
  EXPECT_EQ(NoticesSeen(), 1u);
  EXPECT_FALSE(host_.HasLog("is requesting"));
  FixtureBackend::Pump();
  EXPECT_EQ(host_.CountLogs("notice end"), 1u);
}

// The service outlives the model: a late reply still ends the notice, and
// touches nothing of the model.
TEST_F(ClientEventNoticeModelTest, ReplyAfterTheModelIsGoneOnlyEndsTheNotice) {
  backend_.SetHoldReplies(true);
  backend_.SetRoute(kClientEventNoticePath, BackendReply::Success(JsonValue()));
  const Variant params = Params("1", "e30=");
  ASSERT_TRUE(Notice(&params));

  Stop();
  host_.ClearLogs();
  EXPECT_EQ(backend_.ReleaseAll(), 1u);
  FixtureBackend::Pump();
  EXPECT_TRUE(host_.HasLog(6, "notice end"));
  EXPECT_FALSE(AdvertisementsService::GetInstance()->has_pending_notice());
}

}  // namespace
}  // namespace advertisements
