// Where the signalling layer sends its requests. The fixture backend is one;
// a network transport would be another.
#ifndef HOST_COMMON_SIGNAL_TRANSPORT_H_
#define HOST_COMMON_SIGNAL_TRANSPORT_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "host/common/signal_reply.h"
#include "host/common/signal_wire.h"

namespace host {
namespace signal {

struct WireRequest {
  uint64_t id = 0;
  std::string text;  // EncodeRequest's form; holds credentials
};

struct WireReply {
  WireReply() = default;
  WireReply(int32_t status_code, Pairs headers, std::string body,
            std::shared_ptr<const ReadReply> read = nullptr)
      : status_code(status_code),
        headers(std::move(headers)),
        body(std::move(body)),
        read(std::move(read)) {}

  int32_t status_code = 0;  // 0: the backend could not be reached
  Pairs headers;
  std::string body;
  // Optional: `body` already read by ReadReplyOnce. Ignored unless it was
  // read from this very body.
  std::shared_ptr<const ReadReply> read;
};

// Call once, from any thread, at any time, inside Send too: the layer always
// hands the answer to the request on a later UI-thread turn. Later calls are
// ignored. Drop it on the UI thread; dropping it uncalled ends the request
// without an answer.
using ReplyFunction = std::function<void(WireReply reply)>;

class SignalTransport {
 public:
  virtual ~SignalTransport() = default;

  // False refuses the request: `reply` is then never used. True obliges the
  // transport to call `reply` once.
  virtual bool Send(const WireRequest& request, ReplyFunction reply) = 0;
  // The request was cancelled: its answer, if still given, reaches nobody.
  virtual void Cancel(uint64_t /*request_id*/) {}
};

}  // namespace signal
}  // namespace host

#endif  // HOST_COMMON_SIGNAL_TRANSPORT_H_
