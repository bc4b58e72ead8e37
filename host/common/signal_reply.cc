/*
 * Reads a signalling reply body into its JSON, business code, message and data. ReadReplyOnce
 * keeps the body and reads it once for sharing.
 */
#include "host/common/signal_reply.h"

#include <utility>

namespace host {
namespace signal {

void ReadReplyBody(const std::string& body, ReadReply* out) {
  out->response = base::json::JsonValue();
  // Every field is reset first, so a reused ReadReply keeps nothing from an earlier body.
  out->biz_code = zorvansdk::plugin::kBizCodeNoEnvelope;
  out->msg.clear();
  out->data.clear();
  if (body.empty() || out->response.ParseFromJson(body) != 0) {
    out->response = base::json::JsonValue();
    return;
  }
  // A valid non-object body keeps its parsed value, but the code stays at no-envelope.
  if (!out->response.IsObject()) return;
  const base::json::JsonValue code = out->response["code"];
  if (code.IsInteger()) out->biz_code = code.AsInteger();
  out->msg = out->response["msg"].AsString();
  const base::json::JsonValue data = out->response["data"];
  // String data is taken as is; any other non-null data is serialized.
  if (data.IsString()) {
    out->data = data.AsString();
  } else if (!data.IsNull()) {
    out->data = data.ToString();
  }
}

std::shared_ptr<const ReadReply> ReadReplyOnce(std::string body) {
  auto read = std::make_shared<ReadReply>();
  // The body is parsed from the stored copy.
  read->body = std::move(body);
  ReadReplyBody(read->body, read.get());
  return read;
}

}  // namespace signal
}  // namespace host
