// Client event notices against the fixture backend: the request on the wire,
// the reply handed to the sender, the one-at-a-time rule, and replies that
// come after their sender, or never. Then the model's call, driven the way
// the easter egg drives it.
#include "advertisements/inmeeting_model/advertisements_service.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstdint>
#include <functional>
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
#include "tests/module/module_test_support.h"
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

// Ties the service's path constant to the one the fixture backend routes and counts on, so a
// change to either fails the build instead of leaving every RequestsTo count at zero.
static_assert(std::string_view(kClientEventNoticePath) ==
              host::testing::kClientEventNoticePath);

// One recorded callback invocation; the fields follow the NoticeCallback arguments in order, so a
// test can compare status, business code and message after the pump that delivers them.
struct NoticeReply {
  int status_code = 0;
  long biz_code = 0;
  std::string msg;
};

using host::testing::ScopedApplication;

// Takes the next `count` requests and lets each go inside its send, as the
// layer allows a transport to: the reply is dropped uncalled before Send
// returns. Later requests go to the transport it found.
class LettingGoTransport : public host::signal::SignalTransport {
 public:
  // Saves whatever transport is installed at construction before putting itself in place. Send
  // forwards to that saved pointer once count_ reaches zero, and the destructor puts it back.
  // Nested instances must therefore end in reverse order of creation.
  explicit LettingGoTransport(size_t count)
      : previous_(host::signal::GetTransport()), count_(count) {
    host::signal::SetTransport(this);
  }
  LettingGoTransport(const LettingGoTransport&) = delete;
  LettingGoTransport& operator=(const LettingGoTransport&) = delete;
  ~LettingGoTransport() override { host::signal::SetTransport(previous_); }

  // For each of the first count_ requests it reports the request as taken yet destroys the reply
  // function, so the signal layer sees it dropped before Send returns. Example: with a count of 1,
  // the first notice is swallowed here and the second reaches previous_.
  bool Send(const host::signal::WireRequest& request,
            host::signal::ReplyFunction reply) override {
    if (count_ == 0) return previous_->Send(request, std::move(reply));
    --count_;
    // Destroying the reply function here, inside Send, releases everything it captured and is the
    // let-go case the service has to treat as the end of its notice.
    reply = nullptr;
    return true;
  }
  // Cancel is passed on whatever count_ holds, so the previous transport also receives ids of
  // requests this transport swallowed.
  void Cancel(uint64_t request_id) override { previous_->Cancel(request_id); }

 private:
  host::signal::SignalTransport* previous_;
  size_t count_;
};

// Each test gets a fresh application, a fake host that captures logs, and a fixture backend, then
// takes the service singleton. The destructor ends the singleton scope and reloads, so the next
// test meets a new idle instance. Members are destroyed only after that body, so the backend still
// exists while the service goes.
class ClientEventNoticeServiceTest : public ::testing::Test {
 protected:
  ClientEventNoticeServiceTest()
      : service_(AdvertisementsService::GetInstance()) {}
  ~ClientEventNoticeServiceTest() override { testing::EndSingletonScopeAndReload(); }

  // A callback that records into `replies`.
  static NoticeCallback Into(std::vector<NoticeReply>* replies) {
    // The vector is captured by pointer, so it must outlive any reply still due to this callback.
    return [replies](int status_code, long biz_code, std::string msg) {
      replies->push_back({status_code, biz_code, msg});
    };
  }

  // Every notice sent this way carries the same content, so notices sent through it differ only by
  // type. The result is the service's code: kClientEventNoticeSent, kClientEventNoticePending or
  // kClientEventNoticeNotTaken.
  int Send(const std::string& notice_type, NoticeCallback callback) {
    return service_->MakeAdvertisementClientEventNotice(
        {notice_type, "e30="}, std::move(callback));
  }

  // Counts only requests that reached the backend on the notice path; notices still waiting,
  // refused, or swallowed by another transport are not in it.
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

  // Declared in construction order: the application first, then the host, then the backend; they
  // are torn down in reverse, after the fixture destructor has run.
  ScopedApplication app_;
  host::testing::FakeHost host_;
  FixtureBackend backend_;
  AdvertisementsService* service_;
};

// A notice goes out as a single POST with notice_type then content as its only parameters, no
// body, every signing part present and valid, and the sender hears nothing until Pump delivers the
// reply.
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
  // The notice is pending from the moment it is sent until its reply is handled.
  EXPECT_TRUE(service_->has_pending_notice());

  EXPECT_TRUE(replies.empty()) << "never answered inside the call";
  // Pump delivers the reply: a success becomes status 200, biz_code 0 and message "ok", with no
  // warning line, and the pending state and the in-flight request are both gone afterwards.
  FixtureBackend::Pump();
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].status_code, 200);
  EXPECT_EQ(replies[0].biz_code, 0);
  EXPECT_EQ(replies[0].msg, "ok");
  EXPECT_FALSE(host_.HasLog("result.status_code"));
  EXPECT_FALSE(service_->has_pending_notice());
  EXPECT_EQ(host::signal::InFlightCount(), 0u);
}

// Every kind of reply is delivered exactly once to the sender's callback and ends the pending
// state, whether or not it is a good result.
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
    // QueueReply answers only the next request on the path, so each case gets its own reply.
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
    // A warning is expected whenever the result is not status 200 with biz_code 0. Example: the
    // business error case must log "result.status_code: 200 ,biz_code: 5" at level 3, written by
    // the request's source unit.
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
  // One request per case reached the backend, five in all, so no case was retried or dropped.
  EXPECT_EQ(NoticesSeen(), cases.size());
}

// A notice offered while another is pending returns Pending without a warning and is held back; it
// is sent only when the first reply is pumped, and its own callback waits for its own reply.
TEST_F(ClientEventNoticeServiceTest, NoticeWhilePendingWaitsAndGoesAtTheReply) {
  // With replies held, the backend answers nothing until ReleaseAll, which returns how many held
  // replies it let out.
  backend_.SetHoldReplies(true);
  backend_.SetRoute(kClientEventNoticePath, BackendReply::Success(JsonValue()));
  std::vector<NoticeReply> first;
  std::vector<NoticeReply> second;
  ASSERT_EQ(Send("1", Into(&first)), kClientEventNoticeSent);
  EXPECT_EQ(Send("2", Into(&second)), kClientEventNoticePending);
  EXPECT_FALSE(host_.HasLog("is requesting")) << "waiting is no refusal";
  EXPECT_EQ(NoticesSeen(), 1u) << "not sent yet";
  EXPECT_EQ(service_->waiting_notice_count(), 1u);

  // Releasing the first reply runs the first callback, then sends the waiting notice, so the
  // backend now has two requests and a notice is pending again.
  EXPECT_EQ(backend_.ReleaseAll(), 1u);
  FixtureBackend::Pump();
  EXPECT_EQ(first.size(), 1u);
  EXPECT_TRUE(second.empty()) << "called at its own reply only";
  ASSERT_EQ(NoticesSeen(), 2u);
  EXPECT_EQ(backend_.LastRequest()->Param("notice_type"), "2");
  EXPECT_TRUE(service_->has_pending_notice());

  EXPECT_EQ(backend_.ReleaseAll(), 1u);
  FixtureBackend::Pump();
  EXPECT_EQ(first.size(), 1u);
  EXPECT_EQ(second.size(), 1u);
  EXPECT_FALSE(service_->has_pending_notice());

  // Once nothing waits and nothing is pending, a new notice goes straight out again.
  std::vector<NoticeReply> third;
  EXPECT_EQ(Send("1", Into(&third)), kClientEventNoticeSent);
  EXPECT_EQ(NoticesSeen(), 3u);
  backend_.ReleaseAll();
  FixtureBackend::Pump();
  EXPECT_EQ(third.size(), 1u);
}

// A notice that repeats the pending one or one that waits adds nothing; a
// line past its length is refused too. Each is dropped with the line.
TEST_F(ClientEventNoticeServiceTest, RepeatsAndNoticesPastTheLineAreDropped) {
  // Replies stay held throughout, so the first notice stays pending while the waiting line is
  // filled.
  backend_.SetHoldReplies(true);
  backend_.SetRoute(kClientEventNoticePath, BackendReply::Success(JsonValue()));
  std::vector<NoticeReply> replies;
  auto offer = [this, &replies](const std::string& notice_type,
                                const std::string& content) {
    return service_->MakeAdvertisementClientEventNotice(
        {notice_type, content}, Into(&replies));
  };
  // Cases in order: a copy of the pending notice and a copy of a waiting one are refused with an
  // "is requesting" line at level 3 from the service's source unit and not queued; a change to
  // either field makes a new notice that waits. The return is Pending either way.
  ASSERT_EQ(offer("2", "c2hvd24="), kClientEventNoticeSent);
  const struct {
    const char* name;
    const char* notice_type;
    const char* content;
    bool waits;
  } cases[] = {
      {"equal to the pending", "2", "c2hvd24=", false},
      {"other content", "2", "ZXhwb3NlZA==", true},
      {"equal to a waiting one", "2", "ZXhwb3NlZA==", false},
      {"same content, other type", "1", "c2hvd24=", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host_.ClearLogs();
    const size_t waiting = service_->waiting_notice_count();
    EXPECT_EQ(offer(c.notice_type, c.content), kClientEventNoticePending);
    EXPECT_EQ(host_.HasLog(3, "is requesting"), !c.waits);
    if (!c.waits) {
      EXPECT_EQ(FileOfLog("is requesting"), "advertisements_service.cc");
    }
    EXPECT_EQ(service_->waiting_notice_count(), waiting + (c.waits ? 1 : 0));
  }

  // The line takes 16.
  for (size_t i = service_->waiting_notice_count();
       i < AdvertisementsService::kMaxWaitingNotices; ++i) {
    host_.ClearLogs();
    EXPECT_EQ(offer("3", std::to_string(i)), kClientEventNoticePending);
    EXPECT_FALSE(host_.HasLog("is requesting"));
  }
  EXPECT_EQ(service_->waiting_notice_count(), 16u);
  host_.ClearLogs();
  // The seventeenth still returns Pending, so a caller cannot tell it was refused; only the log
  // line and the unchanged count show it.
  EXPECT_EQ(offer("3", "seventeenth"), kClientEventNoticePending);
  EXPECT_TRUE(host_.HasLog(3, "is requesting"));
  EXPECT_EQ(service_->waiting_notice_count(), 16u);

  // One at a time, in order, each at the answer before it.
  std::vector<std::string> sent;
  while (backend_.ReleaseAll() > 0) FixtureBackend::Pump();
  for (const ServerRequest& seen : backend_.RequestsTo(kClientEventNoticePath))
    sent.push_back(seen.Param("content"));
  ASSERT_EQ(sent.size(), 17u);
  EXPECT_EQ(sent[0], "c2hvd24=");
  EXPECT_EQ(sent[1], "ZXhwb3NlZA==");
  EXPECT_EQ(sent[2], "c2hvd24=");
  EXPECT_EQ(sent[3], "2");
  EXPECT_EQ(sent[16], "15");
  // Only notices that were sent get a reply; refused ones never call back.
  EXPECT_EQ(replies.size(), 17u) << "one reply for each notice sent";
  EXPECT_FALSE(service_->has_pending_notice());
}

// The pending notice's end lets the next go however it ends; one refused
// when its turn comes is dropped and lets the one after it go.
TEST_F(ClientEventNoticeServiceTest, EveryEndOfThePendingNoticeLetsTheNextGo) {
  // The two ways a pending notice can end: its reply is delivered, or it is cancelled.
  struct Case {
    const char* name;
    std::function<void()> end;
  };
  const Case cases[] = {
      {"reply",
       [this] {
         backend_.ReleaseAll();
         FixtureBackend::Pump();
       }},
      {"cancel", [this] { service_->CancelClientEventNotice(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    backend_.SetHoldReplies(true);
    backend_.SetRoute(kClientEventNoticePath,
                      BackendReply::Success(JsonValue()));
    const size_t before = NoticesSeen();
    // The token lives in the refused notice's callback; a use count of 1 afterwards shows the
    // service kept no copy of that callback.
    auto token = std::make_shared<int>(0);
    bool refused_called = false;
    std::vector<NoticeReply> first;
    std::vector<NoticeReply> third;
    ASSERT_EQ(Send("1", Into(&first)), kClientEventNoticeSent);
    ASSERT_EQ(Send("2", [token, &refused_called](int, long, std::string) {
                refused_called = true;
              }),
              kClientEventNoticePending);
    ASSERT_EQ(Send("3", Into(&third)), kClientEventNoticePending);
    // The refusal is armed after the first send, so it lands on the second notice when its turn
    // comes; the service drops it and sends the third in the same step.
    backend_.RefuseNextRuns(1);
    c.end();
    // Only the first and third notices reached the backend.
    EXPECT_EQ(NoticesSeen(), before + 2) << "the refused one never reached it";
    EXPECT_EQ(backend_.LastRequest()->Param("notice_type"), "3");
    EXPECT_EQ(token.use_count(), 1) << "nothing keeps the refused callback";
    EXPECT_EQ(service_->waiting_notice_count(), 0u);
    backend_.ReleaseAll();
    FixtureBackend::Pump();
    EXPECT_FALSE(refused_called);
    EXPECT_EQ(third.size(), 1u);
    EXPECT_FALSE(service_->has_pending_notice());
  }
}

// A refused send is never answered, so it must not stay pending.
TEST_F(ClientEventNoticeServiceTest, RefusedSendLeavesTheNextNoticeFree) {
  // A send refused at once returns NotTaken, leaves nothing pending, releases the callback and
  // logs no refusal line, so the next notice goes straight out.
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
  // The backend counts the refusal but saw only the second notice.
  EXPECT_EQ(backend_.refused_count(), 1u);
  EXPECT_EQ(NoticesSeen(), 1u);
}

// An empty callback is accepted at send time; only when the reply arrives is "please set
// callback!" logged at level 3 from the service's source unit, and the notice still ends.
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
  // Cancelling with nothing pending must reach nothing at the backend.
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
  // The id of the held request, which the cancel must pass to the backend.
  const uint64_t id = backend_.LastRequest()->id;
  // Cancel clears the pending state and releases the callback at once, not at the reply.
  service_->CancelClientEventNotice();
  EXPECT_FALSE(service_->has_pending_notice());
  EXPECT_EQ(backend_.CancelledIds(), std::vector<uint64_t>{id});
  EXPECT_EQ(token.use_count(), 1) << "the callback is let go at once";

  // Whatever the backend still held for the cancelled request does not reach the callback, and the
  // signal layer keeps nothing in flight.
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

// Ending the singleton scope while one notice is pending and another waits: the instance cancels
// the pending request, drops the waiting notice unsent with its callback, and leaves no held reply
// behind.
TEST_F(ClientEventNoticeServiceTest, TheServiceGoingCancelsItsPendingNotice) {
  backend_.SetHoldReplies(true);
  backend_.SetRoute(kClientEventNoticePath, BackendReply::Success(JsonValue()));
  bool called = false;
  ASSERT_EQ(Send("1", [&called](int, long, std::string) { called = true; }),
            kClientEventNoticeSent);
  auto token = std::make_shared<int>(0);
  bool waiting_called = false;
  ASSERT_EQ(Send("2", [token, &waiting_called](int, long, std::string) {
              waiting_called = true;
            }),
            kClientEventNoticePending);

  base::EndSingletonScope();
  // Logs are cleared after the scope ends so that only what the pump produces is checked.
  host_.ClearLogs();
  // The service cancelled its pending notice as it went, and dropped the
  // one that waited unsent.
  EXPECT_EQ(backend_.CancelledIds().size(), 1u);
  EXPECT_EQ(token.use_count(), 1);
  EXPECT_EQ(backend_.ReleaseAll(), 0u);
  FixtureBackend::Pump();
  EXPECT_FALSE(called);
  EXPECT_FALSE(waiting_called);
  EXPECT_EQ(NoticesSeen(), 1u);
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
  // The inner backend takes the request and is destroyed with its answer still held, letting the
  // reply function go unanswered; the service must clear its pending state, and the outer backend
  // then serves the next notice.
  bool called = false;
  {
    FixtureBackend dropping;
    dropping.SetHoldReplies(true);
    ASSERT_EQ(Send("1", [&called](int, long, std::string) { called = true; }),
              kClientEventNoticeSent);
    ASSERT_TRUE(service_->has_pending_notice());
  }
  // The checks follow a pump, so the let-go end is allowed to be delivered there rather than at
  // once.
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

// When the unanswered notice is let go, the one waiting behind it is sent to the outer backend on
// the next pump, and a further pump delivers its reply.
TEST_F(ClientEventNoticeServiceTest, NoticeLetGoWithoutAnAnswerSendsTheWaitingOne) {
  bool called = false;
  std::vector<NoticeReply> waiting;
  {
    FixtureBackend dropping;
    dropping.SetHoldReplies(true);
    ASSERT_EQ(Send("1", [&called](int, long, std::string) { called = true; }),
              kClientEventNoticeSent);
    ASSERT_EQ(Send("2", Into(&waiting)), kClientEventNoticePending);
    // The route is set on the outer backend, which receives requests again once the inner one is
    // gone.
    backend_.SetRoute(kClientEventNoticePath,
                      BackendReply::Success(JsonValue()));
  }
  FixtureBackend::Pump();
  EXPECT_FALSE(called);
  ASSERT_EQ(NoticesSeen(), 1u);
  EXPECT_EQ(backend_.LastRequest()->Param("notice_type"), "2");
  FixtureBackend::Pump();
  EXPECT_EQ(waiting.size(), 1u);
  EXPECT_FALSE(service_->has_pending_notice());
}

// A notice let go inside its send ends there, as any let-go does: the next
// one goes at once, and one waiting behind a notice let go so goes after it.
TEST_F(ClientEventNoticeServiceTest, NoticeLetGoInsideItsSendLetsTheNextGo) {
  // The letting-go transport swallows the first notice: Send still returns Sent, but nothing is
  // pending by the time it returns, so "2" goes out at once to the backend through the saved
  // transport.
  backend_.SetRoute(kClientEventNoticePath, BackendReply::Success(JsonValue()));
  bool let_go_called = false;
  {
    LettingGoTransport letting_go(1);
    EXPECT_EQ(Send("1", [&let_go_called](int, long, std::string) {
                let_go_called = true;
              }),
              kClientEventNoticeSent);
    EXPECT_FALSE(service_->has_pending_notice());
    std::vector<NoticeReply> next;
    EXPECT_EQ(Send("2", Into(&next)), kClientEventNoticeSent);
    ASSERT_EQ(NoticesSeen(), 1u);
    FixtureBackend::Pump();
    EXPECT_EQ(next.size(), 1u);
  }
  EXPECT_FALSE(let_go_called);

  // Now "3" is sent and held, while "4" with no callback and "5" wait. Releasing "3" with a
  // letting-go transport in place sends "4" into it, where it ends at once, so "5" goes to the
  // backend.
  backend_.SetHoldReplies(true);
  std::vector<NoticeReply> first;
  std::vector<NoticeReply> last;
  ASSERT_EQ(Send("3", Into(&first)), kClientEventNoticeSent);
  ASSERT_EQ(Send("4", NoticeCallback()), kClientEventNoticePending);
  ASSERT_EQ(Send("5", Into(&last)), kClientEventNoticePending);
  {
    LettingGoTransport letting_go(1);
    EXPECT_EQ(backend_.ReleaseAll(), 1u);
    FixtureBackend::Pump();
  }
  EXPECT_EQ(first.size(), 1u);
  ASSERT_EQ(NoticesSeen(), 3u);
  EXPECT_EQ(backend_.LastRequest()->Param("notice_type"), "5");
  // RecordedRequests counts every request the signal layer built, the two swallowed ones included:
  // five, while the backend saw only "2", "3" and "5".
  EXPECT_EQ(host::signal::RecordedRequests().size(), 5u);
  EXPECT_EQ(backend_.ReleaseAll(), 1u);
  FixtureBackend::Pump();
  EXPECT_EQ(last.size(), 1u);
  EXPECT_FALSE(service_->has_pending_notice());
  // "4" was never answered, so its empty callback is never reported.
  EXPECT_FALSE(host_.HasLog("please set callback!"));
  EXPECT_EQ(host::signal::InFlightCount(), 0u);
}

// A notice offered again from its own reply's callback is a retry, not a
// repeat of the pending one: it waits and goes right after.
TEST_F(ClientEventNoticeServiceTest, NoticeOfferedAgainFromItsOwnReplyGoesRightAfter) {
  // The first reply is the queued business error; later ones use the route's success. From inside
  // its own reply's callback the sender offers the same notice again.
  backend_.QueueReply(kClientEventNoticePath, BackendReply::BusinessError(5, "busy"));
  backend_.SetRoute(kClientEventNoticePath, BackendReply::Success(JsonValue()));
  int offered = -1;
  std::vector<NoticeReply> retried;
  ASSERT_EQ(Send("1",
                 [this, &offered, &retried](int, long, std::string) {
                   offered = Send("1", Into(&retried));
                 }),
            kClientEventNoticeSent);
  FixtureBackend::Pump();
  // The re-offer is not taken for a copy of the pending notice: it waits without a warning and is
  // sent when the callback returns, within the same pump.
  EXPECT_EQ(offered, kClientEventNoticePending);
  EXPECT_FALSE(host_.HasLog("is requesting"));
  ASSERT_EQ(NoticesSeen(), 2u);
  EXPECT_EQ(backend_.LastRequest()->Param("notice_type"), "1");
  FixtureBackend::Pump();
  ASSERT_EQ(retried.size(), 1u);
  EXPECT_EQ(retried[0].biz_code, 0);
  EXPECT_FALSE(service_->has_pending_notice());
}

// While the sender's callback runs, its notice is still the pending one: a
// notice offered there waits and goes right after it.
TEST_F(ClientEventNoticeServiceTest, NoticeOfferedFromTheCallbackGoesRightAfter) {
  // A different notice offered from the callback returns Pending; the count inside the callback
  // stays at 1, so the next send happens only after the callback returns.
  backend_.SetRoute(kClientEventNoticePath, BackendReply::Success(JsonValue()));
  int offered = -1;
  std::vector<NoticeReply> second;
  ASSERT_EQ(Send("1",
                 [this, &offered, &second](int, long, std::string) {
                   offered = Send("2", Into(&second));
                   EXPECT_EQ(NoticesSeen(), 1u);
                 }),
            kClientEventNoticeSent);
  FixtureBackend::Pump();
  EXPECT_EQ(offered, kClientEventNoticePending);
  EXPECT_EQ(NoticesSeen(), 2u);
  FixtureBackend::Pump();
  EXPECT_EQ(second.size(), 1u);
  EXPECT_FALSE(service_->has_pending_notice());
}

// Cancelling inside its own callback ends the first notice there, so the notice offered next is
// sent directly and becomes the pending one; the rest of the first reply's handling must not clear
// it.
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

// GetInstance hands back the same pointer within a scope; after the scope ends the next call
// yields an instance with no pending notice, even though the old one still had a held request.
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
  // started_ is set right after Activate, so TearDown stops the module only if it started and the
  // test has not already stopped it. A failed ASSERT ends SetUp early, but TearDown still runs.
  void SetUp() override {
    Activate();
    started_ = true;
    runtime_ = host::CreateAndActivateRuntime(kModuleName);
    ASSERT_NE(runtime_, nullptr);
    model_ = runtime_->GetModelProvider()->ModelOf(
        kInmeetingAdvertisementsModelId);
    ASSERT_NE(model_, nullptr);
  }

  // The module is stopped before the singleton scope ends, so deactivation happens while the
  // service still exists.
  void TearDown() override {
    if (started_) Stop();
    testing::EndSingletonScopeAndReload();
  }

  // Stop clears model_, so Notice must not be called after it.
  void Stop() {
    Deactivate();
    started_ = false;
    model_ = nullptr;
  }

  // Builds the map with the two string keys the model's call reads.
  static Variant Params(const std::string& notice_type,
                        const std::string& content) {
    Variant params = Variant::EmptyMap();
    params.Set("notice_type", notice_type);
    params.Set("content", content);
    return params;
  }

  // The model is called with a null third argument; the tests show it returns true for any
  // well-formed params, even when the notice is queued or its send refused, and false only for
  // malformed ones.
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

// Null, a non-map, an empty map, or a map with only one of the two keys: each returns false and
// logs "params is illegal" at level 1, and nothing is sent or left pending.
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

// The content is a JSON object serialized with ToStyledString and base64-encoded. The backend must
// receive exactly that text, and decoding it must give back the members in insertion order, with
// event_type still an integer and meeting_id still a string.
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

// Through the model, each reply ends in exactly one "notice end" line at level 6, none before the
// pump, plus the service's warning line for any result other than a good one.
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
    // One line per reply checked per case, since logs are cleared between cases.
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

// The model's call follows the service's one-at-a-time rule: the second content waits, goes out
// after the first reply, and each reply logs one "notice end".
TEST_F(ClientEventNoticeModelTest, NoticeWhilePendingGoesAfterTheReply) {
  backend_.SetHoldReplies(true);
  backend_.SetRoute(kClientEventNoticePath, BackendReply::Success(JsonValue()));
  const Variant shown = Params("1", "c2hvd24=");
  const Variant closed = Params("1", "Y2xvc2Vk");
  EXPECT_TRUE(Notice(&shown));
  EXPECT_TRUE(Notice(&closed));
  EXPECT_FALSE(host_.HasLog("is requesting"));
  EXPECT_EQ(NoticesSeen(), 1u);
  EXPECT_EQ(backend_.LastRequest()->Param("content"), "c2hvd24=");

  backend_.ReleaseAll();
  FixtureBackend::Pump();
  EXPECT_EQ(host_.CountLogs("notice end"), 1u);
  EXPECT_EQ(NoticesSeen(), 2u);
  EXPECT_EQ(backend_.LastRequest()->Param("content"), "Y2xvc2Vk");
  backend_.ReleaseAll();
  FixtureBackend::Pump();
  EXPECT_EQ(host_.CountLogs("notice end"), 2u);
}

// The model reports success even when the backend refuses the send; the refused notice is not left
// pending, so the same params go out on the next call.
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

// The host deactivates the module, then unloads it, and lets go of the
// answers its backend still held: the notices that waited are dropped, and
// nothing is sent while the module goes.
TEST_F(ClientEventNoticeModelTest, NoticesWaitingWhenTheModuleGoesAreNeverSent) {
  // The service pointer is taken before the module stops, so its state can still be read after the
  // stop.
  AdvertisementsService* service = AdvertisementsService::GetInstance();
  {
    // The inner backend holds the pending notice's answer; leaving this block destroys it and lets
    // that reply go unanswered.
    FixtureBackend holding;
    holding.SetHoldReplies(true);
    const Variant pending = Params("1", "cGVuZGluZw==");
    ASSERT_TRUE(Notice(&pending));
    // One pending plus kMaxWaitingNotices waiting notices fills the line to 16.
    for (size_t i = 0; i < AdvertisementsService::kMaxWaitingNotices; ++i) {
      const Variant waiting = Params("1", std::to_string(i));
      ASSERT_TRUE(Notice(&waiting));
    }
    ASSERT_EQ(service->waiting_notice_count(), 16u);
    Stop();
    host_.ClearLogs();
  }
  // After the pump nothing is pending or waiting, only the first request was ever built, the outer
  // backend saw none, and no refusal or "notice end" line was written, so the waiting notices were
  // dropped rather than sent.
  FixtureBackend::Pump();
  EXPECT_FALSE(service->has_pending_notice());
  EXPECT_EQ(service->waiting_notice_count(), 0u);
  EXPECT_EQ(host::signal::RecordedRequests().size(), 1u);
  EXPECT_EQ(NoticesSeen(), 0u);
  EXPECT_FALSE(host_.HasLog("signal request refused"));
  EXPECT_FALSE(host_.HasLog("notice end"));
}

}  // namespace
}  // namespace advertisements
