/*
 * Builds and reads the text HTTP/1.1 form of a signalling request. EncodeRequest splits the
 * address with SplitUrl and appends EncodeQuery's percent-encoded params after any query the
 * address already has. It writes each header through AddHeaderLine, which flattens line breaks.
 * ParseRequest undoes this: it cuts the head from the body at the first blank line, splits the
 * request line, decodes the query with DecodeQuery and checks Content-Length against the body. The
 * signature covers the query exactly as it appears on the request line, so sending and signing use
 * one string.
 */
#include "host/common/signal_wire.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <utility>

#include "util/crypto.h"

namespace host {
namespace signal {
namespace {

constexpr char kCrLf[] = "\r\n";

bool IsUnreserved(unsigned char c) {
  return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

// -1 marks a character that is not a hex digit, which PercentDecode treats as a malformed escape.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A header line must stay one line whatever its user gave.
void AppendOneLine(std::string* out, const std::string& text) {
  // Only the newly appended range is scanned, so text already in `out`, including earlier CRLFs,
  // stays intact.
  const size_t start = out->size();
  out->append(text);
  for (size_t i = start; i < out->size(); ++i) {
    char& c = (*out)[i];
    if (c == '\r' || c == '\n') c = ' ';
  }
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Only spaces and tabs are stripped; an all-blank value becomes "".
std::string Trim(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return std::string();
  size_t end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

void AddHeaderLine(std::string* out, const std::string& name,
                   const std::string& value) {
  AppendOneLine(out, name);
  out->append(": ");
  AppendOneLine(out, value);
  out->append(kCrLf);
}

}  // namespace

UrlParts SplitUrl(const std::string& url) {
  UrlParts parts;
  std::string rest = url;
  size_t scheme_end = rest.find("://");
  if (scheme_end != std::string::npos) {
    parts.scheme = Lower(rest.substr(0, scheme_end));
    rest = rest.substr(scheme_end + 3);
    // The host ends at the first '/', '?' or '#'; with none of them the rest is empty, and the
    // path then defaults to "/".
    size_t host_end = rest.find_first_of("/?#");
    parts.host = rest.substr(0, host_end);
    rest = host_end == std::string::npos ? std::string() : rest.substr(host_end);
  }
  // The fragment is cut first, so a '?' after '#' never starts a query.
  size_t fragment = rest.find('#');
  if (fragment != std::string::npos) rest = rest.substr(0, fragment);
  size_t query = rest.find('?');
  if (query != std::string::npos) {
    parts.query = rest.substr(query + 1);
    rest = rest.substr(0, query);
  }
  parts.path = rest.empty() ? "/" : rest;
  // A path without a leading slash, such as "v2/x", becomes "/v2/x".
  if (parts.path.front() != '/') parts.path = "/" + parts.path;
  return parts;
}

const char* MethodName(int method) {
  switch (method) {
    case 1:
      return "GET";
    case 2:
      return "HEAD";
    case 3:
      return "POST";
    case 4:
      return "PUT";
    case 5:
      return "DELETE";
    default:
      return "";
  }
}

// An escaped byte writes its high nibble, then its low nibble: '+' (0x2B) becomes "%2B" and '='
// becomes "%3D".
std::string PercentEncode(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (IsUnreserved(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0f];
    }
  }
  return out;
}

bool PercentDecode(const std::string& text, bool plus_is_space,
                   std::string* out) {
  // Decoding goes into a local string, so `out` is left untouched whenever false is returned.
  std::string decoded;
  decoded.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%') {
      // An escape needs two more characters, so "%4" or a lone "%" at the end fails.
      if (i + 2 >= text.size()) return false;
      int high = HexValue(text[i + 1]);
      int low = HexValue(text[i + 2]);
      if (high < 0 || low < 0) return false;
      // "%2B" gives 2*16+11 = 43, the '+' byte.
      decoded += static_cast<char>(high * 16 + low);
      i += 2;
    } else if (c == '+' && plus_is_space) {
      decoded += ' ';
    } else {
      decoded += c;
    }
  }
  *out = std::move(decoded);
  return true;
}

std::string EncodeQuery(const Pairs& pairs) {
  std::string out;
  // Pairs keep their order: {{"k","a b"},{"x",""}} gives "k=a%20b&x=".
  for (const auto& [key, value] : pairs) {
    if (!out.empty()) out += '&';
    out += PercentEncode(key) + "=" + PercentEncode(value);
  }
  return out;
}

bool DecodeQuery(const std::string& query, Pairs* out) {
  Pairs pairs;
  size_t start = 0;
  // An empty query gives no pairs. A trailing '&' produces a last empty item, which is skipped,
  // and start then moves past the end.
  while (start <= query.size() && !query.empty()) {
    size_t end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    std::string item = query.substr(start, end - start);
    // Empty items from "&&" are skipped, so "a=1&&b" gives ("a","1") and ("b","").
    if (!item.empty()) {
      size_t eq = item.find('=');
      std::string key, value;
      // The key is the text up to the first '=' (the whole item when there is none); the value
      // keeps any later '='.
      if (!PercentDecode(item.substr(0, eq), true, &key)) return false;
      if (eq != std::string::npos &&
          !PercentDecode(item.substr(eq + 1), true, &value)) {
        return false;
      }
      pairs.emplace_back(std::move(key), std::move(value));
    }
    start = end + 1;
  }
  *out = std::move(pairs);
  return true;
}

std::string Signature(const std::string& method, const std::string& path,
                      const std::string& query, const std::string& body,
                      const std::string& key) {
  // The fields are joined by newlines with the key last, so moving a byte from one field to
  // another changes the digest.
  return util::crypto::Md5(method + "\n" + path + "\n" + query + "\n" + body +
                           "\n" + key);
}

std::string EncodeRequest(const RequestData& request,
                          const Credentials& credentials) {
  const UrlParts url = SplitUrl(request.url);
  const std::string method = MethodName(request.method);
  std::string query = url.query;
  const std::string params = EncodeQuery(request.params);
  if (!query.empty() && !params.empty()) query += '&';
  query += params;
  // Without has_body the body field is ignored, so Content-Length is 0 and the signature covers
  // "".
  const std::string body = request.has_body ? request.body : std::string();

  std::string out = method + " " + url.path;
  if (!query.empty()) out += "?" + query;
  out += std::string(" HTTP/1.1") + kCrLf;
  AddHeaderLine(&out, "Host", url.host);
  // The switches header is always sent, with each flag written as 1 or 0, even when none is set.
  AddHeaderLine(&out, kSwitchesHeader,
                std::string("common-params=") +
                    (request.with_common_params ? "1" : "0") +
                    "; sign=" + (request.with_sign ? "1" : "0") +
                    "; token=" + (request.with_token ? "1" : "0") +
                    "; app-uid=" + (request.with_app_uid ? "1" : "0"));
  if (request.with_common_params) {
    AddHeaderLine(&out, kCommonParamsHeader,
                  EncodeQuery(credentials.common_params));
  }
  if (request.with_app_uid) {
    AddHeaderLine(&out, kAppUidHeader, credentials.app_uid);
  }
  if (request.with_token) {
    AddHeaderLine(&out, kTokenHeader, "Bearer " + credentials.token);
  }
  if (request.with_sign) {
    AddHeaderLine(&out, kSignHeader,
                  Signature(method, url.path, query, body,
                            credentials.sign_key));
  }
  // A timeout of zero or less sends no timeout header.
  if (request.timeout_ms > 0) {
    AddHeaderLine(&out, "X-Zv-Timeout-Ms", std::to_string(request.timeout_ms));
  }
  if (request.high_priority) AddHeaderLine(&out, "X-Zv-Priority", "high");
  // The user's headers follow the built ones, in their own order, and are not checked against
  // them.
  for (const auto& [name, value] : request.headers) {
    AddHeaderLine(&out, name, value);
  }
  if (request.has_body) {
    AddHeaderLine(&out, "Content-Type", "application/json");
  }
  // Content-Length is always written, so ParseRequest can check it against the body.
  AddHeaderLine(&out, "Content-Length", std::to_string(body.size()));
  out += kCrLf;
  out += body;
  return out;
}

namespace {

// The comparison is case-insensitive for ASCII; the sizes are compared first.
bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return x == y || std::tolower(static_cast<unsigned char>(x)) ==
                                std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::string WireRequestView::Header(const std::string& name) const {
  for (const auto& [key, value] : headers) {
    // If several headers share a name, the first one wins.
    if (SameName(key, name)) return value;
  }
  return std::string();
}

bool WireRequestView::HasHeader(const std::string& name) const {
  return std::any_of(headers.begin(), headers.end(),
                     [&](const auto& h) { return SameName(h.first, name); });
}

bool ParseRequest(const std::string& wire, WireRequestView* out) {
  WireRequestView view;
  // The body is everything after the first blank line.
  const size_t head_end = wire.find("\r\n\r\n");
  if (head_end == std::string::npos) return false;
  const std::string head = wire.substr(0, head_end);
  view.body = wire.substr(head_end + 4);

  size_t line_end = head.find(kCrLf);
  const std::string request_line = head.substr(0, line_end);
  // The target is everything between the first space and the last space, so a request line with
  // only one space fails.
  const size_t first_space = request_line.find(' ');
  const size_t last_space = request_line.rfind(' ');
  if (first_space == std::string::npos || last_space == first_space) {
    return false;
  }
  view.method = request_line.substr(0, first_space);
  view.target =
      request_line.substr(first_space + 1, last_space - first_space - 1);
  view.version = request_line.substr(last_space + 1);
  // Only targets that start with '/' are accepted.
  if (view.method.empty() || view.target.empty() || view.target[0] != '/') {
    return false;
  }
  const size_t query = view.target.find('?');
  view.path = view.target.substr(0, query);
  if (query != std::string::npos) view.query = view.target.substr(query + 1);
  if (!DecodeQuery(view.query, &view.params)) return false;

  // Each pass starts just after the previous CRLF. The last line runs to the end of the head
  // because find returns npos and substr then takes the rest.
  while (line_end != std::string::npos) {
    const size_t start = line_end + 2;
    line_end = head.find(kCrLf, start);
    const std::string line = head.substr(start, line_end - start);
    const size_t colon = line.find(':');
    // An empty line, a line without ':' or a line that starts with ':' fails the parse.
    if (colon == std::string::npos || colon == 0) return false;
    view.headers.emplace_back(line.substr(0, colon),
                              Trim(line.substr(colon + 1)));
  }

  const std::string length_text = view.Header("Content-Length");
  if (!length_text.empty()) {
    char* end = nullptr;
    const unsigned long long length =
        std::strtoull(length_text.c_str(), &end, 10);
    // `end` must reach the terminating NUL, so "12x" is rejected, and the value must equal the
    // body's length exactly.
    if (*end != '\0' || length != view.body.size()) return false;
  } else if (!view.body.empty()) {
    return false;
  }
  // has_body follows whether Content-Type is present, which matches EncodeRequest sending
  // Content-Type only with a body.
  view.has_body = view.HasHeader("Content-Type");
  *out = std::move(view);
  return true;
}

}  // namespace signal
}  // namespace host
