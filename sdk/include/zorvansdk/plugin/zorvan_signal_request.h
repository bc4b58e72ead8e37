// A backend request over the host's signalling layer. Build it with the
// setters, then Run it; the answer comes back on the UI thread, on a later
// event-loop turn than Run, exactly once per Run that returned true and never
// after one that returned false or after Cancel.
#ifndef ZORVANSDK_PLUGIN_ZORVAN_SIGNAL_REQUEST_H_
#define ZORVANSDK_PLUGIN_ZORVAN_SIGNAL_REQUEST_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/json/json_value.h"
#include "zorvan_cgi/zorvan_signal_request_base.h"
#include "zorvansdk/cgi_request_method.h"
#include "zorvansdk/plugin/result.h"

namespace zorvansdk {
namespace plugin {

// Always create with std::make_shared: Run refuses a request that no shared
// pointer owns. Use on the UI thread only.
class ZorvanSignalRequest : public ZORVAN_CGI::ZorvanSignalRequestBase {
 public:
  using RunCallback = std::function<void(const Result*)>;
  using Params = std::vector<std::pair<std::string, std::string>>;

  ZorvanSignalRequest();

  // ZORVAN_CGI::ZorvanSignalRequestBase: the layer's answer path.
  void OnResponseHeaders(int32_t status_code,
                         const ZORVAN_CGI::HttpHeaders& headers) override;
  void OnResponse(const ZORVAN_CGI::CgiResult& result) override;
  void OnBadConnectionHint() override;
  ~ZorvanSignalRequest() override;

  // Setters; each returns the request itself for chaining.
  virtual ZorvanSignalRequest* SetUrl(const std::string& url);
  virtual ZorvanSignalRequest* SetSubscribeToken(const std::string& token);
  virtual ZorvanSignalRequest* SetMethod(CGIRequestMethod method);
  // One parameter per call, sent in call order; a null key is ignored and a
  // null value reads as "".
  virtual ZorvanSignalRequest* AddParams(const char* key, const char* value);
  // A zero-terminated body; null means no body.
  virtual ZorvanSignalRequest* SetBody(const char* body);
  virtual ZorvanSignalRequest* SetBody(const char* body, size_t length);
  // The layer's own additions: common client parameters, a signature over
  // the request, the login token, the application user id.
  virtual ZorvanSignalRequest* WithCommonParams(bool on);
  virtual ZorvanSignalRequest* AddHeader(const char* key, const char* value);
  virtual ZorvanSignalRequest* WithSign(bool on);
  virtual ZorvanSignalRequest* WithToken(bool on);
  virtual ZorvanSignalRequest* WithAppUid(bool on);
  virtual ZorvanSignalRequest* SetTimeout(int32_t timeout_ms);
  // Run refuses an address that is not https while this is on.
  virtual ZorvanSignalRequest* SetHttpsOnly(bool on);
  virtual ZorvanSignalRequest* SetHighPriority(bool on);
  virtual ZorvanSignalRequest* ForceAllowCustomTimeout(bool on);

  // Answer steps, called by OnResponseHeaders and OnResponse. The CGI-level
  // HandleBizResponse reads the envelope {"code", "msg", "data"} into a
  // Result and the JSON response, then calls the plug-in-level one with
  // success = status 200 and code 0.
  virtual void HandleResponseHeaders(int32_t status_code,
                                     const ZORVAN_CGI::HttpHeaders& headers);
  virtual void HandleBizResponse(const ZORVAN_CGI::CgiResult& result);
  // Log lines of the request and the answer; neither carries parameter
  // values, credentials or the body itself.
  virtual void PrintResponseData(const Result& result);
  virtual void PrintRequestBody();

  // Keeps `callback` as the run callback and hands the request to the layer.
  // False when the layer did not take it: no shared owner, cancelled, already
  // running, no method or address, an https-only request to another scheme,
  // no event loop, no transport, or the transport refused. A refused run
  // keeps nothing of `callback`; the run callback of a run in flight stays.
  virtual bool Run(RunCallback callback);

  // Called once per answer with a non-null result. `response` is the parsed
  // envelope (null when the body was not JSON). The default calls the run
  // callback, when there is one, with `result`.
  virtual void HandleBizResponse(bool success, const Result* result,
                                 const base::json::JsonValue& response);

  // Stops the request for good: no answer of it is delivered from now on and
  // it cannot be run again. Safe at any time, also from inside its own
  // answer; the layer lets go of the request on a later turn, never inside
  // this call.
  void Cancel();

  // The request as built.
  const std::string& url() const { return url_; }
  CGIRequestMethod method() const { return method_; }
  const Params& params() const { return params_; }
  const Params& headers() const { return headers_; }
  bool has_body() const { return has_body_; }
  const std::string& body() const { return body_; }
  bool with_common_params() const { return with_common_params_; }
  bool with_sign() const { return with_sign_; }
  bool with_token() const { return with_token_; }
  bool with_app_uid() const { return with_app_uid_; }
  int32_t timeout_ms() const { return timeout_ms_; }
  bool https_only() const { return https_only_; }
  bool high_priority() const { return high_priority_; }

  // 0 before the first accepted run.
  uint64_t request_id() const { return request_id_; }
  bool is_running() const { return running_; }
  bool is_cancelled() const { return cancelled_; }

 protected:
  // Set by Run; cleared by the layer once the answer has been handled, and at
  // a refusal or cancellation, so that a closure holding this request never
  // keeps it alive for good.
  RunCallback run_callback_;

 private:
  // The layer's hold on one accepted run.
  struct Flight;
  friend struct Flight;

  std::string url_;
  std::string subscribe_token_;
  CGIRequestMethod method_ = kCGIRequestMethodUnknown;
  Params params_;
  Params headers_;
  bool has_body_ = false;
  std::string body_;
  bool with_common_params_ = false;
  bool with_sign_ = false;
  bool with_token_ = false;
  bool with_app_uid_ = false;
  int32_t timeout_ms_ = 0;
  bool https_only_ = false;
  bool high_priority_ = false;
  bool force_allow_custom_timeout_ = false;

  uint64_t request_id_ = 0;
  bool running_ = false;
  bool cancelled_ = false;
  std::weak_ptr<Flight> flight_;
};

}  // namespace plugin
}  // namespace zorvansdk

#endif  // ZORVANSDK_PLUGIN_ZORVAN_SIGNAL_REQUEST_H_
