// The transport side of a signalling request: what the layer tells a request
// about its answer.
#ifndef ZORVAN_CGI_ZORVAN_SIGNAL_REQUEST_BASE_H_
#define ZORVAN_CGI_ZORVAN_SIGNAL_REQUEST_BASE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ZORVAN_CGI {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// One answer as the transport brought it, before its body is read.
struct CgiResult {
  // 0 when no answer came from the backend.
  int32_t status_code = 0;
  HttpHeaders headers;
  std::string body;
};

// Requests are owned by shared pointers: the layer holds one while an answer
// is due, which is how a request outlives its last user-side reference.
class ZorvanSignalRequestBase
    : public std::enable_shared_from_this<ZorvanSignalRequestBase> {
 public:
  ZorvanSignalRequestBase() = default;
  ZorvanSignalRequestBase(const ZorvanSignalRequestBase&) = delete;
  ZorvanSignalRequestBase& operator=(const ZorvanSignalRequestBase&) = delete;

  // In this order, once per accepted run, on the UI thread.
  virtual void OnResponseHeaders(int32_t status_code,
                                 const HttpHeaders& headers) = 0;
  virtual void OnResponse(const CgiResult& result) = 0;
  // Before OnResponse when the backend could not be reached.
  virtual void OnBadConnectionHint() = 0;
  virtual ~ZorvanSignalRequestBase() = default;
};

}  // namespace ZORVAN_CGI

#endif  // ZORVAN_CGI_ZORVAN_SIGNAL_REQUEST_BASE_H_
