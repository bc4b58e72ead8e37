// The wire form of a signalling request: an HTTP/1.1 request in text, with
// the parameters percent-encoded in the query in call order, and a reader
// that takes it apart the way the backend does.
//
//   POST /v2/x?task_id=t1&content=YWI%2BYw%3D%3D HTTP/1.1
//   Host: api.zorvan.test
//   X-Zv-With: common-params=1; sign=1; token=1; app-uid=1
//   X-Zv-Common-Params: client_type=linux&client_version=1.0.0&lang=en
//   X-Zv-App-Uid: ...            (with the app-uid switch)
//   Authorization: Bearer ...    (with the token switch)
//   X-Zv-Sign: <md5 hex>         (with the sign switch)
//   Content-Type: application/json   (only with a body)
//   Content-Length: <n>
//
//   <body>
#ifndef HOST_COMMON_SIGNAL_WIRE_H_
#define HOST_COMMON_SIGNAL_WIRE_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace host {
namespace signal {

using Pairs = std::vector<std::pair<std::string, std::string>>;

inline constexpr char kSwitchesHeader[] = "X-Zv-With";
inline constexpr char kCommonParamsHeader[] = "X-Zv-Common-Params";
inline constexpr char kAppUidHeader[] = "X-Zv-App-Uid";
inline constexpr char kTokenHeader[] = "Authorization";
inline constexpr char kSignHeader[] = "X-Zv-Sign";

// A request as its user built it.
struct RequestData {
  std::string url;
  int method = 0;
  Pairs params;
  Pairs headers;
  bool has_body = false;
  std::string body;
  bool with_common_params = false;
  bool with_sign = false;
  bool with_token = false;
  bool with_app_uid = false;
  int32_t timeout_ms = 0;
  bool high_priority = false;
};

// What the four switches add. These values never appear in a log line.
struct Credentials {
  std::string token = "zv-session-token";
  std::string app_uid = "10001";
  std::string sign_key = "zv-sign-key";
  Pairs common_params = {{"client_type", "linux"},
                         {"client_version", "1.0.0"},
                         {"lang", "en"}};
};

struct UrlParts {
  std::string scheme;
  std::string host;
  std::string path;   // "/" when the address has none
  std::string query;  // as written, without '?'
};
UrlParts SplitUrl(const std::string& url);

// "GET", "HEAD", "POST", "PUT", "DELETE"; "" for any other value.
const char* MethodName(int method);

// RFC 3986: unreserved characters stay, every other byte becomes %XX, so
// Base64's '+', '/' and '=' arrive as sent.
std::string PercentEncode(const std::string& text);
// False on a malformed escape. With `plus_is_space` a '+' reads as ' ', as
// form decoders read it.
bool PercentDecode(const std::string& text, bool plus_is_space,
                   std::string* out);
std::string EncodeQuery(const Pairs& pairs);
// Form-style: '&'-separated, '+' is a space; a name without '=' has "".
bool DecodeQuery(const std::string& query, Pairs* out);

// MD5 hex over the method, path, query as sent, body and the shared key.
std::string Signature(const std::string& method, const std::string& path,
                      const std::string& query, const std::string& body,
                      const std::string& key);

std::string EncodeRequest(const RequestData& request,
                          const Credentials& credentials);

// A wire request read back.
struct WireRequestView {
  std::string method;
  std::string target;  // path and query as sent
  std::string path;
  std::string query;   // raw
  std::string version;
  Pairs params;        // decoded, in order
  Pairs headers;       // in order, names as sent
  bool has_body = false;
  std::string body;

  // Case-insensitive; "" when absent.
  std::string Header(const std::string& name) const;
  bool HasHeader(const std::string& name) const;
};
// False when the text is not a well-formed request: no request line, a
// header line without ':', a bad escape or a Content-Length that does not
// match the body.
bool ParseRequest(const std::string& wire, WireRequestView* out);

}  // namespace signal
}  // namespace host

#endif  // HOST_COMMON_SIGNAL_WIRE_H_
