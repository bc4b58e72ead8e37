// How the signalling layer reads a reply body: the envelope
// {"code", "msg", "data"} and the parsed body. A transport that gives the
// same body to many requests reads it once and hands that reading along
// with each reply, so that the layer does not parse and re-serialise it per
// answer.
#ifndef HOST_COMMON_SIGNAL_REPLY_H_
#define HOST_COMMON_SIGNAL_REPLY_H_

#include <cstdint>
#include <memory>
#include <string>

#include "base/json/json_value.h"
#include "zorvansdk/plugin/result.h"

namespace host {
namespace signal {

struct ReadReply {
  // The text this reading belongs to; a reading is used only for it.
  std::string body;
  // Null when the body is empty or no JSON. Shared by every answer that
  // carries this reading; JsonValue copies detach before writing.
  base::json::JsonValue response;
  int64_t biz_code = zorvansdk::plugin::kBizCodeNoEnvelope;
  std::string msg;
  // The string itself when "data" is a string, else compact JSON text; ""
  // for null or no envelope.
  std::string data;
};

// Fills every field but `body`.
void ReadReplyBody(const std::string& body, ReadReply* out);
// A reading of `body` to hand along with replies of that body.
std::shared_ptr<const ReadReply> ReadReplyOnce(std::string body);

}  // namespace signal
}  // namespace host

#endif  // HOST_COMMON_SIGNAL_REPLY_H_
