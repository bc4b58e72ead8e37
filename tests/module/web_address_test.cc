// The module's own test of the web addresses it opens: http or https, in any
// case, with a host, and nothing else.
#include "advertisements/module/web_address.h"

#include <gtest/gtest.h>


namespace advertisements {
namespace {

// The cases accept http and https in any letter case, with a bracketed IPv6 host or user info
// before the host. They reject a missing or empty host, a missing "//", relative addresses, every
// other scheme, and a port above 65535.
TEST(WebAddressTest, OnlyHttpOrHttpsWithAHostIsAWebAddress) {
  struct Case {
    const char* address;
    bool web;
  };
  const Case cases[] = {
      {"https://ads.zorvan.test/landing?x=1#top", true},
      {"http://127.0.0.1:8080/a", true},
      {"HTTPS://ADS.ZORVAN.TEST/A", true},
      {"Http://ads.zorvan.test/", true},
      {"https://[::1]/page", true},
      {"https://user@ads.zorvan.test/", true},
      {"", false},
      {"https://", false},
      {"https:///path", false},
      {"https:ads.zorvan.test", false},
      {"//ads.zorvan.test/x", false},
      {"/landing", false},
      {"ads.zorvan.test/landing", false},
      {"not an address", false},
      {"file:///etc/passwd", false},
      {"FILE:///etc/passwd", false},
      {"file://localhost/etc/passwd", false},
      {"javascript:alert(1)", false},
      {"data:text/html,<b>x</b>", false},
      {"ftp://files.zorvan.test/x", false},
      {"httpx://ads.zorvan.test/", false},
      {"zorvan://page/home", false},
      {"https://ads.zorvan.test:99999/", false},
  };
  // The address is streamed into the failure message, so a failing case names itself, including
  // the empty one.
  for (const Case& c : cases) {
    EXPECT_EQ(IsWebAddress(c.address), c.web) << "\"" << c.address << "\"";
  }
}

}  // namespace
}  // namespace advertisements
