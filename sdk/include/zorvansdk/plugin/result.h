// The answer of a signalling request as plug-ins read it.
#ifndef ZORVANSDK_PLUGIN_RESULT_H_
#define ZORVANSDK_PLUGIN_RESULT_H_

#include <cstdint>
#include <string>

namespace zorvansdk {
namespace plugin {

// `biz_code` of an answer that carried no readable envelope: no connection,
// a body that is not a JSON object, or an envelope without an integer "code".
inline constexpr int64_t kBizCodeNoEnvelope = -1;

struct Result {
  // Transport status: 200 is the normal answer, 0 means no answer came.
  int32_t status_code = 0;
  // The envelope's "msg".
  std::string msg;
  // The envelope's "code": 0 is success.
  int64_t biz_code = kBizCodeNoEnvelope;
  // The envelope's "data": a string as it is, anything else as compact JSON
  // text, "" when absent or null.
  std::string data;
};

}  // namespace plugin
}  // namespace zorvansdk

#endif  // ZORVANSDK_PLUGIN_RESULT_H_
