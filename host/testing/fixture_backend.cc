/*
 * Serves the signal transport's requests in tests. Construction installs this object as the
 * transport, and destruction restores the previous transport if this one is still current. Send
 * parses each wire request into a ServerRequest, checking its credential headers, and picks a
 * reply from queued replies, then routes, then a 404 envelope. It either replies at once or parks
 * the reply in waiting_ until a delay timer or a Release sends it. requests_ keeps every parsed
 * request in arrival order.
 */
#include "host/testing/fixture_backend.h"

#include <QFile>

#include <algorithm>
#include <utility>

#include "host/common/run_observer.h"
#include "host/common/signal_control.h"
#include "host/common/ui_thread.h"
#include "zorvan_common/utils/timer.h"

namespace host {
namespace testing {
namespace {

// Looks for the substring "name=1" anywhere in the header, so "sign=1" is found in
// "token=0;sign=1".
bool Switch(const std::string& switches, const std::string& name) {
  return switches.find(name + "=1") != std::string::npos;
}

ServerRequest ReadRequest(uint64_t id, const signal::WireRequestView& view,
                          const std::string& wire) {
  const signal::Credentials credentials = signal::GetCredentials();
  ServerRequest request;
  request.id = id;
  request.method = view.method;
  request.host = view.Header("Host");
  request.path = view.path;
  request.params = view.params;
  request.has_body = view.has_body;
  request.body = view.body;
  request.headers = view.headers;
  request.wire = wire;

  const std::string switches = view.Header(signal::kSwitchesHeader);
  request.with_common_params = Switch(switches, "common-params");
  request.with_sign = Switch(switches, "sign");
  request.with_token = Switch(switches, "token");
  request.with_app_uid = Switch(switches, "app-uid");

  signal::Pairs common;
  // Valid only when the header is present, decodes, and equals the current credentials' common
  // parameters.
  request.common_params_valid =
      view.HasHeader(signal::kCommonParamsHeader) &&
      signal::DecodeQuery(view.Header(signal::kCommonParamsHeader), &common) &&
      common == credentials.common_params;
  request.token_valid =
      view.Header(signal::kTokenHeader) == "Bearer " + credentials.token;
  request.app_uid_valid = view.HasHeader(signal::kAppUidHeader) &&
                          view.Header(signal::kAppUidHeader) ==
                              credentials.app_uid;
  // The signature is recomputed from method, path, query and body with the current sign key and
  // compared with the header.
  request.signature_valid =
      view.HasHeader(signal::kSignHeader) &&
      view.Header(signal::kSignHeader) ==
          signal::Signature(view.method, view.path, view.query, view.body,
                            credentials.sign_key);
  return request;
}

}  // namespace

// The first pair with that key wins. A missing key also gives "", so HasParam tells absence apart
// from an empty value.
std::string ServerRequest::Param(const std::string& key) const {
  for (const auto& [name, value] : params) {
    if (name == key) return value;
  }
  return std::string();
}

bool ServerRequest::HasParam(const std::string& key) const {
  return std::any_of(params.begin(), params.end(),
                     [&](const auto& p) { return p.first == key; });
}

std::vector<std::string> ServerRequest::ParamNames() const {
  std::vector<std::string> names;
  for (const auto& param : params) names.push_back(param.first);
  return names;
}

base::json::JsonValue ServerRequest::BodyJson() const {
  base::json::JsonValue json;
  // A body that fails to parse yields a default JsonValue.
  if (json.ParseFromJson(body) != 0) return base::json::JsonValue();
  return json;
}

// The body is {"code", "msg", "data"} serialized, sent with the given HTTP status.
BackendReply BackendReply::Envelope(int64_t code, const std::string& msg,
                                    const base::json::JsonValue& data,
                                    int32_t status_code) {
  base::json::JsonValue envelope = base::json::JsonValue::Object();
  envelope.Set("code", base::json::JsonValue(code));
  envelope.Set("msg", base::json::JsonValue(msg));
  envelope.Set("data", data);
  return Raw(status_code, envelope.ToString());
}

BackendReply BackendReply::Success(const base::json::JsonValue& data) {
  return Envelope(0, "ok", data);
}

BackendReply BackendReply::BusinessError(int64_t code,
                                         const std::string& msg) {
  return Envelope(code, msg, base::json::JsonValue());
}

BackendReply BackendReply::TransportFailure(int32_t status_code) {
  return Raw(status_code, std::string());
}

BackendReply BackendReply::Raw(int32_t status_code, std::string body) {
  BackendReply reply;
  reply.status_code = status_code;
  reply.body = std::move(body);
  return reply;
}

FixtureBackend::FixtureBackend() : previous_(signal::GetTransport()) {
  signal::SetTransport(this);
}

FixtureBackend::~FixtureBackend() {
  if (signal::GetTransport() == this) signal::SetTransport(previous_);
  waiting_.clear();
}

void FixtureBackend::SetRoute(const std::string& path, BackendReply reply) {
  // A fixed reply is read ahead once when stored. Handler routes build a new reply per request in
  // Answer instead.
  ReadAhead(&reply);
  routes_[path] = Route{std::move(reply), Handler()};
}

void FixtureBackend::SetRoute(const std::string& path, Handler handler) {
  routes_[path] = Route{BackendReply(), std::move(handler)};
}

void FixtureBackend::RemoveRoute(const std::string& path) {
  routes_.erase(path);
}

bool FixtureBackend::LoadRoutes(const std::string& fixture_json) {
  base::json::JsonValue root;
  // Entries are gathered into loaded first, so one invalid entry leaves the existing routes
  // untouched. {"/a": {"body": {"x": 1}}} becomes status 200 with body {"x":1}; a string body is
  // used as it is.
  if (root.ParseFromJson(fixture_json) != 0 || !root.IsObject()) return false;
  std::map<std::string, BackendReply> loaded;
  for (const std::string& path : root.GetMemberNames()) {
    const base::json::JsonValue entry = root[path];
    if (!entry.IsObject() || !entry.HasMember("body")) return false;
    const base::json::JsonValue status = entry["status"];
    if (!status.IsNull() && !status.IsInteger()) return false;
    const base::json::JsonValue body = entry["body"];
    loaded[path] = BackendReply::Raw(
        status.IsNull() ? 200 : status.AsInt32(),
        body.IsString() ? body.AsString() : body.ToString());
  }
  for (auto& [path, reply] : loaded) SetRoute(path, std::move(reply));
  return true;
}

bool FixtureBackend::LoadRoutesFromFile(const std::string& file_path) {
  QFile file(QString::fromStdString(file_path));
  if (!file.open(QIODevice::ReadOnly)) return false;
  return LoadRoutes(file.readAll().toStdString());
}

void FixtureBackend::QueueReply(const std::string& path, BackendReply reply) {
  ReadAhead(&reply);
  queued_[path].push_back(std::move(reply));
}

void FixtureBackend::ReadAhead(BackendReply* reply) {
  // Read here, as a network thread reads what it received, rather than on
  // the UI thread in the turn that hands the answer over.
  if (!reply->read || reply->read->body != reply->body) {
    reply->read = signal::ReadReplyOnce(reply->body);
  }
}

void FixtureBackend::RefuseNextRuns(size_t count) { refuse_next_ = count; }

void FixtureBackend::SetReplyDelayMs(uint64_t ms) { delay_ms_ = ms; }

void FixtureBackend::SetHoldReplies(bool hold) { hold_ = hold; }

size_t FixtureBackend::HeldCount() const { return waiting_.size(); }

size_t FixtureBackend::UndeliveredCount() const {
  const size_t in_flight = signal::InFlightCount();
  // In-flight requests minus held ones, floored at 0.
  return in_flight > waiting_.size() ? in_flight - waiting_.size() : 0;
}

std::vector<uint64_t> FixtureBackend::HeldRequestIds() const {
  std::vector<uint64_t> ids;
  for (const auto& waiting : waiting_) ids.push_back(waiting->id);
  return ids;
}

// True only if an entry with that id was waiting and was sent; an unknown id gives false.
bool FixtureBackend::Release(uint64_t request_id) {
  const size_t before = waiting_.size();
  SendWaiting(request_id, nullptr);
  return waiting_.size() < before;
}

bool FixtureBackend::ReleaseWith(uint64_t request_id, BackendReply reply) {
  const size_t before = waiting_.size();
  SendWaiting(request_id, &reply);
  return waiting_.size() < before;
}

size_t FixtureBackend::ReleaseAll() {
  size_t released = 0;
  // The ids are copied first because each Release shrinks waiting_.
  for (uint64_t id : HeldRequestIds()) {
    if (Release(id)) ++released;
  }
  return released;
}

std::vector<ServerRequest> FixtureBackend::RequestsTo(
    const std::string& path) const {
  std::vector<ServerRequest> matching;
  for (const ServerRequest& request : requests_) {
    if (request.path == path) matching.push_back(request);
  }
  return matching;
}

const ServerRequest* FixtureBackend::LastRequest() const {
  return requests_.empty() ? nullptr : &requests_.back();
}

size_t FixtureBackend::Pump() { return host::ui_thread::RunUntilIdle(); }

bool FixtureBackend::Send(const signal::WireRequest& wire,
                          signal::ReplyFunction reply) {
  // The backend's side of a request is no part of the run that sends it: a
  // real one is another machine.
  const host::ScopedStandInWork stand_in;
  // A refused send returns false and is not recorded in requests_.
  if (refuse_next_ > 0) {
    --refuse_next_;
    ++refused_;
    return false;
  }
  signal::WireRequestView view;
  BackendReply made;
  const BackendReply* answer = &made;
  // An unparsable request gets a 400 envelope and is counted but not recorded.
  if (!signal::ParseRequest(wire.text, &view)) {
    ++malformed_;
    made = BackendReply::Envelope(400, "bad request", base::json::JsonValue(),
                                  400);
  } else {
    requests_.push_back(ReadRequest(wire.id, view, wire.text));
    // Answer returns either a reference to a stored route reply or to made.
    answer = &Answer(requests_.back(), &made);
  }

  if (!hold_ && delay_ms_ == 0) {
    reply(signal::WireReply{answer->status_code, {}, answer->body,
                            answer->read});
    return true;
  }
  auto waiting = std::make_unique<Waiting>();
  waiting->id = wire.id;
  // made is moved, but a route's reply is copied, because the route may change before the held
  // reply is sent.
  waiting->reply = answer == &made ? std::move(made) : *answer;
  waiting->send = std::move(reply);
  // While held, no timer is started, so a delay set alongside hold has no effect and only Release
  // sends the reply.
  if (!hold_) {
    const uint64_t id = wire.id;
    waiting->timer = zorvan_common::utils::timer::CreateTimer(
        [this, id] { SendWaiting(id, nullptr); },
        base::Location(__FILE__, __LINE__));
    waiting->timer->Start(delay_ms_, 0);
  }
  waiting_.push_back(std::move(waiting));
  return true;
}

// Records the id and drops any waiting entry, along with its timer, so that reply is never sent.
void FixtureBackend::Cancel(uint64_t request_id) {
  cancelled_.push_back(request_id);
  waiting_.erase(std::remove_if(waiting_.begin(), waiting_.end(),
                                [request_id](const auto& waiting) {
                                  return waiting->id == request_id;
                                }),
                 waiting_.end());
}

// Queued replies for the path come first, one per request, then the route, then a 404. With two
// queued for "/x" and a route, the first two requests get the queued replies and the third gets
// the route.
const BackendReply& FixtureBackend::Answer(const ServerRequest& request,
                                           BackendReply* made) {
  auto queued = queued_.find(request.path);
  if (queued != queued_.end() && !queued->second.empty()) {
    *made = std::move(queued->second.front());
    queued->second.pop_front();
    return *made;
  }
  auto route = routes_.find(request.path);
  if (route == routes_.end()) {
    *made = BackendReply::Envelope(404, "no route", base::json::JsonValue(),
                                   404);
    return *made;
  }
  if (!route->second.handler) return route->second.fixed;
  *made = route->second.handler(request);
  return *made;
}

void FixtureBackend::SendWaiting(uint64_t request_id,
                                 const BackendReply* replacement) {
  auto it = std::find_if(
      waiting_.begin(), waiting_.end(),
      [request_id](const auto& waiting) { return waiting->id == request_id; });
  // An id that is unknown or already sent does nothing.
  if (it == waiting_.end()) return;
  // Out of the list first: the entry's timer may be the caller.
  std::unique_ptr<Waiting> waiting = std::move(*it);
  waiting_.erase(it);
  // A replacement from ReleaseWith is sent instead of the stored reply.
  const BackendReply& reply = replacement ? *replacement : waiting->reply;
  waiting->send(
      signal::WireReply{reply.status_code, {}, reply.body, reply.read});
}

}  // namespace testing
}  // namespace host
