/*
 * Checks the module's business reports against the host's report recorder, and the web address
 * check used with them. Each report call reaches the recorder in call order with its kind, type,
 * common parameters and click type, and an observer set on the recorder sees the same calls. The
 * address check accepts only http and https addresses with a host, unless a test switch widens it
 * to any well-formed absolute address.
 */
#include "zorvan_common/utils/business_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/common/business_report_control.h"
#include "host/common/web_utils_control.h"
#include "zorvan_common/utils/web.h"

namespace {

namespace report = host::business_report;
namespace business_report = zorvan_common::utils::business_report;
using business_report::CommonParams;

// The recorder is reset at construction and destruction, so recordings never carry over between
// tests.
class BusinessReportTest : public ::testing::Test {
 protected:
  BusinessReportTest() { report::Reset(); }
  ~BusinessReportTest() override { report::Reset(); }
};

TEST_F(BusinessReportTest, EveryReportIsRecordedInOrder) {
  std::vector<std::string> observed;
  // Renders each report as "<kind> type id/name/business_id click_type".
  report::SetReportObserver([&](const report::RecordedReport& r) {
    observed.push_back(std::string(report::ReportKindName(r.kind)) + " " +
                       r.type + " " + r.params.id + "/" + r.params.name + "/" +
                       r.params.business_id + " " +
                       std::to_string(r.click_type));
  });
  // CommonParams(812, 40, "spring") renders as "812/spring/40", so the second argument is
  // business_id and the third the name.
  business_report::ReportDataArrived("wait_room_ad",
                                     CommonParams(812, 40, "spring"));
  business_report::ReportBannerExposure("home_banner", CommonParams(5, 3, ""));
  business_report::ReportBannerClick("home_banner", CommonParams(5, 3, "b"),
                                     business_report::kClickTypeClick);
  business_report::ReportBannerClick("home_banner", CommonParams(5, 3, "b"),
                                     business_report::kClickTypeClose);
  // A default CommonParams has empty id, name and business_id, as the "//" shows; data-arrived and
  // exposure reports carry click type 0.
  business_report::ReportBannerClick("wait_room_ad", CommonParams(),
                                     business_report::kClickTypeAdClose);

  const std::vector<std::string> expected = {
      "data_arrived wait_room_ad 812/spring/40 0",
      "banner_exposure home_banner 5//3 0",
      "banner_click home_banner 5/b/3 1",
      "banner_click home_banner 5/b/3 2",
      "banner_click wait_room_ad // 3",
  };
  EXPECT_EQ(observed, expected);
  EXPECT_EQ(report::RecordedReports().size(), 5u);
  // RecordedReportsOf keeps only reports of one kind, in order, so the third click is the ad close
  // with click type 3.
  const auto clicks = report::RecordedReportsOf(report::ReportKind::kBannerClick);
  ASSERT_EQ(clicks.size(), 3u);
  EXPECT_EQ(clicks[2].type, "wait_room_ad");
  EXPECT_EQ(clicks[2].click_type, 3);

  // Clearing empties the record; with the observer set to null, a later report is still recorded
  // but not observed.
  report::ClearRecordedReports();
  EXPECT_TRUE(report::RecordedReports().empty());
  report::SetReportObserver(nullptr);
  business_report::ReportBannerExposure("home_banner", CommonParams());
  EXPECT_EQ(observed.size(), expected.size());
  EXPECT_EQ(report::RecordedReports().size(), 1u);
}

// Without the switch only http or https with a non-empty host passes; scheme and host are
// case-insensitive, and IPv6 literals, ports and user info are allowed. Relative and
// scheme-relative addresses, other schemes, a leading space, an unencoded space or control
// character, a port above 65535 and a malformed percent escape all fail.
TEST(IsUrlValidTest, AcceptsHttpAndHttpsWithAHostOnly) {
  struct Case {
    const char* url;
    bool valid;
  };
  const Case cases[] = {
      {"https://media.zorvan.test/v2/waiting-room-video", true},
      {"http://127.0.0.1:8080/x?url=a%20b&id=40#top", true},
      {"HTTPS://Media.Zorvan.Test/", true},
      {"https://[::1]/page", true},
      {"https://user@media.zorvan.test/", true},
      {"", false},
      {"https://", false},
      {"https:///v2/waiting-room-video", false},
      {"https:media.zorvan.test", false},
      {"//media.zorvan.test/x", false},
      {"/v2/waiting-room-video", false},
      {"media.zorvan.test/x", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"data:text/html,<b>x</b>", false},
      {"ftp://media.zorvan.test/x", false},
      {"zorvan://page/home", false},
      {" https://media.zorvan.test/", false},
      {"https://media.zorvan.test/a b", false},
      {"https://media.zorvan.test/\n", false},
      {"https://media.zorvan.test/\t", false},
      {"https://media.zorvan.test/\x7f", false},
      {"https://media zorvan.test/", false},
      {"https://media.zorvan.test:99999/", false},
      {"https://media.zorvan.test/%zz", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zorvan_common::utils::web::IsUrlValid(c.url), c.valid)
        << "\"" << c.url << "\"";
  }
}

// A test switch makes the check as lax as a host's own may be: any
// well-formed absolute address, whatever its scheme.
TEST(IsUrlValidTest, UnderTheSwitchAcceptsAnyWellFormedAbsoluteAddress) {
  struct Case {
    const char* url;
    bool valid;
  };
  const Case cases[] = {
      {"file:///etc/passwd", true},
      {"javascript:alert(1)", true},
      {"ftp://media.zorvan.test/x", true},
      {"zorvan://page/home", true},
      {"https://media.zorvan.test/", true},
      {"", false},
      {"media.zorvan.test/x", false},
      {"/v2/waiting-room-video", false},
      {"https://media.zorvan.test/a b", false},
      {"https://media.zorvan.test/%zz", false},
  };
  // The switch is process-wide, so it is turned off again before the test ends and later checks
  // see the strict rule.
  host::web_utils::SetAcceptsAnyWellFormedUrl(true);
  for (const Case& c : cases) {
    EXPECT_EQ(zorvan_common::utils::web::IsUrlValid(c.url), c.valid)
        << "\"" << c.url << "\"";
  }
  host::web_utils::SetAcceptsAnyWellFormedUrl(false);
  // Confirms the strict rule is back once the switch is off.
  EXPECT_FALSE(zorvan_common::utils::web::IsUrlValid("file:///etc/passwd"));
}

}  // namespace
