// The banner's contribution as the host builds it: whether its item shows,
// what the home page hears of it, and how the host's banner events move it.
#include <memory>
#include <string>
#include <vector>

#include "advertisements/home_banner/operating_banner_extension.h"
#include "framework/extension/extension.h"
#include "host/common/ui_state_control.h"
#include "host/framework/extension_control.h"
#include "tests/module/banner_test_support.h"

namespace advertisements {
namespace testing {
namespace {

// Fixture that builds the home banner extension through the host's own provider. It reads back
// what the extension told the item, the home page and the host.
class BannerExtensionTest : public BannerTest {
 protected:
  std::shared_ptr<framework::IExtensionInterface> Build(const Variant& params) {
    return runtime_->GetExtensionProvider()->BuildExtension(
        {kHomeBannerExtensionId, params});
  }

  // Besides returning the flag, this fails the test if the item lacks "visible" or holds it as
  // something other than a boolean.
  static bool Visible(framework::IExtensionInterface& extension) {
    const Variant item = extension.GetItem();
    EXPECT_TRUE(item.Get("visible") && item.Get("visible")->IsBoolean());
    return item.GetBoolean("visible");
  }

  // The values the home page was told, in order.
  std::vector<bool> HomePageHeard() const {
    std::vector<bool> heard;
    // Call 9 on the home page model is how the extension tells it the decision. A payload that is
    // not a boolean fails the test and is recorded as false.
    for (const auto& call : home_page_->CallsOf(9)) {
      EXPECT_TRUE(call.in && call.in->IsBoolean());
      heard.push_back(call.in && call.in->AsBoolean());
    }
    return heard;
  }

  // Keeps only this extension's visibility changes from the host, in the order they were made.
  static std::vector<bool> ItemUpdates() {
    std::vector<bool> updates;
    for (const auto& change : host::VisibilityChanges()) {
      if (change.extension_id == kHomeBannerExtensionId) updates.push_back(change.visible);
    }
    return updates;
  }
};

TEST_F(BannerExtensionTest, TheFirstQueryDecidesWhetherTheItemStartsShown) {
  Variant untold = NewBanner();
  untold.Remove("is_old_banner");
  // handled false makes the content query fail; answer is what the query returns when it is
  // handled.
  struct Case {
    const char* what;
    bool handled;
    Variant answer;
    bool kl_home_page;
    bool shows;
  } cases[] = {
      {"new banner", true, NewBanner(), false, true},
      {"new banner, declarative home page", true, NewBanner(), true, true},
      {"old banner", true, OldBanner(), false, true},
      {"old banner, declarative home page", true, OldBanner(), true, false},
      {"untold age counts as old there", true, untold, true, false},
      {"untold age elsewhere", true, untold, false, true},
      {"no banner", true, Variant(), false, false},
      {"failed query", false, NewBanner(), false, false},
      {"answer that is no map", true, Variant("banner"), false, true},
  };
  for (const Case& c : cases) {
    // Each case sets whether the home page is declarative before building. Building runs the first
    // query, so the setting must be in place first.
    host::ui_state::SetKlHomePage(c.kl_home_page);
    content_->SetCallAnswer(0, c.answer, c.handled);
    home_page_->ClearCalls();
    // The host's extension service and logs are reset per case, so updates and log lines from
    // earlier builds do not count.
    host::ResetExtensionService();
    host_.ClearLogs();
    auto extension = Build(Slot(kSlot));
    ASSERT_NE(extension, nullptr);
    // Building sends the slot parameters unchanged as the content query.
    EXPECT_EQ(*content_->calls().back().in, Slot(kSlot)) << c.what;
    EXPECT_EQ(Visible(*extension), c.shows) << c.what;
    // The home page hears true once when the item starts shown; a hidden start tells it nothing.
    EXPECT_EQ(HomePageHeard(), c.shows ? std::vector<bool>{true} : std::vector<bool>{})
        << c.what;
    // The starting decision is read from the item and is never sent as a visibility update.
    EXPECT_TRUE(ItemUpdates().empty()) << c.what;
    EXPECT_EQ(host_.HasLog(6, "set should show -> 1"), c.shows) << c.what;
    EXPECT_TRUE(host_.HasLog(6, c.shows ? "should_show = 1" : "should_show = 0"))
        << c.what;
    extension->OnUninit();
  }
}

TEST_F(BannerExtensionTest, TheItemCarriesTheSlotAndItsVisibility) {
  content_->SetCallAnswer(0, NewBanner(3));
  auto extension = Build(Slot(3));
  const Variant item = extension->GetItem();
  ASSERT_TRUE(item.Get("bm_id")->IsInteger());
  EXPECT_EQ(item.GetInt32("bm_id"), 3);
  EXPECT_TRUE(item.GetBoolean("visible"));
  EXPECT_EQ(item.GetString("id"), kHomeBannerExtensionId);
  EXPECT_EQ(item.GetInt32("view_model_type"), kOperatingBannerViewModelType);
  extension->OnUninit();
}

// Params that are an empty map or not a map at all are logged and give slot 0. A map whose bm_id
// is text gives slot 0 too, but with no log. Slot 0 is present, since the -7 default is never
// returned.
TEST_F(BannerExtensionTest, ContributionsWithoutASlotAreLoggedAndTakeTheNeutralSlot) {
  for (const Variant& params : {Variant::EmptyMap(), Variant("1")}) {
    host_.ClearLogs();
    auto extension = Build(params);
    EXPECT_TRUE(host_.HasLog(1, "bm_id that from contributes is unregistered"));
    EXPECT_EQ(extension->GetItem().GetInt32("bm_id", -7), 0);
    extension->OnUninit();
  }
  Variant text_slot = Variant::EmptyMap();
  text_slot.Set("bm_id", "1");
  host_.ClearLogs();
  auto extension = Build(text_slot);
  EXPECT_FALSE(host_.HasLog("unregistered"));
  EXPECT_EQ(extension->GetItem().GetInt32("bm_id", -7), 0);
  extension->OnUninit();
}

TEST_F(BannerExtensionTest, BannerEventsOfTheSlotMoveTheItem) {
  auto extension = Build(Slot(kSlot));
  ASSERT_FALSE(Visible(*extension));
  host_.ClearLogs();

  // Event 0 shows the item.
  content_->Fire(0, NewBanner());
  // The second identical banner updates the item again, giving two updates, but the home page and
  // the log each hear only once.
  content_->Fire(0, NewBanner());  // same decision: the home page hears once
  EXPECT_TRUE(Visible(*extension));
  EXPECT_EQ(HomePageHeard(), std::vector<bool>{true});
  EXPECT_EQ(ItemUpdates(), (std::vector<bool>{true, true}));
  EXPECT_EQ(host_.CountLogs("set should show -> 1"), 1u);

  // Event 1 with the slot hides the item and tells the home page false.
  content_->Fire(1, Slot(kSlot));
  EXPECT_FALSE(Visible(*extension));
  EXPECT_EQ(HomePageHeard(), (std::vector<bool>{true, false}));
  EXPECT_TRUE(host_.HasLog(6, "set should show -> 0"));
  // Event 2 also hides. Since the item is already hidden, only a further item update is made.
  content_->Fire(2, Slot(kSlot));  // already hidden: only the item is told
  EXPECT_EQ(HomePageHeard(), (std::vector<bool>{true, false}));
  EXPECT_EQ(ItemUpdates(), (std::vector<bool>{true, true, false, false}));

  // An old banner on the declarative home page hides, elsewhere it shows.
  content_->Fire(0, NewBanner());
  host::ui_state::SetKlHomePage(true);
  content_->Fire(0, OldBanner());
  EXPECT_FALSE(Visible(*extension));
  Variant untold = NewBanner();
  untold.Remove("is_old_banner");
  content_->Fire(0, untold);
  EXPECT_FALSE(Visible(*extension));
  host::ui_state::SetKlHomePage(false);
  content_->Fire(0, OldBanner());
  EXPECT_TRUE(Visible(*extension));
  EXPECT_EQ(ItemUpdates(),
            (std::vector<bool>{true, true, false, false, true, false, false, true}));
  extension->OnUninit();
}

TEST_F(BannerExtensionTest, EventsOfOtherSlotsOrWithoutPayloadAreIgnored) {
  content_->SetCallAnswer(0, NewBanner());
  auto extension = Build(Slot(kSlot));
  ASSERT_TRUE(Visible(*extension));
  host_.ClearLogs();
  Variant no_slot = Slot(kSlot);
  no_slot.Remove("bm_id");
  Variant text_slot = Variant::EmptyMap();
  text_slot.Set("bm_id", "1");
  // Events 0 to 2 each get payloads for slot 2, without a slot, with a text slot, and of non-map
  // kinds, plus one with no payload at all. None may match.
  for (unsigned event : {0u, 1u, 2u}) {
    for (const Variant& payload : {Slot(2), no_slot, text_slot, Variant(1), Variant("1")})
      content_->Fire(event, payload);
    content_->FireWithoutPayload(event);
  }
  EXPECT_TRUE(Visible(*extension));
  EXPECT_EQ(HomePageHeard(), std::vector<bool>{true});
  EXPECT_TRUE(ItemUpdates().empty());
  // None of the ignored events writes a log line.
  EXPECT_TRUE(host_.Logs().empty());
  extension->OnUninit();
}

TEST_F(BannerExtensionTest, EventsWithoutASlotMatchNoExtensionTheHostBuilt) {
  Variant no_slot = Variant::EmptyMap();
  no_slot.Set("params", "none");
  auto extension = Build(no_slot);
  // The getter without default gave slot 0; a payload without "bm_id" reads -1.
  Variant banner = NewBanner();
  // The banner is missing bm_id, which reads as -1 and cannot match slot 0; a banner for slot 0
  // does match.
  banner.Remove("bm_id");
  content_->Fire(0, banner);
  EXPECT_FALSE(Visible(*extension));
  content_->Fire(0, NewBanner(0));
  EXPECT_TRUE(Visible(*extension));
  extension->OnUninit();
}

TEST_F(BannerExtensionTest, WithoutTheHomePageModelTheDecisionStillHolds) {
  // With the home page model gone, only the home page is left untold; the item still follows the
  // events.
  host_.RemoveModel(kHomePageModel);
  content_->SetCallAnswer(0, NewBanner());
  auto extension = Build(Slot(kSlot));
  EXPECT_TRUE(Visible(*extension));
  content_->Fire(1, Slot(kSlot));
  EXPECT_FALSE(Visible(*extension));
  extension->OnUninit();
}

TEST_F(BannerExtensionTest, WithoutOperatingContentTheItemStaysHidden) {
  // With no content model there is no query and no event, so the item stays hidden and the home
  // page hears nothing.
  host_.RemoveModel(kContentModel);
  auto extension = Build(Slot(kSlot));
  EXPECT_FALSE(Visible(*extension));
  EXPECT_TRUE(HomePageHeard().empty());
  extension->OnUninit();
}

TEST_F(BannerExtensionTest, TheExtensionLeavesTheHostModelWhenItGoes) {
  auto extension = Build(Slot(kSlot));
  // The extension holds three subscriptions on the content model. OnUninit only logs; destroying
  // the extension is what drops them.
  EXPECT_EQ(content_->TotalSubscriptionCount(), 3u);
  extension->OnUninit();
  EXPECT_TRUE(host_.HasLog(6, "OperatingBannerExtension unInit"));
  // Subscriptions stay until destruction.
  EXPECT_EQ(content_->TotalSubscriptionCount(), 3u);
  extension.reset();
  EXPECT_TRUE(host_.HasLog(6, "~OperatingBannerExtension"));
  EXPECT_EQ(content_->TotalSubscriptionCount(), 0u);
  // After destruction a banner event reaches no extension, so no item update follows.
  content_->Fire(0, NewBanner());
  EXPECT_TRUE(ItemUpdates().empty());
}

TEST_F(BannerExtensionTest, TheShownContributionFollowsTheHostsBannerEvents) {
  Show();
  // Shown without a view: no frame to show or hide.
  EXPECT_EQ(shown_->frame(), nullptr);
  EXPECT_EQ(shown_->view(), nullptr);
  EXPECT_FALSE(shown_->initially_visible());
  content_->Fire(0, NewBanner());
  EXPECT_TRUE(shown_->visible());
  EXPECT_FALSE(shown_->SyncVisibility());
  // The view model got the slot through the item.
  EXPECT_EQ(Ui().GetInt32(kUiId), 4201);
  ASSERT_EQ(Act(kActionBannerClose), "");
  // The host answers a close with its hide event.
  content_->Fire(2, Slot(kSlot));
  EXPECT_FALSE(shown_->visible());
  EXPECT_EQ(HomePageHeard(), (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace testing
}  // namespace advertisements
