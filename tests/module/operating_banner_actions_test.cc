// What the banner's actions do, sent as its view sends them: where a click
// leads and what it reports, the click threshold, the close, the
// image-loaded command and the statistics id.
#include <map>
#include <string>
#include <vector>

#include "advertisements/home_banner/operating_banner_view_model.h"
#include "host/base/analytics_recorder.h"
#include "host/common/clock.h"
#include "host/common/company_contacts_control.h"
#include "host/framework/extension_control.h"
#include "host/framework/navigation_control.h"
#include "tests/module/banner_test_support.h"

namespace advertisements {
namespace testing {
namespace {

using host::business_report::ReportKind;

Variant Options(std::vector<std::pair<const char*, Variant>> entries) {
  Variant options = Variant::EmptyMap();
  for (auto& [key, value] : entries) options.Set(key, value);
  return options;
}

// Fixture that adds two helpers: one fires a banner with a chosen destination at a shown slot, and
// the other counts the click-kind business reports.
class BannerActionsTest : public BannerTest {
 protected:
  // Shows the slot and hands it a banner that leads to `scheme`.
  void ShowBannerTo(int scheme_type, const std::string& scheme, bool resize = false,
                    unsigned size_type = 0) {
    // Show comes first so that the banner fired below reaches a slot that is already shown.
    Show();
    Variant banner = NewBanner();
    banner.Set("scheme_type", scheme_type);
    banner.Set("scheme", scheme);
    banner.Set("enable_browser_resize", resize);
    banner.Set("browser_size_type", size_type);
    // Event 0 of the content model carries banner data, the same event the view model tests use to
    // publish a banner.
    content_->Fire(0, banner);
  }

  // Closes are recorded under this same report kind, so after a close this count includes it too.
  // In the threshold test, two clicks plus two closes give 4.
  static size_t Clicks() { return Reports(ReportKind::kBannerClick).size(); }
};

TEST_F(BannerActionsTest, ClicksOpenTheirPageAndReportAsTheBannerSays) {
  // Expected options for a resized web opening. Size type 1 expects full_size (wnd_size_type 0),
  // size 2 expects wide_size (wnd_size_type 1), size 3 expects only wnd_size_maximized, size 4
  // opens plainly with no options, and any other size expects an empty map plus a log line.
  const Variant full_size = Options({{"wnd_size_type", 0},
                                     {"show_max_btn", false},
                                     {"fix_size", true},
                                     {"show_operation_frame", true}});
  // wide_size copies full_size and changes only wnd_size_type, so size 2 differs from size 1 in
  // that one key alone.
  Variant wide_size = full_size;
  wide_size.Set("wnd_size_type", 1);
  // Each case gives the banner's destination and browser settings, what must open, the options a
  // "web" opening must carry, and how many click reports follow. That count applies to both the
  // business reports and the analytics events.
  struct Case {
    const char* what;
    int scheme_type;
    std::string scheme;
    bool resize;
    unsigned size_type;
    // What opens: "web", "plain web", "page", "invite" or "" for nothing.
    const char* opens;
    Variant options;
    size_t reports;
  } cases[] = {
      {"internal page", 2, "zorvan://page/home", false, 0, "page", Variant(), 1},
      {"contact invitation", 2, "zorvan://page/company_contact_invite", false, 0,
       "invite", Variant(), 0},
      {"web, no resize whatever the size", 1, "https://www.example.test/a", false, 2,
       "web", Variant::EmptyMap(), 1},
      {"web, size 1", 1, "https://www.example.test/a", true, 1, "web", full_size, 1},
      {"web, size 2", 1, "http://www.example.test/a", true, 2, "web", wide_size, 1},
      {"web, size 3", 1, "https://www.example.test/a", true, 3, "web",
       Options({{"wnd_size_maximized", true}}), 1},
      {"web, size 4: plain, unreported", 1, "https://www.example.test/a", true, 4,
       "plain web", Variant(), 0},
      {"web, unknown size", 1, "https://www.example.test/a", true, 5, "web",
       Variant::EmptyMap(), 1},
      {"web address in capitals", 1, "HTTPS://WWW.EXAMPLE.TEST/A", false, 0, "web",
       Variant::EmptyMap(), 1},
      {"unsupported scheme type", 3, "https://www.example.test/a", false, 0, "",
       Variant(), 1},
      {"empty scheme", 1, "", false, 0, "", Variant(), 0},
      // Only web addresses open in the in-client browser.
      {"local file", 1, "file:///etc/passwd", false, 0, "", Variant(), 0},
      {"script", 1, "javascript:alert(1)", false, 0, "", Variant(), 0},
      {"other program", 1, "zorvan://page/home", true, 4, "", Variant(), 0},
      {"no host", 1, "https:///path", false, 0, "", Variant(), 0},
      {"not an address", 1, "not an address", false, 0, "", Variant(), 0},
  };
  // Everything recorded is reset per case, so every count below starts at zero and belongs to this
  // case's single click.
  for (const Case& c : cases) {
    host::ResetNavigation();
    host::ResetContactInvites();
    host::business_report::ClearRecordedReports();
    base::analytics::ClearRecordedEvents();
    ShowBannerTo(c.scheme_type, c.scheme, c.resize, c.size_type);
    // An empty string means the action was accepted. Every case must be accepted, including those
    // that open nothing.
    ASSERT_EQ(Act(kActionBannerClick), "") << c.what;
    const std::string opens = c.opens;
    const auto openings = host::WebPageOpenings();
    const auto pushes = host::PagePushes();
    const auto invites = host::ContactInvites();
    // A "plain web" opening is still a web page opening; only its flag, options and source differ.
    EXPECT_EQ(openings.size(), opens == "web" || opens == "plain web" ? 1u : 0u) << c.what;
    EXPECT_EQ(pushes.size(), opens == "page" ? 1u : 0u) << c.what;
    EXPECT_EQ(invites.size(), opens == "invite" ? 1u : 0u) << c.what;
    if (opens == "web") {
      EXPECT_EQ(openings[0].url, c.scheme) << c.what;
      EXPECT_TRUE(openings[0].flag) << c.what;
      EXPECT_TRUE(openings[0].has_options) << c.what;
      EXPECT_EQ(openings[0].options, c.options) << c.what;
      EXPECT_EQ(openings[0].params.source, "main_view_banner") << c.what;
      EXPECT_EQ(openings[0].context_view_model_type, kOperatingBannerViewModelType);
    } else if (opens == "plain web") {
      EXPECT_FALSE(openings[0].flag) << c.what;
      EXPECT_FALSE(openings[0].has_options) << c.what;
      EXPECT_EQ(openings[0].params.source, "") << c.what;
    } else if (opens == "page") {
      EXPECT_EQ(pushes[0].address, c.scheme);
      // The push goes onto page stack 1 and carries a "from" parameter that marks the banner as
      // its origin.
      EXPECT_EQ(pushes[0].page_stack, 1);
      EXPECT_EQ(pushes[0].params, Options({{"from", "operating_banner_router_flag"}}));
    } else if (opens == "invite") {
      // The invitation's origin is a fixed home page address, not the invitation scheme that was
      // clicked.
      EXPECT_EQ(invites[0].origin, "zorvan://page/home");
      EXPECT_EQ(invites[0].context_view_model_type, kOperatingBannerViewModelType);
    }
    // The two counts separate opening from reporting. The unsupported scheme type opens nothing
    // yet reports one click, while the invitation and the size-4 web opening open something yet
    // report nothing.
    EXPECT_EQ(Clicks(), c.reports) << c.what;
    EXPECT_EQ(host_.AnalyticsNamed("e#main#banner#click").size(), c.reports) << c.what;
    // Dropping the shown slot means the next case clicks on a freshly shown view model.
    shown_.reset();
  }
  // The first argument is the level each text is expected at. These lines come from the empty
  // scheme, scheme type 3, size type 5, the invitation and the addresses that are not web
  // addresses.
  EXPECT_TRUE(host_.HasLog(3, "empty scheme"));
  EXPECT_TRUE(host_.HasLog(1, "unsupported scheme type: 3"));
  EXPECT_TRUE(host_.HasLog(4, "unsupported web browser size type: 5"));
  EXPECT_TRUE(host_.HasLog(6, "go to invite org member"));
  EXPECT_TRUE(host_.HasLog(3, "not an http(s) address, not opened"));
}

// A click on an internal page is reported twice. Analytics gets the task id and click_type "1";
// the business report gets click_type 1 with the banner's id, name and business id.
TEST_F(BannerActionsTest, AClickReportCarriesTheBannerAndTheSlot) {
  ShowBannerTo(2, "zorvan://page/home");
  ASSERT_EQ(Act(kActionBannerClick), "");
  const auto events = host_.AnalyticsNamed("e#main#banner#click");
  ASSERT_EQ(events.size(), 1u);
  // The properties are compared as a whole map, so an extra property would fail the test.
  EXPECT_EQ(events[0].properties, (std::map<std::string, std::string>{
                                      {"task_id", "4201"}, {"click_type", "1"}}));
  const auto reports = Reports(ReportKind::kBannerClick);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].type, "home_banner");
  EXPECT_EQ(reports[0].click_type, 1);
  EXPECT_EQ(reports[0].params.id, "4201");
  EXPECT_EQ(reports[0].params.name, "Spring offer");
  EXPECT_EQ(reports[0].params.business_id, "1");
}

// Threshold trace: a click is accepted at time t, the clicks at t+100 and t+299 are dropped, and
// the click at t+400 is accepted. The threshold is therefore over 299 ms and at most 400 ms.
TEST_F(BannerActionsTest, ASecondClickWithinTheThresholdIsDropped) {
  ShowBannerTo(2, "zorvan://page/home");
  ASSERT_EQ(Act(kActionBannerClick), "");
  // The host clock is driven by the test, and Advance moves it forward in milliseconds.
  host::clock::Advance(100);
  ASSERT_EQ(Act(kActionBannerClick), "");
  EXPECT_EQ(host::PagePushes().size(), 1u);
  host::clock::Advance(199);  // 299 ms after the accepted click
  ASSERT_EQ(Act(kActionBannerClick), "");
  EXPECT_EQ(host::PagePushes().size(), 1u);
  host::clock::Advance(101);  // 400 ms after it
  ASSERT_EQ(Act(kActionBannerClick), "");
  EXPECT_EQ(host::PagePushes().size(), 2u);
  // Dropped clicks report nothing, so two accepted clicks give exactly two reports.
  EXPECT_EQ(Clicks(), 2u);
  // A close never waits for the threshold.
  ASSERT_EQ(Act(kActionBannerClose), "");
  ASSERT_EQ(Act(kActionBannerClose), "");
  // Two closes right after an accepted click still add two reports (2 + 2 = 4).
  EXPECT_EQ(Reports(ReportKind::kBannerClick).size(), 4u);
}

TEST_F(BannerActionsTest, TheStatisticsIdIsLoggedForEveryAction) {
  ShowBannerTo(2, "zorvan://page/home");
  Variant params = Variant::EmptyMap();
  params.Set("statistics_report_id", "home#banner#detail");
  // The statistics id is logged before the action is judged. The dropped click and the unknown
  // action 12345 each still log one event, giving 4 events but only one push.
  for (int action : {kActionBannerClick, kActionBannerClick /* dropped */,
                     kActionBannerClose, 12345}) {
    ASSERT_EQ(Act(action, &params), "");
  }
  EXPECT_EQ(host_.AnalyticsNamed("home#banner#detail").size(), 4u);
  EXPECT_EQ(host::PagePushes().size(), 1u);
  // Payloads that carry no statistics id, or are no map, log nothing more.
  Variant not_text = Variant::EmptyMap();
  not_text.Set("statistics_report_id", 5);
  // This payload is a string that merely spells the key name. It is no map, so nothing is read
  // from it.
  const Variant text("statistics_report_id");
  const Variant empty_list = Variant::EmptyArray();
  for (const Variant* payload : {&text, &empty_list}) {
    ASSERT_EQ(Act(kActionBannerClose, payload), "");
  }
  EXPECT_EQ(host_.AnalyticsNamed("home#banner#detail").size(), 4u);
  // A map whose statistics id is the number 5 logs one event under an empty name. A statistics id
  // that is not text therefore reads as empty text rather than being skipped.
  ASSERT_EQ(Act(kActionBannerClose, &not_text), "");
  EXPECT_EQ(host_.AnalyticsNamed("").size(), 1u);
}

TEST_F(BannerActionsTest, ACloseAsksTheHostToDropTheBannerEachTime) {
  ShowBannerTo(2, "zorvan://page/home");
  const size_t visibility_changes = host::VisibilityChanges().size();
  ASSERT_EQ(Act(kActionBannerClose), "");
  ASSERT_EQ(Act(kActionBannerClose), "");
  // Call 1 on the content model is the drop request, and each close sends one, even the second.
  const auto drops = content_->CallsOf(1);
  ASSERT_EQ(drops.size(), 2u);
  Variant expected = Variant::EmptyMap();
  // The drop names the banner id, the slot, and asks for the cache to be cleared.
  expected.Set("id", 4201);
  expected.Set("bm_id", kSlot);
  expected.Set("clear_cache", true);
  EXPECT_EQ(*drops[0].in, expected);
  // The drop is called without asking for a result.
  EXPECT_FALSE(drops[0].with_result);
  const auto events = host_.AnalyticsNamed("e#main#banner#click");
  ASSERT_EQ(events.size(), 2u);
  // A close reports click_type "0" in analytics and 2 in the business report, unlike a click's "1"
  // and 1.
  EXPECT_EQ(events[0].properties.at("click_type"), "0");
  const auto reports = Reports(ReportKind::kBannerClick);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].click_type, 2);
  // The view model does not hide anything itself.
  EXPECT_EQ(host::VisibilityChanges().size(), visibility_changes);
  // Clicks still lead where the banner says.
  ASSERT_EQ(Act(kActionBannerClick), "");
  EXPECT_EQ(host::PagePushes().size(), 1u);
}

TEST_F(BannerActionsTest, ActionsForAViewModelThatIsGoneAreRefused) {
  ShowBannerTo(2, "zorvan://page/home");
  // The serial is taken before Hide because it is needed afterwards to address the view model that
  // is gone.
  const int gone = serial();
  shown_->Hide();
  // A non-empty return is the refusal text. Neither refusal may push a page or send a drop.
  EXPECT_NE(host::SendViewAction(gone, kActionBannerClick, nullptr), "");
  EXPECT_NE(host::SendViewAction(gone, kActionBannerClose, nullptr), "");
  EXPECT_TRUE(host::PagePushes().empty());
  EXPECT_TRUE(content_->CallsOf(1).empty());
}

TEST_F(BannerActionsTest, ImageLoadedBecomesACommandToTheExtension) {
  Show();
  Variant loaded = Variant::EmptyMap();
  loaded.Set("success", true);
  loaded.Set("width", 640);
  loaded.Set("height", 120);
  ASSERT_EQ(Act(kActionBannerImageLoaded, &loaded), "");
  // Three payloads give two commands. A map is passed on, null sends nothing, and a string sends
  // neutral values.
  ASSERT_EQ(Act(kActionBannerImageLoaded, nullptr), "");
  const Variant odd("loaded");
  ASSERT_EQ(Act(kActionBannerImageLoaded, &odd), "");
  const auto commands = host::ExtensionCommands();
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0].extension_id, kHomeBannerExtensionId);
  // The command is addressed to the home banner extension. Its arguments add from_extension_id to
  // the payload's success, width and height.
  EXPECT_EQ(commands[0].name, "BannerImageLoadedCommand");
  ASSERT_TRUE(commands[0].has_args);
  Variant expected = Variant::EmptyMap();
  expected.Set("from_extension_id", kHomeBannerExtensionId);
  expected.Set("success", true);
  expected.Set("width", 640);
  expected.Set("height", 120);
  EXPECT_EQ(commands[0].args, expected);
  // A payload that is no map reads as the neutral values.
  Variant neutral = Variant::EmptyMap();
  neutral.Set("from_extension_id", kHomeBannerExtensionId);
  neutral.Set("success", false);
  neutral.Set("width", 0);
  neutral.Set("height", 0);
  EXPECT_EQ(commands[1].args, neutral);
}

TEST_F(BannerActionsTest, ImageLoadedWithoutAnExtensionSendsNothing) {
  // A view model the host built without a contribution has no extension.
  auto view_model =
      runtime_->GetViewModelProvider()->BuildViewModel(kOperatingBannerViewModelType);
  // This view model comes straight from the provider rather than through Show, so no extension
  // item ever reached it.
  ASSERT_NE(view_model, nullptr);
  Variant loaded = Variant::EmptyMap();
  loaded.Set("success", true);
  // The action is accepted with an empty result even though there is nowhere to send the command.
  EXPECT_EQ(host::SendViewAction(host::ViewModelSerial(view_model.get()),
                                 kActionBannerImageLoaded, &loaded),
            "");
  EXPECT_TRUE(host::ExtensionCommands().empty());
}

}  // namespace
}  // namespace testing
}  // namespace advertisements
