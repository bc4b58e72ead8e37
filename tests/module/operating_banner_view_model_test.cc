// The home banner's view model as the host drives it: the banner data of its
// slot becomes the UI data and the colour states, exposures are reported,
// the theme switches the colours, and the page shown again reloads the
// banner.
#include <string>
#include <vector>

#include "advertisements/home_banner/operating_banner_view_model.h"
#include "host/common/ui_state_control.h"
#include "host/framework/view_model_control.h"
#include "tests/module/banner_test_support.h"

namespace advertisements {
namespace testing {
namespace {

using framework::ViewLifecycle;
using host::business_report::ReportKind;
using Kind = host::ViewModelOutput::Kind;

// One banner event for the slot fills the UI data, sets four colour states and the light theme
// flag, and reports one exposure both to analytics and as a business report.
TEST_F(BannerTest, TheSlotsBannerBecomesUiDataColoursAndOneExposure) {
  Show();
  content_->Fire(0, NewBanner());
  const Variant& ui = Ui();
  EXPECT_EQ(ui.GetInt32(kUiId), 4201);
  EXPECT_EQ(ui.GetString(kUiDesc), "Spring offer");
  // The image address keeps its query. The md5 below is that query's md5 parameter, "abc123".
  EXPECT_EQ(ui.GetString(kUiImgUrl), "https://cdn.test/banner.png?md5=abc123&w=1");
  EXPECT_EQ(ui.GetString(kUiWideImgUrl), "https://cdn.test/wide.png?md5=wide456");
  EXPECT_EQ(ui.GetString(kUiPicMd5), "abc123");
  EXPECT_TRUE(ui.GetBoolean(kUiCloseable));
  EXPECT_EQ(ui.GetString(kUiTitle), "Meet better");
  // A new banner gives 19 UI keys; an old banner gives 7, as the style cases show.
  EXPECT_EQ(ui.Size(), 19u);
  EXPECT_EQ(State(kStateBannerBgColor), "#FFFAFAFA");
  EXPECT_EQ(State(kStateBannerTitleColor), "#FF112233");
  EXPECT_EQ(State(kStateBannerContentColor), "#FF445566");
  EXPECT_EQ(State(kStateBannerDetailColor), "#FF778899");
  EXPECT_TRUE(LightTheme());

  const auto exposures = host_.AnalyticsNamed("e#main#banner#exposure");
  ASSERT_EQ(exposures.size(), 1u);
  EXPECT_EQ(exposures[0].properties,
            (std::map<std::string, std::string>{{"task_id", "4201"}}));
  const auto reports = Reports(ReportKind::kBannerExposure);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].type, "home_banner");
  EXPECT_EQ(reports[0].params.id, "4201");
  EXPECT_EQ(reports[0].params.name, "Spring offer");
  EXPECT_EQ(reports[0].params.business_id, "1");
  EXPECT_TRUE(host_.HasLog(6, "banner: "));
}

TEST_F(BannerTest, BeforeAnyBannerTheColoursAreTransparent) {
  Show();
  // Before any banner the UI data is null, every colour state is fully transparent, and the theme
  // reads as light.
  EXPECT_TRUE(Ui().IsNull());
  for (int state : {kStateBannerBgColor, kStateBannerTitleColor,
                    kStateBannerContentColor, kStateBannerDetailColor}) {
    EXPECT_EQ(State(state), "#00000000");
  }
  EXPECT_TRUE(LightTheme());
}

TEST_F(BannerTest, TheAttachQueryIsAcceptedOnlyWhenItAnswersAMap) {
  Show(kSlot, NewBanner());
  // Asked once by the extension, once by the view model.
  const auto asks = content_->CallsOf(0);
  // The first query comes from building the extension and the second from the view model
  // attaching. The second asks for a result with the slot parameters.
  ASSERT_EQ(asks.size(), 2u);
  EXPECT_EQ(*asks[1].in, Slot(kSlot));
  EXPECT_TRUE(asks[1].with_result);
  EXPECT_EQ(Ui().GetInt32(kUiId), 4201);
  EXPECT_EQ(Reports(ReportKind::kBannerExposure).size(), 1u);
  shown_.reset();

  // Reports are not cleared between the two shows. A string answer leaves the UI null and the
  // exposure count stays at the earlier 1.
  Show(kSlot, Variant("not a banner"));
  EXPECT_TRUE(Ui().IsNull());
  EXPECT_EQ(Reports(ReportKind::kBannerExposure).size(), 1u);
}

// Theme 1 is light and 2 is dark. The dark key is read only in dark theme, and once present it
// wins even when empty, giving transparent. Text is stored as given without checking, and a
// non-text value gives transparent.
TEST_F(BannerTest, ThemeColoursFollowTheThemeAndTheDarkKeys) {
  struct Case {
    const char* what;
    int theme;
    std::vector<std::pair<const char*, Variant>> keys;
    const char* title_colour;
  } cases[] = {
      {"light, light key", 1, {{"title_color", "#FF000001"}}, "#FF000001"},
      {"light never reads the dark key", 1,
       {{"title_color", "#FF000001"}, {"title_color_dark", "#FF000002"}}, "#FF000001"},
      {"dark without a dark key", 2, {{"title_color", "#FF000001"}}, "#FF000001"},
      {"dark, dark key wins", 2,
       {{"title_color", "#FF000001"}, {"title_color_dark", "#FF000002"}}, "#FF000002"},
      {"empty dark text does not fall back", 2,
       {{"title_color", "#FF000001"}, {"title_color_dark", ""}}, "#00000000"},
      {"neither key", 2, {}, "#00000000"},
      {"short form", 1, {{"title_color", "#abc"}}, "#abc"},
      // Text that is no colour is the layout's to parse: the state holds it.
      {"not a colour", 1, {{"title_color", "red; background: url(x)"}},
       "red; background: url(x)"},
      {"bad digits", 1, {{"title_color", "#GG112233"}}, "#GG112233"},
      {"not text", 1, {{"title_color", 0xFF112233u}}, "#00000000"},
      {"dark key not a colour", 2,
       {{"title_color", "#FF000001"}, {"title_color_dark", "not-a-colour"}},
       "not-a-colour"},
  };
  // Every case runs on the same shown slot, and each banner fired replaces the previous one.
  Show();
  for (const Case& c : cases) {
    SwitchTheme(c.theme);
    Variant banner = NewBanner();
    // title_color is removed so that only each case's own keys decide the title colour.
    banner.Remove("title_color");
    for (const auto& [key, value] : c.keys) banner.Set(key, value);
    content_->Fire(0, banner);
    EXPECT_EQ(State(kStateBannerTitleColor), c.title_colour) << c.what;
    EXPECT_EQ(LightTheme(), c.theme == 1) << c.what;
  }
}

TEST_F(BannerTest, AThemeEventRecomputesOnlyWhenTheThemeChanged) {
  host::ui_state::SetAppThemeType(2);
  Show();
  EXPECT_FALSE(LightTheme());
  Variant banner = NewBanner();
  banner.Set("title_color_dark", "#FF0000AA");
  content_->Fire(0, banner);
  EXPECT_EQ(State(kStateBannerTitleColor), "#FF0000AA");

  // The state outputs are counted before a theme event that leaves the theme dark. Unchanged
  // counts afterwards show that nothing was sent again.
  const size_t title_changes = OutputsOf(Kind::kState, kStateBannerTitleColor);
  const size_t light_changes = OutputsOf(Kind::kState, kStateBannerIsLightTheme);
  theme_->Fire(0, Variant::EmptyMap());  // still dark
  EXPECT_EQ(OutputsOf(Kind::kState, kStateBannerTitleColor), title_changes);
  EXPECT_EQ(OutputsOf(Kind::kState, kStateBannerIsLightTheme), light_changes);

  SwitchTheme(1);
  EXPECT_TRUE(LightTheme());
  EXPECT_EQ(State(kStateBannerTitleColor), "#FF112233");
  EXPECT_EQ(State(kStateBannerBgColor), "#FFFAFAFA");
  EXPECT_GT(OutputsOf(Kind::kState, kStateBannerTitleColor), title_changes);
  // A theme event without payload is read the same way.
  host::ui_state::SetAppThemeType(2);
  theme_->FireWithoutPayload(0);
  EXPECT_FALSE(LightTheme());
}

TEST_F(BannerTest, UiDataFollowsTheKindOfBannerStyleAndSwitch) {
  struct Case {
    const char* what;
    Variant banner;
    int main_ui_style;
    Variant clickable_switch;  // null: not configured
    size_t keys;
    std::vector<std::pair<const char*, Variant>> expected;
    std::vector<const char*> absent;
  };
  Variant centre = NewBanner();
  centre.Set("is_center_icon_banner", true);
  Variant no_closeable = NewBanner();
  no_closeable.Remove("closeable");
  Variant not_closeable = NewBanner();
  not_closeable.Set("closeable", false);
  Variant bad_address = NewBanner();
  bad_address.Set("image_url", "::not an address::");
  Variant no_md5 = NewBanner();
  no_md5.Set("image_url", "https://cdn.test/plain.png");
  // An old banner gives 7 keys, with no centre icon, title or whole-area clickable. The switch
  // decides whole-area clicking only when it is a boolean and the banner has no centre icon. A
  // missing or non-boolean closeable counts as true, and main UI style 1 swaps in the wide picture
  // and its md5.
  const Case cases[] = {
      {"old banner: seven keys", OldBanner(), 0, Variant(), 7,
       {{kUiIsOld, Variant(true)}, {kUiPicMd5, Variant("old789")}},
       {kUiIsCenterIcon, kUiTitle, kUiWholeClickable}},
      {"centre icon is clickable whatever the switch", centre, 0, Variant(false), 19,
       {{kUiWholeClickable, Variant(true)}, {kUiIsCenterIcon, Variant(true)}}, {}},
      {"switch not configured: clickable", NewBanner(), 0, Variant(), 19,
       {{kUiWholeClickable, Variant(true)}}, {}},
      {"switch off", NewBanner(), 0, Variant(false), 19,
       {{kUiWholeClickable, Variant(false)}}, {}},
      {"switch of another kind keeps the default", NewBanner(), 0, Variant("false"), 19,
       {{kUiWholeClickable, Variant(true)}}, {}},
      {"no closeable: closeable", no_closeable, 0, Variant(), 19,
       {{kUiCloseable, Variant(true)}}, {}},
      {"not closeable", not_closeable, 0, Variant(), 19,
       {{kUiCloseable, Variant(false)}}, {}},
      {"wide style takes the wide picture", NewBanner(), 1, Variant(), 19,
       {{kUiImgUrl, Variant("https://cdn.test/wide.png?md5=wide456")},
        {kUiPicMd5, Variant("wide456")},
        {kUiWideImgUrl, Variant("https://cdn.test/wide.png?md5=wide456")}},
       {}},
      {"address that does not parse: no md5, the rest stays", bad_address, 0, Variant(),
       19, {{kUiPicMd5, Variant("")}, {kUiImgUrl, Variant("::not an address::")}}, {}},
      {"address without md5", no_md5, 0, Variant(), 19, {{kUiPicMd5, Variant("")}}, {}},
  };
  // All cases share one shown slot. The UI style and the clickable switch are set before each
  // banner is fired.
  Show();
  for (const Case& c : cases) {
    host::ui_state::SetMainUIStyle(c.main_ui_style);
    // A null switch clears the setting, so "not configured" is tested apart from false.
    if (c.clickable_switch.IsNull()) {
      host_.ClearConfig("adv_ability", "adv_home_banner_whole_area_clickable");
    } else {
      host_.SetConfig("adv_ability", "adv_home_banner_whole_area_clickable",
                      c.clickable_switch);
    }
    content_->Fire(0, c.banner);
    const Variant& ui = Ui();
    EXPECT_EQ(ui.Size(), c.keys) << c.what;
    for (const auto& [key, value] : c.expected)
      EXPECT_EQ(*ui.Get(key), value) << c.what << ": " << key;
    for (const char* key : c.absent) EXPECT_FALSE(ui.Has(key)) << c.what << ": " << key;
  }
  // The switch's value is logged as 0 or 1 across the cases.
  EXPECT_TRUE(host_.HasLog(6, "banner_clickable_config:0"));
  EXPECT_TRUE(host_.HasLog(6, "banner_clickable_config:1"));
}

TEST_F(BannerTest, BannersOfOtherSlotsAndEmptyEventsChangeNothing) {
  Show();
  content_->Fire(0, NewBanner());
  const Variant before = Ui();
  host_.ClearLogs();
  // The second argument is the banner id (compare NewBanner(kSlot, 77) giving id 77 below); slot 2
  // is not the shown slot.
  Variant text_slot = NewBanner(2, 9999);
  text_slot.Set("bm_id", "1");  // a slot id that is not a number
  Variant no_slot = NewBanner(2, 9999);
  no_slot.Remove("bm_id");
  for (const Variant& other : {NewBanner(2, 9999), text_slot, no_slot, Variant("1"),
                               Variant(1), Variant::EmptyArray()}) {
    content_->Fire(0, other);
  }
  content_->FireWithoutPayload(0);
  EXPECT_EQ(Ui(), before);
  EXPECT_EQ(State(kStateBannerTitleColor), "#FF112233");
  EXPECT_EQ(Reports(ReportKind::kBannerExposure).size(), 1u);
  // Every accepted banner logs "banner: ", so its absence shows that none of these banners was
  // taken.
  EXPECT_FALSE(host_.HasLog("banner: "));
}

TEST_F(BannerTest, BannerDataOfWrongKindsGivesNeutralValues) {
  Show();
  Variant odd = Variant::EmptyMap();
  odd.Set("bm_id", kSlot);
  odd.Set("id", "4201");
  odd.Set("name", 12);
  odd.Set("image_url", true);
  odd.Set("is_old_banner", "no");
  odd.Set("closeable", "yes");
  odd.Set("title", Variant::EmptyMap());
  odd.Set("banner_bg_color", 5);
  content_->Fire(0, odd);
  const Variant& ui = Ui();
  // The defaults passed here are never returned, so each key is present and holds a neutral value
  // of its own kind.
  EXPECT_EQ(ui.GetInt32(kUiId, -7), 0);
  EXPECT_EQ(ui.GetString(kUiDesc, "?"), "");
  EXPECT_EQ(ui.GetString(kUiImgUrl, "?"), "");
  // "yes" is not a boolean, so closeable reads as true, as when the key is missing.
  EXPECT_TRUE(ui.GetBoolean(kUiCloseable));
  EXPECT_FALSE(ui.GetBoolean(kUiIsOld, true));
  EXPECT_EQ(ui.GetString(kUiTitle, "?"), "");
  EXPECT_EQ(State(kStateBannerBgColor), "#00000000");
  // A banner of odd kinds is still accepted and reported once.
  EXPECT_EQ(Reports(ReportKind::kBannerExposure).size(), 1u);
}

TEST_F(BannerTest, EveryAcceptedBannerIsReportedExceptOldOnesOnHomePageFour) {
  Show();
  content_->Fire(0, NewBanner());
  content_->Fire(0, NewBanner());
  EXPECT_EQ(host_.AnalyticsNamed("e#main#banner#exposure").size(), 2u);
  EXPECT_EQ(Reports(ReportKind::kBannerExposure).size(), 2u);

  content_->Fire(0, OldBanner());
  // An old banner is reported as long as home page version 4 is off.
  EXPECT_EQ(Reports(ReportKind::kBannerExposure).size(), 3u);

  host::ui_state::SetHomePageUIVersion4(true);
  content_->Fire(0, OldBanner());
  EXPECT_EQ(Ui().GetInt32(kUiId), 4202);  // published all the same
  // The old banner on home page version 4 is published but not reported; the new banner after it
  // is reported again, bringing the count to 4.
  EXPECT_EQ(Reports(ReportKind::kBannerExposure).size(), 3u);
  content_->Fire(0, NewBanner());
  EXPECT_EQ(Reports(ReportKind::kBannerExposure).size(), 4u);
}

TEST_F(BannerTest, ThePageShownAgainReloadsTheBannerForAnAuthorizedUser) {
  struct Case {
    const char* what;
    std::vector<ViewLifecycle> reports;
    bool authorized;
    size_t reloads;
  } cases[] = {
      {"hidden then shown", {ViewLifecycle::kHidden, ViewLifecycle::kShownAgain}, true, 1},
      {"background then shown",
       {ViewLifecycle::kBackground, ViewLifecycle::kShownAgain}, true, 1},
      {"hidden, background, shown",
       {ViewLifecycle::kHidden, ViewLifecycle::kBackground, ViewLifecycle::kShownAgain},
       true, 1},
      {"hidden only", {ViewLifecycle::kHidden}, true, 0},
      {"unauthorized", {ViewLifecycle::kHidden, ViewLifecycle::kShownAgain}, false, 0},
  };
  for (const Case& c : cases) {
    // Account call 9 is the authorization check, and the handled flag is its answer.
    account_->SetCallAnswer(9, Variant(), c.authorized);
    Show();
    // Calls are cleared after Show, so the attach query is left out. A reload is a content query
    // made without asking for a result.
    content_->ClearCalls();
    host_.ClearLogs();
    for (ViewLifecycle to : c.reports)
      EXPECT_EQ(host::ReportViewLifecycle(view_model(), to), "") << c.what;
    std::vector<host::testing::FakeModel::CallRecord> reloads;
    for (const auto& call : content_->CallsOf(0)) {
      if (!call.with_result) reloads.push_back(call);
    }
    ASSERT_EQ(reloads.size(), c.reloads) << c.what;
    // Only a shown-again report that follows a hidden or background report reloads, and a run of
    // several such reports still reloads once.
    if (c.reloads) {
      Variant expected = Slot(kSlot);
      // A reload sends the slot parameters plus cache_only false.
      expected.Set("cache_only", false);
      EXPECT_EQ(*reloads[0].in, expected) << c.what;
      EXPECT_TRUE(host_.HasLog(6, "update banner data")) << c.what;
    }
    EXPECT_EQ(host_.HasLog(6, "unauthorized, stop_load_banner"), !c.authorized) << c.what;
    shown_.reset();
  }
}

TEST_F(BannerTest, NoReloadAfterTheBannerWasClosed) {
  Show();
  content_->Fire(0, NewBanner());
  // After a close, showing again neither asks for authorization nor reloads, yet banner events are
  // still taken.
  ASSERT_EQ(Act(kActionBannerClose), "");
  content_->ClearCalls();
  ASSERT_EQ(host::ReportViewLifecycle(view_model(), ViewLifecycle::kHidden), "");
  ASSERT_EQ(host::ReportViewLifecycle(view_model(), ViewLifecycle::kShownAgain), "");
  EXPECT_TRUE(content_->CallsOf(0).empty());
  EXPECT_TRUE(account_->CallsOf(9).empty());
  // Banner events are still taken after a close.
  content_->Fire(0, NewBanner(kSlot, 77));
  EXPECT_EQ(Ui().GetInt32(kUiId), 77);
}

TEST_F(BannerTest, DetachingDropsEverySubscriptionOfTheViewModel) {
  Show();
  // The view model records two subscriptions. The theme's one ends at Hide, and the content count
  // is zero because the extension's subscriptions end with it.
  EXPECT_EQ(view_model()->RecordedSubscriptionCount(), 2u);
  EXPECT_EQ(theme_->TotalSubscriptionCount(), 1u);
  shown_->Hide();
  EXPECT_EQ(theme_->TotalSubscriptionCount(), 0u);
  // The extension's subscriptions end with the extension.
  EXPECT_EQ(content_->TotalSubscriptionCount(), 0u);
  content_->Fire(0, NewBanner());
  theme_->Fire(0, Variant::EmptyMap());
  // With everything unsubscribed, neither event reaches the slot, so no exposure is reported.
  EXPECT_TRUE(Reports(ReportKind::kBannerExposure).empty());
}

TEST_F(BannerTest, WithoutTheHostModelsNothingIsSubscribedOrAsked) {
  host_.RemoveModel(kContentModel);
  host_.RemoveModel(kThemeModel);
  host_.RemoveModel(kAccountModel);
  Show();
  EXPECT_EQ(view_model()->RecordedSubscriptionCount(), 0u);
  EXPECT_TRUE(Ui().IsNull());
  EXPECT_EQ(State(kStateBannerTitleColor), "#00000000");
  EXPECT_EQ(host::ReportViewLifecycle(view_model(), ViewLifecycle::kHidden), "");
  EXPECT_EQ(host::ReportViewLifecycle(view_model(), ViewLifecycle::kShownAgain), "");
  // With the account model gone, the view model logs the unauthorized text and does not load.
  EXPECT_TRUE(host_.HasLog(6, "unauthorized, stop_load_banner"));
  EXPECT_EQ(Act(kActionBannerClose), "");
  // A close is still reported once even without the content model to send the drop to.
  EXPECT_EQ(Reports(ReportKind::kBannerClick).size(), 1u);
}

}  // namespace
}  // namespace testing
}  // namespace advertisements
