#include <atomic>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "host/base/observer_list.h"
#include "host/common/signal_control.h"
#include "host/common/signal_layer_internal.h"
#include "zorvansdk/utils/cgi.h"

namespace host {
namespace signal {
namespace {

constexpr char kDefaultBaseUrl[] = "https://api.zorvan.test";

struct Layer {
  std::mutex mutex;
  SignalTransport* transport = nullptr;
  Credentials credentials;
  std::string base_url = kDefaultBaseUrl;
  std::vector<RecordedRequest> recorded;
  // Locks itself: an observer may add or remove observers.
  ObserverList<RecordedRequest> observers;
  // How to end each flight that exists, by request id; its own lock, since
  // a flight may go on whichever thread lets its reply go.
  std::mutex flights_mutex;
  struct Held {
    unload::Owner owner;
    std::function<bool(bool end)> flight;
  };
  std::map<uint64_t, Held> flights;
};

Layer& GetLayer() {
  static auto* layer = new Layer();
  return *layer;
}

std::atomic<uint64_t> g_last_id{0};
std::atomic<size_t> g_in_flight{0};

}  // namespace

void SetTransport(SignalTransport* transport) {
  std::lock_guard<std::mutex> lock(GetLayer().mutex);
  GetLayer().transport = transport;
}

SignalTransport* GetTransport() {
  std::lock_guard<std::mutex> lock(GetLayer().mutex);
  return GetLayer().transport;
}

void SetCredentials(const Credentials& credentials) {
  std::lock_guard<std::mutex> lock(GetLayer().mutex);
  GetLayer().credentials = credentials;
}

Credentials GetCredentials() {
  std::lock_guard<std::mutex> lock(GetLayer().mutex);
  return GetLayer().credentials;
}

void SetBaseUrl(const std::string& base_url) {
  std::lock_guard<std::mutex> lock(GetLayer().mutex);
  GetLayer().base_url = base_url;
}

std::string GetBaseUrl() {
  std::lock_guard<std::mutex> lock(GetLayer().mutex);
  return GetLayer().base_url;
}

std::vector<RecordedRequest> RecordedRequests() {
  std::lock_guard<std::mutex> lock(GetLayer().mutex);
  return GetLayer().recorded;
}

void ClearRecordedRequests() {
  std::lock_guard<std::mutex> lock(GetLayer().mutex);
  GetLayer().recorded.clear();
}

void SetRequestObserver(std::function<void(const RecordedRequest&)> observer) {
  GetLayer().observers.Set(std::move(observer));
}

ObserverId AddRequestObserver(std::function<void(const RecordedRequest&)> observer) {
  return GetLayer().observers.Add(std::move(observer));
}

void RemoveRequestObserver(ObserverId id) { GetLayer().observers.Remove(id); }

size_t InFlightCount() { return g_in_flight.load(); }

void Reset() {
  std::lock_guard<std::mutex> lock(GetLayer().mutex);
  Layer& layer = GetLayer();
  layer.transport = nullptr;
  layer.credentials = Credentials();
  layer.base_url = kDefaultBaseUrl;
  layer.recorded.clear();
  layer.observers.Clear();
}

bool RestartRequestIds() {
  // On the UI thread, as every Run: no request takes an id meanwhile. A
  // flight may still go on another thread, hence the lock.
  std::lock_guard<std::mutex> lock(GetLayer().flights_mutex);
  if (!GetLayer().flights.empty()) return false;
  g_last_id = 0;
  return true;
}

namespace internal {

uint64_t NextRequestId() { return ++g_last_id; }

void Record(RecordedRequest request) {
  {
    std::lock_guard<std::mutex> lock(GetLayer().mutex);
    GetLayer().recorded.push_back(request);
  }
  GetLayer().observers.Notify(request);
}

void FlightStarted() { ++g_in_flight; }
void FlightEnded() { --g_in_flight; }

void HoldFlight(uint64_t id, unload::Owner owner, std::function<bool(bool end)> flight) {
  std::lock_guard<std::mutex> lock(GetLayer().flights_mutex);
  GetLayer().flights[id] = {owner, std::move(flight)};
}

void ReleaseFlight(uint64_t id) {
  std::function<bool(bool)> gone;
  std::lock_guard<std::mutex> lock(GetLayer().flights_mutex);
  auto it = GetLayer().flights.find(id);
  if (it == GetLayer().flights.end()) return;
  gone = std::move(it->second.flight);
  GetLayer().flights.erase(it);
}

}  // namespace internal

namespace {

// How many of the module's requests are in flight; with `end`, each is
// ended without an answer, its callback dropped uncalled, and a reply that
// comes later finds nothing.
size_t ModuleRequestsInFlight(bool end) {
  std::vector<std::function<bool(bool)>> flights;
  {
    std::lock_guard<std::mutex> lock(GetLayer().flights_mutex);
    for (const auto& entry : GetLayer().flights) {
      if (entry.second.owner == unload::Owner::kModule) flights.push_back(entry.second.flight);
    }
  }
  // Outside the lock: ending a flight lets its request go, and with it what
  // the request holds; the last hold on a flight may go with a call.
  size_t in_flight = 0;
  for (const auto& flight : flights) in_flight += flight(end) ? 1 : 0;
  return in_flight;
}

[[maybe_unused]] const bool g_swept =
    unload::JoinSweep({"request in flight", "requests in flight", 30,
                       [] { return ModuleRequestsInFlight(true); },
                       [] { return ModuleRequestsInFlight(false); }});

}  // namespace
}  // namespace signal
}  // namespace host

namespace zorvansdk {
namespace utils {
namespace cgi {

std::string MakeCgiCommonUrlPath(const std::string& path) {
  std::string base = host::signal::GetBaseUrl();
  while (!base.empty() && base.back() == '/') base.pop_back();
  if (path.empty() || path.front() != '/') base += '/';
  return base + path;
}

}  // namespace cgi
}  // namespace utils
}  // namespace zorvansdk
