/*
 * Checks the signal layer's wire format. PercentEncode and PercentDecode escape query text.
 * EncodeRequest renders a RequestData with Credentials as HTTP/1.1 request text, and ParseRequest
 * reads that text back into a WireRequestView, which the tests compare with what went in. The
 * request's with_* switches decide which credential, sign and switch headers are written, and
 * Signature is recomputed over method, path, query and body to check the sign header. SplitUrl and
 * the CGI base URL, set by SetBaseUrl and restored by Reset, are checked last.
 */
#include "host/common/signal_wire.h"

#include <gtest/gtest.h>

#include <string>

#include "host/common/signal_control.h"
#include "util/crypto.h"
#include "zorvansdk/utils/cgi.h"

namespace {

using host::signal::Credentials;
using host::signal::Pairs;
using host::signal::RequestData;
using host::signal::WireRequestView;

// Real Base64 text holding all three characters a naive query would break.
const std::string kBase64WithAll = util::crypto::Encode64("\xfb\xef\xbe\xff");

// Turns every switch on and carries values that need escaping: Base64 text, a space, & and =, and
// non-ASCII bytes. The round-trip test expects method 3 to go out as POST.
RequestData NoticeRequest() {
  RequestData request;
  request.url = "https://api.zorvan.test/v2/notice";
  request.method = 3;
  request.params = {{"notice_type", "1"},
                    {"content", kBase64WithAll},
                    {"note", "a b&c=d\xc3\xbc"}};
  request.with_common_params = true;
  request.with_sign = true;
  request.with_token = true;
  request.with_app_uid = true;
  return request;
}

// Each case is encoded and then decoded with plus-as-space on. Only letters, digits and - . _ ~
// stay as they are, and every other byte, NUL included, becomes % and two uppercase hex digits.
TEST(SignalWireTest, PercentEncodingKeepsOnlyUnreservedCharacters) {
  struct Case {
    std::string text;
    std::string encoded;
  } cases[] = {
      {"AZaz09-._~", "AZaz09-._~"},
      {"+/=", "%2B%2F%3D"},
      {" &?#%", "%20%26%3F%23%25"},
      {"\xc3\xbc", "%C3%BC"},
      {std::string("\0x", 2), "%00x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.encoded);
    EXPECT_EQ(host::signal::PercentEncode(c.text), c.encoded);
    std::string decoded;
    ASSERT_TRUE(host::signal::PercentDecode(c.encoded, true, &decoded));
    EXPECT_EQ(decoded, c.text);
  }
}

// The second argument decides whether + reads as a space. A truncated escape or non-hex digits
// make decoding fail rather than pass through.
TEST(SignalWireTest, DecodingReadsPlusAsSpaceAndRefusesBadEscapes) {
  std::string out;
  ASSERT_TRUE(host::signal::PercentDecode("a+b", true, &out));
  EXPECT_EQ(out, "a b");
  ASSERT_TRUE(host::signal::PercentDecode("a+b", false, &out));
  EXPECT_EQ(out, "a+b");
  for (const char* bad : {"%", "%2", "%zz", "a%G1"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(host::signal::PercentDecode(bad, true, &out));
  }
  // Why the layer encodes: Base64 sent raw reaches the backend damaged.
  Pairs pairs;
  ASSERT_TRUE(host::signal::DecodeQuery("content=" + kBase64WithAll, &pairs));
  ASSERT_EQ(pairs.size(), 1u);
  // With plus-as-space on, a + in raw Base64 turns into a space, so the decoded value no longer
  // matches.
  EXPECT_NE(pairs[0].second, kBase64WithAll);
}

TEST(SignalWireTest, RequestRoundTripKeepsParametersInOrder) {
  const RequestData request = NoticeRequest();
  const Credentials credentials;
  // Default Credentials supply the token, app uid and sign key, so the test reads those fields
  // back instead of fixing values. With no body, the signature covers the query and an empty body.
  const std::string wire = host::signal::EncodeRequest(request, credentials);

  WireRequestView view;
  ASSERT_TRUE(host::signal::ParseRequest(wire, &view));
  EXPECT_EQ(view.method, "POST");
  EXPECT_EQ(view.path, "/v2/notice");
  EXPECT_EQ(view.version, "HTTP/1.1");
  EXPECT_EQ(view.Header("host"), "api.zorvan.test");
  EXPECT_EQ(view.params, request.params);
  // All four switches are listed as name=1 or name=0, in this order, whatever their state.
  EXPECT_EQ(view.Header(host::signal::kSwitchesHeader),
            "common-params=1; sign=1; token=1; app-uid=1");
  EXPECT_EQ(view.Header(host::signal::kTokenHeader),
            "Bearer " + credentials.token);
  EXPECT_EQ(view.Header(host::signal::kAppUidHeader), credentials.app_uid);
  EXPECT_EQ(view.Header(host::signal::kSignHeader),
            host::signal::Signature("POST", "/v2/notice", view.query, "",
                                    credentials.sign_key));
  EXPECT_FALSE(view.has_body);
  EXPECT_TRUE(view.body.empty());
}

TEST(SignalWireTest, SwitchesOffAddNothing) {
  RequestData request = NoticeRequest();
  request.with_common_params = false;
  request.with_sign = false;
  request.with_token = false;
  request.with_app_uid = false;
  const Credentials credentials;
  const std::string wire = host::signal::EncodeRequest(request, credentials);
  EXPECT_EQ(wire.find(credentials.token), std::string::npos);
  EXPECT_EQ(wire.find(credentials.app_uid), std::string::npos);

  WireRequestView view;
  ASSERT_TRUE(host::signal::ParseRequest(wire, &view));
  // The switches header stays, now all 0, while none of the four headers it governs is written.
  EXPECT_EQ(view.Header(host::signal::kSwitchesHeader),
            "common-params=0; sign=0; token=0; app-uid=0");
  for (const char* header :
       {host::signal::kCommonParamsHeader, host::signal::kAppUidHeader,
        host::signal::kTokenHeader, host::signal::kSignHeader}) {
    EXPECT_FALSE(view.HasHeader(header)) << header;
  }
}

// The body is copied byte for byte, blank lines included, so ParseRequest must end it by its
// length and not at a blank line. The query already in the URL travels as it is.
TEST(SignalWireTest, BodyTravelsAsGivenWithItsLength) {
  RequestData request;
  request.url = "https://api.zorvan.test/v2/q?fixed=1";
  request.method = 3;
  request.has_body = true;
  request.body = "{\n   \"bm_id\" : 40\n}\r\n\r\nline";
  request.headers = {{"X-Evil", "a\r\nInjected: 1"}};
  WireRequestView view;
  ASSERT_TRUE(host::signal::ParseRequest(
      host::signal::EncodeRequest(request, Credentials()), &view));
  EXPECT_TRUE(view.has_body);
  EXPECT_EQ(view.body, request.body);
  EXPECT_EQ(view.query, "fixed=1");
  EXPECT_FALSE(view.HasHeader("Injected"));
  // Each CR and LF in the header value became a space, so the value cannot begin a new header
  // line.
  EXPECT_EQ(view.Header("X-Evil"), "a  Injected: 1");
}

TEST(SignalWireTest, SignatureCoversQueryAndBody) {
  const std::string base =
      host::signal::Signature("POST", "/p", "a=1", "body", "key");
  // Changing one character of the query, the body or the key changes the 32-character signature.
  EXPECT_EQ(base.size(), 32u);
  EXPECT_NE(base, host::signal::Signature("POST", "/p", "a=2", "body", "key"));
  EXPECT_NE(base, host::signal::Signature("POST", "/p", "a=1", "bodx", "key"));
  EXPECT_NE(base, host::signal::Signature("POST", "/p", "a=1", "body", "kez"));
}

TEST(SignalWireTest, MalformedRequestsAreRefused) {
  const std::string good = host::signal::EncodeRequest(NoticeRequest(), {});
  // Refused in turn: empty text, headers with no blank line after them, no target, a target not
  // starting with /, a header without a colon, a body shorter than its Content-Length, a body with
  // no length, and a query escape that does not decode.
  const std::string cases[] = {
      "",
      "POST /p HTTP/1.1\r\nHost: x\r\n",             // no blank line
      "POST\r\n\r\n",                                // no target
      "POST p HTTP/1.1\r\n\r\n",                     // target not a path
      "POST /p HTTP/1.1\r\nNoColon\r\n\r\n",         // bad header
      "POST /p HTTP/1.1\r\nContent-Length: 3\r\n\r\nab",
      "POST /p HTTP/1.1\r\n\r\nbody without length",
      "POST /p?a=%zz HTTP/1.1\r\nContent-Length: 0\r\n\r\n",
  };
  WireRequestView view;
  ASSERT_TRUE(host::signal::ParseRequest(good, &view));
  for (const std::string& wire : cases) {
    SCOPED_TRACE(wire);
    EXPECT_FALSE(host::signal::ParseRequest(wire, &view));
  }
}

// SplitUrl lowercases the scheme, keeps a port in the host, drops a fragment, gives / for an empty
// path and prefixes / to a path lacking it. Text without a scheme is all path.
TEST(SignalWireTest, UrlsSplitIntoTheirParts) {
  struct Case {
    const char* url;
    const char* scheme;
    const char* host;
    const char* path;
    const char* query;
  } cases[] = {
      {"https://api.zorvan.test/v2/x?a=1#frag", "https", "api.zorvan.test",
       "/v2/x", "a=1"},
      {"HTTP://h:8080", "http", "h:8080", "/", ""},
      {"http://h?x", "http", "h", "/", "x"},
      {"/relative/path", "", "", "/relative/path", ""},
      {"no-slash", "", "", "/no-slash", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    const host::signal::UrlParts parts = host::signal::SplitUrl(c.url);
    EXPECT_EQ(parts.scheme, c.scheme);
    EXPECT_EQ(parts.host, c.host);
    EXPECT_EQ(parts.path, c.path);
    EXPECT_EQ(parts.query, c.query);
  }
}

TEST(SignalWireTest, CgiAddressesJoinTheBaseAndThePath) {
  using zorvansdk::utils::cgi::MakeCgiCommonUrlPath;
  EXPECT_EQ(MakeCgiCommonUrlPath("/v2/a"), "https://api.zorvan.test/v2/a");
  // The base set here ends in a slash and the paths may start with one, yet exactly one slash
  // joins them. Reset restores the default for later tests.
  host::signal::SetBaseUrl("http://127.0.0.1:8080/");
  EXPECT_EQ(MakeCgiCommonUrlPath("/v2/a"), "http://127.0.0.1:8080/v2/a");
  EXPECT_EQ(MakeCgiCommonUrlPath("v2/a"), "http://127.0.0.1:8080/v2/a");
  host::signal::Reset();
  EXPECT_EQ(MakeCgiCommonUrlPath(""), "https://api.zorvan.test/");
}

}  // namespace
