/*
 * Builds a signalling request through chained setters and sends it: Run checks it, encodes it and
 * hands it to the transport with a reply function, and the answer comes back on a later UI-thread
 * turn. A Flight ties each send together: it holds the request alive and records whose code made
 * it for the unload sweep. The reply function, posted tasks and the layer's hold share the Flight,
 * while the request keeps only a weak pointer to it. Only the first of Deliver, ReleaseCancelled,
 * the hold's end, a refused send or the Flight's destructor takes the request back, and each of
 * these clears running_ and drops the callback.
 */
#include "zorvansdk/plugin/zorvan_signal_request.h"

#include <QCoreApplication>

#include <atomic>
#include <utility>

#include "host/common/common_log.h"
#include "host/common/run_observer.h"
#include "host/common/signal_control.h"
#include "host/common/signal_layer_internal.h"
#include "host/common/signal_reply.h"
#include "host/common/signal_wire.h"
#include "host/common/ui_thread.h"
#include "host/common/unload_sweep.h"

namespace zorvansdk {
namespace plugin {
namespace {

// Log lines name a request by id and path only: parameter values, the body
// and what the switches add stay out of the log.
std::string Describe(uint64_t id, const std::string& url) {
  return "#" + std::to_string(id) + " " + host::signal::SplitUrl(url).path;
}

}  // namespace

// Holds the request from an accepted Run until its answer has been handled,
// it was cancelled, or its transport dropped the reply function uncalled.
struct ZorvanSignalRequest::Flight {
  // Counts the flight as started; the matching FlightEnded comes from Take, once, whichever path
  // takes the request.
  Flight(uint64_t id, std::shared_ptr<ZorvanSignalRequest> held)
      : id(id), owner(host::unload::OwnerOfCaller()), request(std::move(held)) {
    host::signal::internal::FlightStarted();
  }
  Flight(const Flight&) = delete;
  Flight& operator=(const Flight&) = delete;

  // Runs when the last holder lets go, such as a transport dropping the reply function uncalled; a
  // request nobody took is logged and finished here.
  ~Flight() {
    host::signal::internal::ReleaseFlight(id);
    std::shared_ptr<ZorvanSignalRequest> held = Take();
    if (!held) return;
    ZV_HOST_LOG(3, "signal request ended without an answer: " +
                       Describe(id, held->url_));
    Finish(held.get());
  }

  // Moves the request out so only the first caller gets it; later calls get null and count
  // nothing.
  std::shared_ptr<ZorvanSignalRequest> Take() {
    std::shared_ptr<ZorvanSignalRequest> held = std::move(request);
    request.reset();
    if (held) host::signal::internal::FlightEnded();
    return held;
  }

  // The run callback may hold the request itself; dropping it here, while the
  // caller still holds the request, breaks that cycle safely.
  static void Finish(ZorvanSignalRequest* held) {
    held->running_ = false;
    RunCallback dropped = std::move(held->run_callback_);
    // A moved-from std::function is left valid but not surely empty, so it is emptied outright;
    // the old callback is destroyed when Finish returns.
    held->run_callback_ = nullptr;
  }

  void ReleaseCancelled() {
    std::shared_ptr<ZorvanSignalRequest> held = Take();
    if (held) Finish(held.get());
  }

  static void Deliver(const std::shared_ptr<Flight>& flight,
                      host::signal::WireReply reply) {
    // A reply to a send the transport refused is ignored, because Run sets accepted only after
    // Send returns true.
    if (!flight->accepted) return;
    std::shared_ptr<ZorvanSignalRequest> held = flight->Take();
    if (!held) return;
    host::NoteRun("the reply to " + Describe(held->request_id_, held->url_));
    if (!held->cancelled_) {
      // Kept on the flight so HandleBizResponse can reuse the transport's reading instead of
      // parsing the body again.
      flight->read = std::move(reply.read);
      ZORVAN_CGI::CgiResult result;
      result.status_code = reply.status_code;
      result.headers = std::move(reply.headers);
      result.body = std::move(reply.body);
      // cancelled_ is checked again after each hook, since any of them may call Cancel; a status
      // of 0 is taken as an unreachable backend.
      held->OnResponseHeaders(result.status_code, result.headers);
      if (!held->cancelled_ && result.status_code == 0) {
        held->OnBadConnectionHint();
      }
      if (!held->cancelled_) held->OnResponse(result);
    }
    Finish(held.get());
  }

  static host::signal::ReplyFunction MakeReply(
      const std::shared_ptr<Flight>& flight) {
    return [flight](host::signal::WireReply reply) {
      // Only the first call counts, from whichever thread the transport uses. The answer is
      // posted, never run inside this call, and the closure's copy of the flight keeps it alive
      // until Deliver runs.
      if (flight->replied.exchange(true)) return;
      // The reply carries the request's callback, whoever hands it back.
      host::ui_thread::PostTask(
          [flight, reply = std::move(reply)]() mutable {
            Deliver(flight, std::move(reply));
          },
          flight->owner);
    };
  }

  const uint64_t id;
  // Whose Run made it: the request and its callback are that code.
  const host::unload::Owner owner;
  // Held until the first Take; this is what keeps the request alive while it is in flight.
  std::shared_ptr<ZorvanSignalRequest> request;
  std::atomic<bool> replied{false};
  bool accepted = false;
  // The transport's reading of the reply body, while it is being handled.
  std::shared_ptr<const host::signal::ReadReply> read;
};

ZorvanSignalRequest::ZorvanSignalRequest() = default;

ZorvanSignalRequest::~ZorvanSignalRequest() = default;

void ZorvanSignalRequest::OnResponseHeaders(
    int32_t status_code, const ZORVAN_CGI::HttpHeaders& headers) {
  HandleResponseHeaders(status_code, headers);
}

void ZorvanSignalRequest::OnResponse(const ZORVAN_CGI::CgiResult& result) {
  HandleBizResponse(result);
}

void ZorvanSignalRequest::OnBadConnectionHint() {
  ZV_HOST_LOG(3, "signal request could not reach the backend: " +
                     Describe(request_id_, url_));
}

ZorvanSignalRequest* ZorvanSignalRequest::SetUrl(const std::string& url) {
  url_ = url;
  return this;
}

ZorvanSignalRequest* ZorvanSignalRequest::SetSubscribeToken(
    const std::string& token) {
  subscribe_token_ = token;
  return this;
}

ZorvanSignalRequest* ZorvanSignalRequest::SetMethod(CGIRequestMethod method) {
  method_ = method;
  return this;
}

ZorvanSignalRequest* ZorvanSignalRequest::AddParams(const char* key,
                                                    const char* value) {
  // A null name is logged and dropped; a null value becomes an empty string.
  if (!key) {
    ZV_HOST_LOG(3, "signal request parameter without a name ignored");
    return this;
  }
  params_.emplace_back(key, value ? value : "");
  return this;
}

ZorvanSignalRequest* ZorvanSignalRequest::SetBody(const char* body) {
  // A null body means no body, while an empty string is a body of zero bytes; has_body_ keeps the
  // two apart.
  has_body_ = body != nullptr;
  body_ = body ? body : "";
  return this;
}

ZorvanSignalRequest* ZorvanSignalRequest::SetBody(const char* body,
                                                  size_t length) {
  has_body_ = body != nullptr;
  // Exactly `length` bytes are copied, so the body may hold NUL bytes.
  body_ = body ? std::string(body, length) : std::string();
  return this;
}

ZorvanSignalRequest* ZorvanSignalRequest::WithCommonParams(bool on) {
  with_common_params_ = on;
  return this;
}

ZorvanSignalRequest* ZorvanSignalRequest::AddHeader(const char* key,
                                                    const char* value) {
  // Unlike AddParams, a null or empty name is dropped without a log line.
  if (!key || !*key) return this;
  headers_.emplace_back(key, value ? value : "");
  return this;
}

ZorvanSignalRequest* ZorvanSignalRequest::WithSign(bool on) {
  with_sign_ = on;
  return this;
}

ZorvanSignalRequest* ZorvanSignalRequest::WithToken(bool on) {
  with_token_ = on;
  return this;
}

ZorvanSignalRequest* ZorvanSignalRequest::WithAppUid(bool on) {
  with_app_uid_ = on;
  return this;
}

ZorvanSignalRequest* ZorvanSignalRequest::SetTimeout(int32_t timeout_ms) {
  timeout_ms_ = timeout_ms;
  return this;
}

ZorvanSignalRequest* ZorvanSignalRequest::SetHttpsOnly(bool on) {
  https_only_ = on;
  return this;
}

ZorvanSignalRequest* ZorvanSignalRequest::SetHighPriority(bool on) {
  high_priority_ = on;
  return this;
}

ZorvanSignalRequest* ZorvanSignalRequest::ForceAllowCustomTimeout(bool on) {
  force_allow_custom_timeout_ = on;
  return this;
}

void ZorvanSignalRequest::HandleResponseHeaders(
    int32_t /*status_code*/, const ZORVAN_CGI::HttpHeaders& /*headers*/) {}

void ZorvanSignalRequest::HandleBizResponse(
    const ZORVAN_CGI::CgiResult& cgi_result) {
  std::shared_ptr<const host::signal::ReadReply> known;
  // Without a live flight there is no stored reading, and the body is parsed here.
  if (std::shared_ptr<Flight> flight = flight_.lock()) known = flight->read;
  host::signal::ReadReply fresh;
  const host::signal::ReadReply* read = known.get();
  // A reading is trusted only for the body it was made from: an override
  // may hand this method a result of its own.
  if (!read || read->body != cgi_result.body) {
    host::signal::ReadReplyBody(cgi_result.body, &fresh);
    read = &fresh;
  }
  Result result;
  result.status_code = cgi_result.status_code;
  result.biz_code = read->biz_code;
  result.msg = read->msg;
  result.data = read->data;
  // Status 200 with biz_code 0 is a success; 200 with biz_code 5, or 500 with 0, is not.
  const bool success = result.status_code == 200 && result.biz_code == 0;
  PrintResponseData(result);
  HandleBizResponse(success, &result, read->response);
}

void ZorvanSignalRequest::PrintResponseData(const Result& result) {
  ZV_HOST_LOG(6, "signal reply " + Describe(request_id_, url_) + ": status " +
                     std::to_string(result.status_code) + ", code " +
                     std::to_string(result.biz_code) + ", data " +
                     std::to_string(result.data.size()) + " bytes");
}

void ZorvanSignalRequest::PrintRequestBody() {
  std::string names;
  for (const auto& param : params_) {
    if (!names.empty()) names += ",";
    names += param.first;
  }
  ZV_HOST_LOG(6, "signal request " + Describe(request_id_, url_) + " " +
                     host::signal::MethodName(method_) + ", params [" + names +
                     "], body " + std::to_string(body_.size()) + " bytes");
}

bool ZorvanSignalRequest::Run(RunCallback callback) {
  // Keeps this request alive to the end of Run even when a refusal drops the
  // only closure that held it.
  std::shared_ptr<ZorvanSignalRequest> self =
      std::static_pointer_cast<ZorvanSignalRequest>(weak_from_this().lock());
  // A refused callback is dropped; one of a run in flight stays untouched.
  auto refuse = [this](const std::string& why) {
    ZV_HOST_LOG(3, "signal request refused (" + why +
                       "): " + host::signal::SplitUrl(url_).path);
    return false;
  };
  // weak_from_this is empty when the request is not owned by a shared pointer.
  if (!self) return refuse("not owned by a shared pointer");
  if (cancelled_) return refuse("cancelled");
  if (running_) return refuse("already running");
  const char* method_name = host::signal::MethodName(method_);
  if (!*method_name) return refuse("no method");
  if (url_.empty()) return refuse("no address");
  if (https_only_ && host::signal::SplitUrl(url_).scheme != "https") {
    return refuse("https only");
  }
  // The answer travels through PostTask, which needs a QCoreApplication.
  if (!QCoreApplication::instance()) return refuse("no event loop");
  host::signal::SignalTransport* transport = host::signal::GetTransport();
  if (!transport) return refuse("no transport");

  host::signal::RequestData data;
  data.url = url_;
  data.method = method_;
  data.params = params_;
  data.headers = headers_;
  data.has_body = has_body_;
  data.body = body_;
  data.with_common_params = with_common_params_;
  data.with_sign = with_sign_;
  data.with_token = with_token_;
  data.with_app_uid = with_app_uid_;
  data.timeout_ms = timeout_ms_;
  data.high_priority = high_priority_;

  const uint64_t id = host::signal::internal::NextRequestId();
  host::signal::WireRequest wire;
  wire.id = id;
  wire.text =
      host::signal::EncodeRequest(data, host::signal::GetCredentials());

  // The flight holds a strong pointer to this request, while the layer's hold gets only a weak one
  // to the flight and never keeps it alive.
  auto flight = std::make_shared<Flight>(id, self);
  host::signal::internal::HoldFlight(
      id, flight->owner, [weak = std::weak_ptr<Flight>(flight)](bool end) {
        std::shared_ptr<Flight> held_flight = weak.lock();
        if (!held_flight || !held_flight->request) return false;
        if (end) Flight::Finish(held_flight->Take().get());
        return true;
      });
  run_callback_ = std::move(callback);
  running_ = true;
  flight_ = flight;
  if (!transport->Send(wire, Flight::MakeReply(flight))) {
    // Take counts the flight as ended; Finish clears running_ and drops the callback just stored.
    flight->Take();
    flight_.reset();
    Flight::Finish(this);
    return refuse("the transport did not take it");
  }
  flight->accepted = true;
  // request_id_ changes only for an accepted send, so log lines and Cancel name the latest
  // accepted id.
  request_id_ = id;

  host::signal::RecordedRequest recorded;
  recorded.id = id;
  recorded.path = host::signal::SplitUrl(url_).path;
  recorded.method_name = method_name;
  recorded.request = std::move(data);
  host::signal::internal::Record(std::move(recorded));
  PrintRequestBody();
  return true;
}

void ZorvanSignalRequest::HandleBizResponse(
    bool /*success*/, const Result* result,
    const base::json::JsonValue& /*response*/) {
  // The callback receives a pointer to a Result local to the one-argument HandleBizResponse, valid
  // only during the call.
  if (run_callback_) run_callback_(result);
}

void ZorvanSignalRequest::Cancel() {
  // Cancelling is one-way: a cancelled request refuses every later Run, even when it never ran.
  if (cancelled_) return;
  cancelled_ = true;
  std::shared_ptr<Flight> flight = flight_.lock();
  // flight_ is only a weak pointer; a request not running, or whose flight is gone, just keeps the
  // cancelled mark.
  if (!running_ || !flight) return;
  running_ = false;
  ZV_HOST_LOG(6, "signal request cancelled: " + Describe(request_id_, url_));
  // Once the transport has replied there is nothing left for it to stop.
  if (!flight->replied.load()) {
    if (host::signal::SignalTransport* transport =
            host::signal::GetTransport()) {
      transport->Cancel(request_id_);
    }
  }
  // The request is let go on a later turn, since the flight's pointer may be its last owner and
  // releasing it here could destroy it inside its own Cancel; a Deliver already queued runs first,
  // sees cancelled_ and skips the hooks.
  host::ui_thread::PostTask([flight] { flight->ReleaseCancelled(); }, flight->owner);
}

}  // namespace plugin
}  // namespace zorvansdk
