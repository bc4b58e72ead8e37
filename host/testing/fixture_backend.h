// An in-process backend for the signalling layer: it reads each request's
// wire text the way the server does, routes it by path and answers from
// fixtures. While it lives it is the layer's transport.
//
// Answers travel through the layer, which hands them to the request on a
// later UI-thread turn: call Pump() (or run the Qt event loop) to have them
// handled. A FixtureBackend needs a QCoreApplication like the layer does.
#ifndef HOST_TESTING_FIXTURE_BACKEND_H_
#define HOST_TESTING_FIXTURE_BACKEND_H_

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/json/json_value.h"
#include "host/common/signal_reply.h"
#include "host/common/signal_transport.h"
#include "host/common/signal_wire.h"

namespace zorvan_common {
namespace utils {
namespace timer {
class ZVTimer;
}  // namespace timer
}  // namespace utils
}  // namespace zorvan_common

namespace host {
namespace testing {

// What one request looked like to the backend.
struct ServerRequest {
  uint64_t id = 0;
  std::string method;
  std::string host;
  std::string path;
  signal::Pairs params;  // decoded, in order
  bool has_body = false;
  std::string body;
  bool with_common_params = false;
  bool with_sign = false;
  bool with_token = false;
  bool with_app_uid = false;
  // The values each switch added match the host's credentials.
  bool common_params_valid = false;
  bool signature_valid = false;
  bool token_valid = false;
  bool app_uid_valid = false;
  signal::Pairs headers;
  // The whole wire text, credentials included: for assertions only.
  std::string wire;

  // The first value of `key`; "" when absent.
  std::string Param(const std::string& key) const;
  bool HasParam(const std::string& key) const;
  std::vector<std::string> ParamNames() const;
  // The body parsed as JSON; null when it is not JSON.
  base::json::JsonValue BodyJson() const;
};

// One answer on the wire.
struct BackendReply {
  int32_t status_code = 200;
  std::string body;
  // `body` as the signalling layer reads it, made once when a route's
  // answer is set or queued so that the layer need not read it when the
  // answer arrives. Ignored once `body` no longer is the text it was made
  // from.
  std::shared_ptr<const signal::ReadReply> read;

  // {"code": code, "msg": msg, "data": data}; data may be null.
  static BackendReply Envelope(int64_t code, const std::string& msg,
                               const base::json::JsonValue& data,
                               int32_t status_code = 200);
  // Code 0, msg "ok".
  static BackendReply Success(const base::json::JsonValue& data);
  // A business failure: the code, the message, no data.
  static BackendReply BusinessError(int64_t code, const std::string& msg);
  // Status only, empty body; 0 stands for "backend not reachable".
  static BackendReply TransportFailure(int32_t status_code);
  static BackendReply Raw(int32_t status_code, std::string body);
};

class FixtureBackend : public signal::SignalTransport {
 public:
  using Handler = std::function<BackendReply(const ServerRequest&)>;

  // Installs itself as the layer's transport; the destructor puts back the
  // one it found and drops every answer still held, so those requests end
  // without an answer.
  FixtureBackend();
  FixtureBackend(const FixtureBackend&) = delete;
  FixtureBackend& operator=(const FixtureBackend&) = delete;
  ~FixtureBackend() override;

  // Routes by path (the path of the address, without the query). The answer
  // is made when the request arrives. A path without a route gets status
  // 404 with {"code": 404, "msg": "no route"}.
  void SetRoute(const std::string& path, BackendReply reply);
  void SetRoute(const std::string& path, Handler handler);
  void RemoveRoute(const std::string& path);
  // Routes from fixture text: {"<path>": {"status": 200, "body": <JSON
  // envelope, or a string sent as it is>}, ...}; "status" defaults to 200.
  // False, changing nothing, when the text is not of that form.
  bool LoadRoutes(const std::string& fixture_json);
  bool LoadRoutesFromFile(const std::string& file_path);
  // One-off answers for a path, taken in order before its route.
  void QueueReply(const std::string& path, BackendReply reply);

  // The next `count` runs are refused: their requests never arrive.
  void RefuseNextRuns(size_t count = 1);
  // Answers come `ms` after arrival on the host clock (host::clock::Advance
  // in tests); 0, the default, answers at once.
  void SetReplyDelayMs(uint64_t ms);
  // While on, answers are made but kept until released.
  void SetHoldReplies(bool hold);

  // Answers made but not sent yet (held or delayed), in arrival order.
  size_t HeldCount() const;
  // Requests the signalling layer still holds whose answer is not waiting
  // here: sent, and on their way to the module on a later UI-thread turn.
  size_t UndeliveredCount() const;
  std::vector<uint64_t> HeldRequestIds() const;
  // Sends the waiting answer of that request now, optionally replaced.
  // False when none waits for it.
  bool Release(uint64_t request_id);
  bool ReleaseWith(uint64_t request_id, BackendReply reply);
  // In arrival order; returns how many.
  size_t ReleaseAll();

  // Requests that arrived, in order.
  const std::vector<ServerRequest>& Requests() const { return requests_; }
  void ForgetRequests() { requests_.clear(); }
  std::vector<ServerRequest> RequestsTo(const std::string& path) const;
  // Null when none arrived.
  const ServerRequest* LastRequest() const;
  // Requests cancelled while their answer was still due, runs refused, and
  // wire texts that did not parse (answered with status 400).
  const std::vector<uint64_t>& CancelledIds() const { return cancelled_; }
  size_t refused_count() const { return refused_; }
  size_t malformed_count() const { return malformed_; }

  // Runs UI-thread turns until nothing is left to run now (delayed answers
  // wait for the clock). Returns how many tasks ran.
  static size_t Pump();

  // signal::SignalTransport:
  bool Send(const signal::WireRequest& request,
            signal::ReplyFunction reply) override;
  void Cancel(uint64_t request_id) override;

 private:
  struct Waiting {
    uint64_t id = 0;
    BackendReply reply;
    signal::ReplyFunction send;
    std::unique_ptr<zorvan_common::utils::timer::ZVTimer> timer;
  };

  struct Route {
    BackendReply fixed;  // used when there is no handler
    Handler handler;
  };

  // Gives the reply its reading unless it has one of its body.
  static void ReadAhead(BackendReply* reply);
  // The answer to `request`; `made` holds one made for this request only.
  const BackendReply& Answer(const ServerRequest& request,
                             BackendReply* made);
  void SendWaiting(uint64_t request_id, const BackendReply* replacement);

  signal::SignalTransport* previous_ = nullptr;
  std::map<std::string, Route> routes_;
  std::map<std::string, std::deque<BackendReply>> queued_;
  size_t refuse_next_ = 0;
  uint64_t delay_ms_ = 0;
  bool hold_ = false;
  // Held and delayed answers, in arrival order.
  std::vector<std::unique_ptr<Waiting>> waiting_;
  std::vector<ServerRequest> requests_;
  std::vector<uint64_t> cancelled_;
  size_t refused_ = 0;
  size_t malformed_ = 0;
};

}  // namespace testing
}  // namespace host

#endif  // HOST_TESTING_FIXTURE_BACKEND_H_
