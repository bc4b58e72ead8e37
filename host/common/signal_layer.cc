#include <atomic>
#include <mutex>
#include <utility>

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

}  // namespace internal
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
