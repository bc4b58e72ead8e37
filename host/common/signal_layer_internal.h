// Bookkeeping shared by the signalling request and the layer's controls.
#ifndef HOST_COMMON_SIGNAL_LAYER_INTERNAL_H_
#define HOST_COMMON_SIGNAL_LAYER_INTERNAL_H_

#include <cstdint>
#include <functional>

#include "host/common/signal_control.h"
#include "host/common/unload_sweep.h"

namespace host {
namespace signal {
namespace internal {

uint64_t NextRequestId();
void Record(RecordedRequest request);
void FlightStarted();
void FlightEnded();
// While a flight exists: `flight(true)` ends it unanswered, its request and
// callback let go untold; either call says whether it was still in flight.
// The module's unload ends the flights its `owner` is the module of.
void HoldFlight(uint64_t id, unload::Owner owner, std::function<bool(bool end)> flight);
void ReleaseFlight(uint64_t id);

}  // namespace internal
}  // namespace signal
}  // namespace host

#endif  // HOST_COMMON_SIGNAL_LAYER_INTERNAL_H_
