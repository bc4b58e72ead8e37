// Stand-in host controls over the signalling request layer, for tests and
// the demo. UI thread only.
//
// Answers reach requests through host/common/ui_thread.h: a request is
// answered on a later turn of the Qt event loop, so the layer needs a
// QCoreApplication (Run refuses without one). Tests pump with
// host::ui_thread::RunPendingTasksOnce or RunUntilIdle.
#ifndef HOST_COMMON_SIGNAL_CONTROL_H_
#define HOST_COMMON_SIGNAL_CONTROL_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/base/observer_list.h"
#include "host/common/signal_transport.h"
#include "host/common/signal_wire.h"

namespace host {
namespace signal {

// Not owned; null (the default) makes every Run refuse.
void SetTransport(SignalTransport* transport);
SignalTransport* GetTransport();

void SetCredentials(const Credentials& credentials);
Credentials GetCredentials();

// The prefix of MakeCgiCommonUrlPath; "https://api.zorvan.test" by default.
void SetBaseUrl(const std::string& base_url);
std::string GetBaseUrl();

// Every accepted request, as built: the trace of tests and the demo. It
// holds the switches, never the values they add.
struct RecordedRequest {
  uint64_t id = 0;
  std::string path;
  std::string method_name;
  RequestData request;
};
std::vector<RecordedRequest> RecordedRequests();
void ClearRecordedRequests();
// Called with each request as it is recorded, every observer in the order
// added.
ObserverId AddRequestObserver(std::function<void(const RecordedRequest&)> observer);
void RemoveRequestObserver(ObserverId id);
// One more observer, replacing the one the last SetRequestObserver gave;
// empty removes it.
void SetRequestObserver(std::function<void(const RecordedRequest&)> observer);

// Accepted requests the layer still holds: neither answered, nor cancelled,
// nor dropped by their transport.
size_t InFlightCount();

// No transport or observers, default credentials and base address, empty
// record.
void Reset();

// The next request accepted is numbered 1, as in a fresh process: its id,
// which the layer's log lines name it by. A driver that numbers its runs'
// requests from 1 restarts the ids with them, so that the log and the trace
// say the same numbers. An id names its flight to the layer and to the
// transport, so the ids restart only while no flight is left (none in
// flight, no reply to one still on its way); false, and the numbering goes
// on, otherwise.
bool RestartRequestIds();

}  // namespace signal
}  // namespace host

#endif  // HOST_COMMON_SIGNAL_CONTROL_H_
