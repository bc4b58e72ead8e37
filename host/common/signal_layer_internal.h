// Bookkeeping shared by the signalling request and the layer's controls.
#ifndef HOST_COMMON_SIGNAL_LAYER_INTERNAL_H_
#define HOST_COMMON_SIGNAL_LAYER_INTERNAL_H_

#include <cstdint>

#include "host/common/signal_control.h"

namespace host {
namespace signal {
namespace internal {

uint64_t NextRequestId();
void Record(RecordedRequest request);
void FlightStarted();
void FlightEnded();

}  // namespace internal
}  // namespace signal
}  // namespace host

#endif  // HOST_COMMON_SIGNAL_LAYER_INTERNAL_H_
