/*
 * Drives ZorvanSignalRequest end to end against a FixtureBackend that acts as the transport. A
 * request is built with the chained setters, Run hands a wire request to the current transport,
 * and the backend answers at once, later when released, or after a delay on the host clock. The
 * layer then delivers the answer on a later UI turn, so a test must Pump before the callback and
 * HandleBizResponse run. The transport, credentials, request observer, request ids and in-flight
 * count are global, so tests that install another transport put backend_ back before they end.
 */
#include "zorvansdk/plugin/zorvan_signal_request.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/common/clock.h"
#include "host/common/signal_control.h"
#include "host/common/ui_thread.h"
#include "host/testing/fake_host.h"
#include "host/testing/fixture_backend.h"
#include "host/testing/material_fixture.h"
#include "util/crypto.h"
#include "zorvansdk/utils/cgi.h"

namespace {

using base::json::JsonValue;
using host::testing::BackendReply;
using host::testing::FixtureBackend;
using host::testing::ServerRequest;
using zorvansdk::plugin::Result;
using zorvansdk::plugin::ZorvanSignalRequest;

// MakeRequest and the route set in the fixture constructor both use this path, so default requests
// get the echo reply.
constexpr char kPath[] = "/v2/activity-logic/adverting/client-event-notice";

// One HandleBizResponse call, stored by value so a test can inspect it after the request has
// finished.
struct Answer {
  bool success = false;
  Result result;
  JsonValue response;
};

// Keeps every answer the way a plug-in's request override sees it.
class RecordingRequest : public ZorvanSignalRequest {
 public:
  explicit RecordingRequest(std::vector<Answer>* answers) : answers_(answers) {}

  // Records the answer, then forwards it to the base class; the forward is what still delivers the
  // answer to the Run callback. The result pointer is dereferenced, so this expects it to be
  // non-null.
  void HandleBizResponse(bool success, const Result* result,
                         const JsonValue& response) override {
    answers_->push_back({success, *result, response});
    ZorvanSignalRequest::HandleBizResponse(success, result, response);
  }

 private:
  std::vector<Answer>* answers_;
};

// Builds a POST that asks for app uid, common params, token and sign, with notice_type then
// content as its parameters. The tag goes into notice_type, which the echo route returns, so tests
// can tell requests apart by their answers.
std::shared_ptr<RecordingRequest> MakeRequest(std::vector<Answer>* answers,
                                              const std::string& tag = "1") {
  auto request = std::make_shared<RecordingRequest>(answers);
  request->SetUrl(zorvansdk::utils::cgi::MakeCgiCommonUrlPath(kPath))
      ->AddParams("notice_type", tag.c_str())
      ->AddParams("content", util::crypto::Encode64("\xfb\xef\xbe\xff").c_str())
      ->WithAppUid(true)
      ->WithCommonParams(true)
      ->WithToken(true)
      ->WithSign(true)
      ->SetMethod(zorvansdk::kCGIRequestMethodPost);
  return request;
}

class SignalRequestTest : public ::testing::Test {
 protected:
  SignalRequestTest() {
    // The echo route copies notice_type into data, so tag "5" yields result.data {"echo":"5"}.
    backend_.SetRoute(kPath, [](const ServerRequest& request) {
      JsonValue data = JsonValue::Object();
      data.Set("echo", request.Param("notice_type"));
      return BackendReply::Success(data);
    });
  }

  size_t Pump() { return FixtureBackend::Pump(); }

  // These are declared before app_ because members are built in declaration order, and
  // QCoreApplication needs argc and argv to stay valid for its whole lifetime.
  int argc_ = 1;
  char arg0_[8] = "tests";
  char* argv_[2] = {arg0_, nullptr};
  QCoreApplication app_{argc_, argv_};
  host::testing::FakeHost host_;
  FixtureBackend backend_;
  std::vector<Answer> answers_;
};

TEST_F(SignalRequestTest, BackendReadsTheRequestAsBuilt) {
  auto request = MakeRequest(&answers_);
  // A null callback is accepted. The backend sees parameters in the order they were added, the
  // encoded content exactly as Encode64 produced it, no body, and each requested credential both
  // present and valid.
  ASSERT_TRUE(request->Run(nullptr));

  ASSERT_EQ(backend_.Requests().size(), 1u);
  const ServerRequest& seen = backend_.Requests()[0];
  EXPECT_EQ(seen.id, request->request_id());
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.host, "api.zorvan.test");
  EXPECT_EQ(seen.path, kPath);
  EXPECT_EQ(seen.ParamNames(),
            (std::vector<std::string>{"notice_type", "content"}));
  EXPECT_EQ(seen.Param("content"), "++++/w==");
  EXPECT_FALSE(seen.has_body);
  EXPECT_TRUE(seen.with_common_params && seen.with_sign && seen.with_token &&
              seen.with_app_uid);
  EXPECT_TRUE(seen.common_params_valid);
  EXPECT_TRUE(seen.signature_valid);
  EXPECT_TRUE(seen.token_valid);
  EXPECT_TRUE(seen.app_uid_valid);
}

TEST_F(SignalRequestTest, BodyFormArrivesWithoutParameters) {
  JsonValue body = JsonValue::Object();
  body.Set("bm_id", JsonValue(40));
  // This request carries a body and no parameters and does not ask for a signature, so the backend
  // reports no signature while the token still checks out.
  auto request = std::make_shared<ZorvanSignalRequest>();
  request->SetUrl(zorvansdk::utils::cgi::MakeCgiCommonUrlPath("/v2/q"))
      ->SetMethod(zorvansdk::kCGIRequestMethodPost)
      ->WithAppUid(true)
      ->WithCommonParams(true)
      ->SetBody(body.ToStyledString().c_str())
      ->WithToken(true);
  ASSERT_TRUE(request->Run(nullptr));

  const ServerRequest* seen = backend_.LastRequest();
  ASSERT_NE(seen, nullptr);
  EXPECT_TRUE(seen->params.empty());
  EXPECT_TRUE(seen->has_body);
  EXPECT_EQ(seen->BodyJson()["bm_id"].AsInteger(), 40);
  EXPECT_FALSE(seen->with_sign);
  EXPECT_FALSE(seen->signature_valid);
  EXPECT_TRUE(seen->token_valid);
}

TEST_F(SignalRequestTest, RecorderKeepsEveryAcceptedRequestWithoutSecrets) {
  host::signal::Credentials credentials;
  credentials.token = "tok-SECRET-1";
  credentials.app_uid = "uid-SECRET-2";
  credentials.sign_key = "key-SECRET-3";
  // The second request is refused before it reaches the wire, so only the accepted one appears in
  // RecordedRequests and in the observer, giving one entry for two Runs.
  host::signal::SetCredentials(credentials);
  std::vector<host::signal::RecordedRequest> observed;
  host::signal::SetRequestObserver(
      [&](const host::signal::RecordedRequest& r) { observed.push_back(r); });

  auto request = MakeRequest(&answers_, "7");
  ASSERT_TRUE(request->Run(nullptr));
  backend_.RefuseNextRuns();
  EXPECT_FALSE(MakeRequest(&answers_)->Run(nullptr));
  Pump();

  const auto recorded = host::signal::RecordedRequests();
  ASSERT_EQ(recorded.size(), 1u);
  ASSERT_EQ(observed.size(), 1u);
  const host::signal::RecordedRequest& r = recorded[0];
  EXPECT_EQ(r.id, request->request_id());
  EXPECT_EQ(r.path, kPath);
  EXPECT_EQ(r.method_name, "POST");
  EXPECT_EQ(r.request.method, 3);
  EXPECT_EQ(r.request.params, request->params());
  EXPECT_EQ(r.request.params[0].second, "7");
  EXPECT_TRUE(r.request.with_common_params && r.request.with_sign &&
              r.request.with_token && r.request.with_app_uid);
  EXPECT_FALSE(r.request.has_body);

  // The backend got the credentials; no log line did.
  EXPECT_NE(backend_.LastRequest()->wire.find("tok-SECRET-1"),
            std::string::npos);
  EXPECT_TRUE(backend_.LastRequest()->token_valid);
  ASSERT_FALSE(host_.Logs().empty());
  for (const auto& line : host_.Logs()) {
    EXPECT_EQ(line.text.find("SECRET"), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find(backend_.LastRequest()->Param("content")),
              std::string::npos)
        << line.text;
  }
}

TEST_F(SignalRequestTest, AnswerComesOnALaterTurnExactlyOnce) {
  int calls = 0;
  const Result* seen = nullptr;
  auto request = MakeRequest(&answers_, "5");
  // The backend answers synchronously inside Send, yet the callback waits for the next UI turn;
  // until then the request counts as running and in flight. A second Pump does not repeat the
  // answer.
  ASSERT_TRUE(request->Run([&](const Result* result) {
    ++calls;
    seen = result;
  }));
  // The backend answered inside Send; the request still hears nothing.
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(request->is_running());
  EXPECT_EQ(host::signal::InFlightCount(), 1u);

  host::ui_thread::RunPendingTasksOnce();
  EXPECT_EQ(calls, 1);
  EXPECT_NE(seen, nullptr);
  Pump();
  EXPECT_EQ(calls, 1);
  ASSERT_EQ(answers_.size(), 1u);
  EXPECT_TRUE(answers_[0].success);
  EXPECT_EQ(answers_[0].result.data, "{\"echo\":\"5\"}");
  EXPECT_FALSE(request->is_running());
  EXPECT_EQ(host::signal::InFlightCount(), 0u);
}

// Answers through its reply function as often as the test says.
class EagerTransport : public host::signal::SignalTransport {
 public:
  // Calls reply `times` times before returning, keeps the reply function so the test can fire more
  // replies later, and returns `accept` as Send's verdict.
  bool Send(const host::signal::WireRequest& /*request*/,
            host::signal::ReplyFunction reply) override {
    for (int i = 0; i < times; ++i) reply({200, {}, "{\"code\":0}"});
    kept = reply;
    return accept;
  }
  int times = 2;
  bool accept = true;
  host::signal::ReplyFunction kept;
};

TEST_F(SignalRequestTest, ExtraRepliesOfATransportAreIgnored) {
  EagerTransport transport;
  host::signal::SetTransport(&transport);
  int calls = 0;
  auto request = MakeRequest(&answers_);
  ASSERT_TRUE(request->Run([&](const Result*) { ++calls; }));
  // Only the first reply given inside Send (code 0) is used; the replies fired later through the
  // kept function, with codes 1 and 2, are dropped.
  transport.kept({200, {}, "{\"code\":1}"});
  Pump();
  transport.kept({200, {}, "{\"code\":2}"});
  Pump();
  EXPECT_EQ(calls, 1);
  ASSERT_EQ(answers_.size(), 1u);
  EXPECT_EQ(answers_[0].result.biz_code, 0);
  host::signal::SetTransport(&backend_);
}

TEST_F(SignalRequestTest, RefusedRunIsNeverAnswered) {
  EagerTransport transport;
  transport.accept = false;
  transport.times = 1;
  host::signal::SetTransport(&transport);
  int calls = 0;
  auto request = MakeRequest(&answers_);
  // The transport replied once and then refused. Because Send returned false, both that reply and
  // the later kept one are discarded: nothing is answered, recorded or left in flight.
  EXPECT_FALSE(request->Run([&](const Result*) { ++calls; }));
  transport.kept({200, {}, "{\"code\":0}"});
  Pump();
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(answers_.empty());
  EXPECT_FALSE(request->is_running());
  EXPECT_EQ(host::signal::InFlightCount(), 0u);
  EXPECT_TRUE(host::signal::RecordedRequests().empty());
  host::signal::SetTransport(&backend_);
}

TEST_F(SignalRequestTest, RefusedRunDropsAClosureThatHeldTheRequest) {
  // Refuses only the next run. The refused Run drops its callback, and with it the shared_ptr copy
  // captured inside, so nothing keeps the request alive past the scope.
  backend_.RefuseNextRuns();
  std::weak_ptr<RecordingRequest> watch;
  {
    auto request = MakeRequest(&answers_);
    watch = request;
    std::shared_ptr<RecordingRequest> hold = request;
    EXPECT_FALSE(request->Run([hold](const Result*) {}));
  }
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(backend_.refused_count(), 1u);
  EXPECT_TRUE(backend_.Requests().empty());

  // The refusal was one run only.
  EXPECT_TRUE(MakeRequest(&answers_)->Run(nullptr));
}

TEST_F(SignalRequestTest, RunRefusesWhatCannotBeSent) {
  // Each case spoils a fresh, otherwise valid request in one way, and each Run must fail without a
  // callback. The transport is restored every iteration because the "no transport" case clears it
  // globally.
  struct Case {
    const char* name;
    std::function<void(ZorvanSignalRequest*)> spoil;
  } cases[] = {
      {"no method",
       [](ZorvanSignalRequest* r) {
         r->SetMethod(zorvansdk::kCGIRequestMethodUnknown);
       }},
      {"unknown method",
       [](ZorvanSignalRequest* r) {
         r->SetMethod(static_cast<zorvansdk::CGIRequestMethod>(42));
       }},
      {"no address", [](ZorvanSignalRequest* r) { r->SetUrl(""); }},
      {"https only",
       [](ZorvanSignalRequest* r) {
         r->SetUrl("http://api.zorvan.test/x")->SetHttpsOnly(true);
       }},
      {"cancelled", [](ZorvanSignalRequest* r) { r->Cancel(); }},
      {"no transport",
       [](ZorvanSignalRequest*) { host::signal::SetTransport(nullptr); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto request = MakeRequest(&answers_);
    c.spoil(request.get());
    int calls = 0;
    EXPECT_FALSE(request->Run([&](const Result*) { ++calls; }));
    Pump();
    EXPECT_EQ(calls, 0);
    host::signal::SetTransport(&backend_);
  }
  EXPECT_TRUE(backend_.Requests().empty());
  EXPECT_TRUE(answers_.empty());

  // A request built directly on the stack is refused even with an https URL and a method set.
  RecordingRequest on_stack(&answers_);
  on_stack.SetUrl("https://api.zorvan.test/x")
      ->SetMethod(zorvansdk::kCGIRequestMethodPost);
  EXPECT_FALSE(on_stack.Run(nullptr));
}

TEST_F(SignalRequestTest, SecondRunWaitsForTheFirstAnswer) {
  int first = 0;
  int second = 0;
  auto request = MakeRequest(&answers_);
  ASSERT_TRUE(request->Run([&](const Result*) { ++first; }));
  // A second Run while the first is in flight is refused and its callback never runs; once the
  // first answer has been handled, a new Run is accepted, and the backend sees two requests in
  // all.
  EXPECT_FALSE(request->Run([&](const Result*) { ++second; }));
  Pump();
  EXPECT_EQ(first, 1);
  ASSERT_TRUE(request->Run([&](const Result*) { ++second; }));
  Pump();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(backend_.Requests().size(), 2u);
}

TEST_F(SignalRequestTest, RequestLivesUntilItsAnswerIsHandled) {
  std::weak_ptr<RecordingRequest> watch;
  bool answered = false;
  {
    auto request = MakeRequest(&answers_);
    watch = request;
    // The closure drops its own hold from inside the answer.
    std::shared_ptr<RecordingRequest> hold = request;
    // After the scope ends, the closure holds the only shared_ptr, so the request lives until its
    // answer. Resetting that copy inside the callback drops the last outside reference while the
    // answer is still being handled; mutable is needed to reset a captured copy.
    ASSERT_TRUE(request->Run([&answered, hold](const Result*) mutable {
      answered = true;
      hold.reset();
    }));
  }
  EXPECT_FALSE(watch.expired());
  Pump();
  EXPECT_TRUE(answered);
  EXPECT_TRUE(watch.expired());
}

TEST_F(SignalRequestTest, HeldRepliesArriveInTheOrderReleased) {
  // Held replies stay with the backend until released. Here c is released first, then a with a
  // business error, and ReleaseAll frees the one left, b. Releasing c a second time returns false.
  // The error answer has empty data, hence "a:", and answers_[1] is a because answers arrive in
  // release order.
  backend_.SetHoldReplies(true);
  std::vector<std::string> order;
  std::vector<std::shared_ptr<RecordingRequest>> requests;
  for (const char* tag : {"a", "b", "c"}) {
    auto request = MakeRequest(&answers_, tag);
    ASSERT_TRUE(request->Run(
        [&order, tag](const Result* result) {
          order.push_back(std::string(tag) + ":" + result->data);
        }));
    requests.push_back(request);
  }
  Pump();
  EXPECT_TRUE(order.empty());
  EXPECT_EQ(backend_.HeldCount(), 3u);
  EXPECT_EQ(host::signal::InFlightCount(), 3u);

  EXPECT_TRUE(backend_.Release(requests[2]->request_id()));
  EXPECT_TRUE(backend_.ReleaseWith(requests[0]->request_id(),
                                   BackendReply::BusinessError(9, "no")));
  Pump();
  EXPECT_FALSE(backend_.Release(requests[2]->request_id()));
  EXPECT_EQ(backend_.ReleaseAll(), 1u);
  Pump();
  EXPECT_EQ(order, (std::vector<std::string>{"c:{\"echo\":\"c\"}", "a:",
                                             "b:{\"echo\":\"b\"}"}));
  EXPECT_EQ(answers_[1].result.biz_code, 9);
  EXPECT_EQ(answers_[1].result.msg, "no");
}

// An id names its flight to the layer and to the transport: the ids start
// over only once no flight is left, so that a reply still on its way never
// shares its id with a later request.
TEST_F(SignalRequestTest, IdsStartOverOnlyOnceNoFlightIsLeft) {
  // Ids increase by one per request. Restarting is refused while the first is in flight and
  // allowed once both answers are handled, after which numbering begins at 1.
  backend_.SetHoldReplies(true);
  auto first = MakeRequest(&answers_, "a");
  ASSERT_TRUE(first->Run(nullptr));
  EXPECT_FALSE(host::signal::RestartRequestIds());
  auto second = MakeRequest(&answers_, "b");
  ASSERT_TRUE(second->Run(nullptr));
  EXPECT_EQ(second->request_id(), first->request_id() + 1);

  EXPECT_EQ(backend_.ReleaseAll(), 2u);
  Pump();
  ASSERT_EQ(answers_.size(), 2u);
  EXPECT_TRUE(host::signal::RestartRequestIds());
  auto third = MakeRequest(&answers_, "c");
  ASSERT_TRUE(third->Run(nullptr));
  EXPECT_EQ(third->request_id(), 1u);
}

TEST_F(SignalRequestTest, DelayedReplyFollowsTheHostClock) {
  host::clock::Reset();
  // The reply is due 500 ms after Run on the host clock: nothing at 499. At 500 the backend's
  // timer fires, but the answer still needs a Pump. The clock is reset at the end because the
  // fixture does not reset it.
  backend_.SetReplyDelayMs(500);
  int calls = 0;
  auto request = MakeRequest(&answers_);
  ASSERT_TRUE(request->Run([&](const Result*) { ++calls; }));
  host::clock::Advance(499);
  Pump();
  EXPECT_EQ(calls, 0);
  host::clock::Advance(1);
  // The timer handed the answer to the layer, which still waits a turn.
  EXPECT_EQ(calls, 0);
  Pump();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(backend_.HeldCount(), 0u);
  host::clock::Reset();
}

TEST_F(SignalRequestTest, CancelledRequestHearsNothing) {
  struct Case {
    const char* name;
    bool hold;
  } cases[] = {{"answer held by the backend", true},
               {"answer already on its way", false}};
  // When the backend holds the answer, Cancel tells the transport; when the answer is already on
  // its way, it does not. Either way the callback never runs, Run is refused afterwards, and the
  // closure that holds the request is let go only on a later Pump.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    backend_.SetHoldReplies(c.hold);
    int calls = 0;
    const size_t cancels_before = backend_.CancelledIds().size();
    std::weak_ptr<RecordingRequest> watch;
    {
      auto request = MakeRequest(&answers_);
      watch = request;
      std::shared_ptr<RecordingRequest> hold = request;
      ASSERT_TRUE(request->Run([&calls, hold](const Result*) { ++calls; }));
      request->Cancel();
      EXPECT_TRUE(request->is_cancelled());
      EXPECT_FALSE(request->is_running());
      // Only an answer not yet given is worth telling the transport about.
      EXPECT_EQ(backend_.CancelledIds().size(), cancels_before + (c.hold ? 1 : 0));
      EXPECT_FALSE(request->Run(nullptr));
    }
    // Not let go inside Cancel, but on a later turn.
    EXPECT_FALSE(watch.expired());
    backend_.ReleaseAll();
    Pump();
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(host::signal::InFlightCount(), 0u);
  }
  EXPECT_TRUE(answers_.empty());
  EXPECT_EQ(backend_.HeldCount(), 0u);
}

TEST_F(SignalRequestTest, CancelInsideItsOwnAnswerIsSafe) {
  int calls = 0;
  auto request = MakeRequest(&answers_);
  // The layer keeps the request alive during its flight, so after request.reset the raw pointer
  // stays usable inside the answer. Cancelling there reaches no transport because the answer has
  // already been given.
  ZorvanSignalRequest* raw = request.get();
  ASSERT_TRUE(request->Run([&calls, raw](const Result*) {
    ++calls;
    raw->Cancel();
  }));
  request.reset();
  Pump();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(host::signal::InFlightCount(), 0u);
  EXPECT_TRUE(backend_.CancelledIds().empty());
}

TEST_F(SignalRequestTest, DroppedReplyEndsTheRequestWithoutAnAnswer) {
  // Destroying the backend while it holds the reply drops the reply. The layer then ends the
  // request without calling back, releases the closure and its hold on the request, and logs at
  // level 3.
  auto backend = std::make_unique<FixtureBackend>();
  backend->SetHoldReplies(true);
  std::weak_ptr<RecordingRequest> watch;
  int calls = 0;
  {
    auto request = MakeRequest(&answers_);
    watch = request;
    std::shared_ptr<RecordingRequest> hold = request;
    ASSERT_TRUE(request->Run([&calls, hold](const Result*) { ++calls; }));
  }
  backend.reset();
  Pump();
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(host::signal::InFlightCount(), 0u);
  EXPECT_TRUE(host_.HasLog(3, "ended without an answer"));
}

TEST_F(SignalRequestTest, EnvelopeIsReadIntoTheResult) {
  JsonValue object = JsonValue::Object();
  object.Set("k", JsonValue("v"));
  // Each case queues one reply for kPath and lists the expected Result. Success needs both status
  // 200 and code 0; code 0 with status 500 fails yet keeps msg and data. String data passes
  // through unquoted, object data is serialised compactly, and a reply without a usable envelope
  // gives biz -1. A body that is not an object also leaves the response a non-object.
  struct Case {
    const char* name;
    BackendReply reply;
    bool success;
    int32_t status;
    int64_t biz;
    std::string msg;
    std::string data;
    bool response_is_object;
  } cases[] = {
      {"success", BackendReply::Success(object), true, 200, 0, "ok",
       "{\"k\":\"v\"}", true},
      {"business error", BackendReply::BusinessError(5, "busy"), false, 200, 5,
       "busy", "", true},
      {"code 0 with status 500", BackendReply::Envelope(0, "m", object, 500),
       false, 500, 0, "m", "{\"k\":\"v\"}", true},
      {"data as text", BackendReply::Success(JsonValue("abc")), true, 200, 0,
       "ok", "abc", true},
      {"no connection", BackendReply::TransportFailure(0), false, 0, -1, "",
       "", false},
      {"status 502 without body", BackendReply::TransportFailure(502), false,
       502, -1, "", "", false},
      {"not JSON", BackendReply::Raw(200, "<html>"), false, 200, -1, "", "",
       false},
      {"JSON array", BackendReply::Raw(200, "[1,2]"), false, 200, -1, "", "",
       false},
      {"code not an integer",
       BackendReply::Raw(200, "{\"code\":\"0\",\"msg\":3}"), false, 200, -1,
       "", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    answers_.clear();
    backend_.QueueReply(kPath, c.reply);
    ASSERT_TRUE(MakeRequest(&answers_)->Run(nullptr));
    Pump();
    ASSERT_EQ(answers_.size(), 1u);
    const Answer& a = answers_[0];
    EXPECT_EQ(a.success, c.success);
    EXPECT_EQ(a.result.status_code, c.status);
    EXPECT_EQ(a.result.biz_code, c.biz);
    EXPECT_EQ(a.result.msg, c.msg);
    EXPECT_EQ(a.result.data, c.data);
    EXPECT_EQ(a.response.IsObject(), c.response_is_object);
  }
  // The transport-failure cases leave this level-3 line behind.
  EXPECT_TRUE(host_.HasLog(3, "could not reach the backend"));
}

TEST_F(SignalRequestTest, RoutesComeFromFixtureText) {
  // LoadRoutes accepts an object that maps paths to a status and a body, and rejects a non-object
  // or a non-integer status. A path with no route is answered 404, with 404 in both status and biz
  // code.
  ASSERT_TRUE(backend_.LoadRoutes(R"({
      "/v2/a": {"body": {"code": 0, "msg": "ok", "data": {"n": 1}}},
      "/v2/b": {"status": 503, "body": "down"}})"));
  EXPECT_FALSE(backend_.LoadRoutes("[]"));
  EXPECT_FALSE(backend_.LoadRoutes(R"({"/v2/c": {"status": "x", "body": 1}})"));
  std::vector<Result> results;
  for (const char* path : {"/v2/a", "/v2/b", "/v2/unknown"}) {
    auto request = std::make_shared<ZorvanSignalRequest>();
    request->SetUrl(zorvansdk::utils::cgi::MakeCgiCommonUrlPath(path))
        ->SetMethod(zorvansdk::kCGIRequestMethodPost);
    ASSERT_TRUE(
        request->Run([&](const Result* r) { results.push_back(*r); }));
  }
  Pump();
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[0].data, "{\"n\":1}");
  EXPECT_EQ(results[1].status_code, 503);
  EXPECT_EQ(results[1].biz_code, -1);
  EXPECT_EQ(results[2].status_code, 404);
  EXPECT_EQ(results[2].biz_code, 404);
}

TEST_F(SignalRequestTest, MaterialAnswerCarriesRealNestedEncodings) {
  // The material reply nests encodings: easter_egg_material is JSON carried as a string, its
  // content field is base64-encoded JSON, and third_app_data and ad_logo_data are base64-encoded
  // JSON too. DecodeBase64Json yields null for input it cannot decode.
  host::testing::MaterialFixture fixture;
  fixture.material.url = "http://127.0.0.1/x.png";
  backend_.SetRoute(host::testing::kMaterialDataPath,
                    host::testing::MaterialReply(fixture));
  std::vector<Result> results;
  auto request = std::make_shared<ZorvanSignalRequest>();
  request
      ->SetUrl(zorvansdk::utils::cgi::MakeCgiCommonUrlPath(
          host::testing::kMaterialDataPath))
      ->SetMethod(zorvansdk::kCGIRequestMethodPost);
  ASSERT_TRUE(request->Run([&](const Result* r) { results.push_back(*r); }));
  Pump();
  ASSERT_EQ(results.size(), 1u);

  JsonValue data;
  ASSERT_EQ(data.ParseFromJson(results[0].data), 0);
  EXPECT_EQ(data["task_id"].AsString(), "t1");
  EXPECT_EQ(data["tc_type"].AsInteger(), 2);
  JsonValue material;
  ASSERT_EQ(material.ParseFromJson(data["easter_egg_material"].AsString()), 0);
  EXPECT_EQ(material["url"].AsString(), "http://127.0.0.1/x.png");
  const JsonValue content =
      host::testing::DecodeBase64Json(material["content"].AsString());
  EXPECT_EQ(content["md5"].AsString(), "9e107d9d372bb6826bd81d3542a419d6");
  EXPECT_EQ(content["format"].AsString(), "png");
  EXPECT_EQ(host::testing::DecodeBase64Json(data["third_app_data"].AsString())
                ["deep_link"]
                    .AsString(),
            "zorvanapp://open/x");
  EXPECT_EQ(host::testing::DecodeBase64Json(data["ad_logo_data"].AsString())
                ["ad_logo_text"]
                    .AsString(),
            "AD");
  EXPECT_TRUE(host::testing::DecodeBase64Json("not base64 json").IsNull());
}

TEST(SignalRequestWithoutEventLoopTest, RunIsRefused) {
  // A plain TEST has no QCoreApplication, so Run is refused before reaching the backend, and
  // PostTask refuses as well and leaves nothing queued.
  host::testing::FixtureBackend backend;
  auto request = std::make_shared<ZorvanSignalRequest>();
  request->SetUrl("https://api.zorvan.test/x")
      ->SetMethod(zorvansdk::kCGIRequestMethodPost);
  EXPECT_FALSE(request->Run(nullptr));
  EXPECT_TRUE(backend.Requests().empty());
  EXPECT_FALSE(host::ui_thread::PostTask([] {}));
  EXPECT_EQ(host::ui_thread::PendingTaskCount(), 0u);
}

}  // namespace
