// The easter egg's view model as the host drives it: shown in the meeting
// window's float container, it hears the business model's display events
// and turns them into properties, contribution visibility, a web page or an
// alert; the view's actions become the business model's typed calls.
#include "advertisements/easter_egg/inmeeting_advertisements_view_model.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/common/web_utils_control.h"
#include "host/framework/alert_control.h"
#include "host/framework/extension_control.h"
#include "host/framework/navigation_control.h"
#include "host/framework/runtime_hooks.h"
#include "host/framework/view_model_control.h"
#include "host/testing/container_helper.h"
#include "tests/module/module_test_support.h"

namespace advertisements {
namespace {

using base::variant::Variant;
using host::testing::MaterialFixture;
using testing::EasterEggTest;
namespace typed = TypedBizModel::InmeetingAdvertisements;

constexpr char kClickEvent[] = "e#meeting_easteregg_ad_click";
constexpr char kAlertPattern[] = "Leave the meeting for {app_name}?";
constexpr char kAppName[] = "the partner app";

// Builds a view action's params holding only the uint32 "type" field: Type(1) ends the toast's
// entry animation and Type(2) the pendant's, as BringEggUpShown sends them; a typed key in the
// same map is read before "type".
Variant Type(uint32_t type) {
  Variant params = Variant::EmptyMap();
  typed::SetUint32Field(&params, "type", type);
  return params;
}

// The egg's contribution is shown without a widget, so actions are sent straight to the view
// model; every published property is recorded by a global observer, and visibility is read from
// the host's global change list, counted from the last MarkVisibility.
class EasterEggViewModelTest : public EasterEggTest {
 public:
  // The alert strings are set before any alert is built, so the external app alert is composed
  // from these values; the {app_name} placeholder takes kAppName, giving "Leave the meeting for
  // the partner app?".
  void SetUp() override {
    EasterEggTest::SetUp();
    host::SetLocalizedString(kOpenThirdAppAlertContentAsset, kAlertPattern);
    host::SetLocalizedString(kOpenThirdAppAlertAppNameAsset, kAppName);
    host::SetLocalizedString(kOpenThirdAppAlertPositiveAsset, "Open");
    host::SetLocalizedString(kOpenThirdAppAlertNegativeAsset, "Cancel");
    // Only property outputs are kept, each with its id and in the order published; actions and
    // other output kinds are dropped.
    observer_ = host::AddViewModelObserver([this](const host::ViewModelOutput& out) {
      if (out.kind == host::ViewModelOutput::Kind::kProp) {
        props_.emplace_back(out.id, out.value);
      }
    });
  }

  // The egg is hidden first so the view detaches while the module still runs; alerts are reset so
  // the next test finds none open.
  void TearDown() override {
    HideEgg();
    host::RemoveViewModelObserver(observer_);
    host::ResetAlerts();
    EasterEggTest::TearDown();
  }

  // The egg's contribution in the meeting window, without a view.
  void ShowEgg() {
    host::testing::Contribution contribution;
    contribution.point = kInmeetingFloatPoint;
    contribution.extension_id = kEasterEggExtensionId;
    // kNone shows the contribution with no view, so animation ends come only from Act, never from
    // an animation clock.
    contribution.view = host::testing::ContributionView::kNone;
    host::testing::ContainerHelper container(runtime_);
    std::string error;
    // Show returns null on failure and fills error, which the assertion prints.
    shown_ = container.Show(contribution, nullptr, &error);
    ASSERT_NE(shown_, nullptr) << error;
  }

  void HideEgg() {
    // Returns at once when nothing is shown, so TearDown may run after a test has already hidden
    // the egg.
    if (!shown_) return;
    shown_->Hide();
    shown_.reset();
  }

  std::string Act(int action, const Variant* payload) {
    // Actions reach the view model by its serial; the returned string is empty when the host
    // accepts the action and non-empty once the egg's view model is gone.
    return host::SendViewAction(shown_->view_model_serial(), action, payload);
  }
  std::string Act(int action, const Variant& payload) {
    return Act(action, &payload);
  }

  // The push road and the contribution up to `face`, the view model's
  // records cleared.
  void ShowUpTo(EggFace face, const MaterialFixture& fixture = MaterialFixture()) {
    // Records, properties and the visibility mark are cleared after ShowEgg, so only what the push
    // causes is seen; ShowEgg's own visibility change is not counted.
    Start();
    ShowEgg();
    ClearRecords();
    props_.clear();
    MarkVisibility();
    BringEggUpShown(face, fixture);
  }

  // BringEggUp without starting the module again; the view's own actions
  // end the animations.
  void BringEggUpShown(EggFace face, const MaterialFixture& fixture) {
    // AnnounceEgg may fail an assertion; stopping here keeps the helper from sending an animation
    // end for a toast that never came.
    AnnounceEgg(fixture);
    if (HasFatalFailure()) return;
    // Delivers the announced toast to the view model before any animation end is sent.
    host::testing::FixtureBackend::Pump();
    if (face == EggFace::kEntering) return;
    // Ending the toast's entry starts the toast's time; kToast stops with the toast on screen.
    ASSERT_EQ(Act(kActionAnimationDidEnd, Type(1)), "");
    if (face == EggFace::kToast) return;
    // The show time is in seconds, so a show time of 5 advances 5000 ms, letting the toast
    // collapse before the pendant's animation end is sent.
    host::clock::Advance(static_cast<uint64_t>(fixture.easter_egg_show_time) *
                         1000);
    ASSERT_EQ(Act(kActionAnimationDidEnd, Type(2)), "");
  }

  // Values of one property in publication order; empty when it was never published.
  std::vector<Variant> Published(int prop) const {
    std::vector<Variant> out;
    for (const auto& [id, value] : props_) {
      if (id == prop) out.push_back(value);
    }
    return out;
  }
  std::vector<int> PropIds() const {
    std::vector<int> out;
    for (const auto& entry : props_) out.push_back(entry.first);
    return out;
  }
  // The egg's visibility changes since the last mark.
  void MarkVisibility() { visibility_seen_ = host::VisibilityChanges().size(); }
  // Changes before the mark and changes of other extensions are skipped: with 3 changes at the
  // mark and the egg then shown and hidden, the result is {true, false}.
  std::vector<bool> Visibility() const {
    std::vector<bool> out;
    const auto changes = host::VisibilityChanges();
    for (size_t i = visibility_seen_; i < changes.size(); ++i) {
      if (changes[i].extension_id == kEasterEggExtensionId) {
        out.push_back(changes[i].visible);
      }
    }
    return out;
  }
  // at() throws when a click event lacks the hotspot property, failing the test instead of
  // yielding an empty hotspot.
  std::vector<std::string> ClickHotspots() const {
    std::vector<std::string> out;
    for (const auto& event : host_.AnalyticsNamed(kClickEvent)) {
      out.push_back(event.properties.at("easteregg_click_hotspot"));
    }
    return out;
  }

  std::unique_ptr<host::testing::ShownContribution> shown_;
  std::vector<std::pair<int, Variant>> props_;
  int observer_ = 0;
  // Index into host::VisibilityChanges() where Visibility starts reading.
  size_t visibility_seen_ = 0;
};

// Stopped before any animation end, so the contribution is shown by the toast event alone.
TEST_F(EasterEggViewModelTest, TheToastShowsTheContributionBeforeItsDataArrives) {
  ShowUpTo(EggFace::kEntering);
  ASSERT_EQ(Published(kPropEasterEggToastInfo).size(), 1u);
  // The exact payload of the business model's event.
  ASSERT_EQ(egg_events_[0].id, typed::kNotifyShowEasterEggToast);
  EXPECT_EQ(Published(kPropEasterEggToastInfo)[0], egg_events_[0].payload);
  EXPECT_EQ(Published(kPropEasterEggToastInfo)[0].GetString("content"), "Hello");
  EXPECT_EQ(Visibility(), std::vector<bool>{true});
  EXPECT_TRUE(shown_->visible());
  EXPECT_TRUE(host_.HasLog(6, "[adv] show easter egg toast: "));
}

TEST_F(EasterEggViewModelTest, ThePendantReplacesTheToastAndTheHideTakesTheContributionDown) {
  ShowUpTo(EggFace::kPendant);
  EXPECT_EQ(PropIds(), (std::vector<int>{kPropEasterEggToastInfo,
                                         kPropEasterEggPendantInfo}));
  EXPECT_EQ(Published(kPropEasterEggPendantInfo)[0].GetString("adv_logo_text"), "AD");
  EXPECT_EQ(Visibility(), std::vector<bool>{true});

  // Enough for the pendant's time to run out; the hide is published with a null value and the
  // contribution goes invisible.
  host::clock::Advance(30000);
  EXPECT_EQ(PropIds().back(), kPropHideEasterEgg);
  EXPECT_TRUE(Published(kPropHideEasterEgg)[0].IsNull());
  EXPECT_EQ(Visibility(), (std::vector<bool>{true, false}));
  EXPECT_FALSE(shown_->visible());
}

// The business model's events as it fires them, one after the other.
TEST_F(EasterEggViewModelTest, EveryHideIsPublishedAndOnlyTheToastShowsTheContribution) {
  Start();
  ShowEgg();
  MarkVisibility();
  // Fired directly, with nothing shown: each hide is still published and each reports a false
  // visibility change.
  biz_->FireEvent(typed::kNotifyHideEasterEgg, nullptr);
  biz_->FireEvent(typed::kNotifyHideEasterEgg, nullptr);
  EXPECT_EQ(Published(kPropHideEasterEgg).size(), 2u);
  EXPECT_EQ(Visibility(), (std::vector<bool>{false, false}));

  Variant pendant = Variant::EmptyMap();
  pendant.Set("img_path", "/tmp/p.gif");
  biz_->FireEvent(typed::kNotifyShowPendant, &pendant);
  EXPECT_EQ(Published(kPropEasterEggPendantInfo), std::vector<Variant>{pendant});
  EXPECT_EQ(Visibility(), (std::vector<bool>{false, false}));
  EXPECT_FALSE(shown_->visible());

  // Without a payload a face is not shown at all.
  props_.clear();
  biz_->FireEvent(typed::kNotifyShowEasterEggToast, nullptr);
  biz_->FireEvent(typed::kNotifyShowPendant, nullptr);
  biz_->FireEvent(typed::kNotifyOpenMiniProgram, nullptr);
  biz_->FireEvent(typed::kNotifyOpenWebPage, nullptr);
  EXPECT_TRUE(props_.empty());
  EXPECT_EQ(Visibility().size(), 2u);
  EXPECT_TRUE(host::WebPageOpenings().empty());
}

TEST_F(EasterEggViewModelTest, AfterTheViewDetachesTheBusinessModelReachesItNoMore) {
  Start();
  ShowEgg();
  // The view model holds one recorded subscription, and hiding the contribution takes its toast
  // subscriber away, leaving one.
  EXPECT_EQ(shown_->view_model()->RecordedSubscriptionCount(), 1u);
  EXPECT_EQ(biz_->SubscriberCount(typed::kNotifyShowEasterEggToast), 2u);
  shown_->Hide();
  EXPECT_EQ(biz_->SubscriberCount(typed::kNotifyShowEasterEggToast), 1u);
  props_.clear();
  Variant toast = Variant::EmptyMap();
  toast.Set("content", "late");
  biz_->FireEvent(typed::kNotifyShowEasterEggToast, &toast);
  biz_->FireEvent(typed::kNotifyHideEasterEgg, nullptr);
  EXPECT_TRUE(props_.empty());
  shown_.reset();
}

TEST_F(EasterEggViewModelTest, DestroyedWithoutDetachLeavesNoSubscriptionBehind) {
  Start();
  // Built straight from the provider with no contribution, so only OnViewAttached subscribes it.
  std::shared_ptr<framework::StatefulViewModel> vm =
      runtime_->GetViewModelProvider()->BuildViewModel(
          kInmeetingAdvertisementsViewModelType);
  ASSERT_NE(vm, nullptr);
  // Subscriptions are counted by the observer's address, so the view model's pointer value is the
  // key.
  const unsigned long observer = reinterpret_cast<unsigned long>(vm.get());
  vm->OnViewAttached(nullptr);
  // Six subscriptions, one for each event fired in the loop below.
  EXPECT_EQ(biz_->SubscriptionCountOf(observer), 6u);

  // Dropping the only shared_ptr destroys the view model without a detach; its subscriptions must
  // go with it.
  vm.reset();
  EXPECT_EQ(biz_->SubscriptionCountOf(observer), 0u);
  // Each of these would reach a gone object otherwise.
  Variant payload = Variant::EmptyMap();
  payload.Set("content", "late");
  payload.Set("redirect_href", "https://ads.zorvan.test/late");
  for (unsigned event :
       {typed::kNotifyShowEasterEggToast, typed::kNotifyShowPendant,
        typed::kNotifyHideEasterEgg, typed::kNotifyOpenMiniProgram,
        typed::kNotifyOpenWebPage, typed::kNotifyShowOpenThirdAppAlert}) {
    biz_->FireEvent(event, &payload);
  }
  EXPECT_TRUE(props_.empty());
  EXPECT_TRUE(host::WebPageOpenings().empty());
  EXPECT_TRUE(host::ShownAlerts().empty());
}

// The hotspot a click carries: the typed key wins over "type"; neither is 0.
TEST_F(EasterEggViewModelTest, AClickCarriesItsHotspotToTheBusinessModel) {
  struct Case {
    const char* name;
    Variant payload;
    std::string hotspot;
  };
  // Carries "type" 3 and the typed hotspot key 2; the expected hotspot "2" shows the typed key is
  // read first.
  Variant both = Type(3);
  typed::SetUint32Field(
      &both, InmeetingAdOpenAdvertisementsFields_kIntegerAdvClickHotpotParamType, 2);
  const std::vector<Case> cases = {
      {"pendant image", Type(3), "3"},
      {"typed key and type", both, "2"},
      {"neither", Variant::EmptyMap(), "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts the module again and ends with Finish, so each sees one click event of its
    // own.
    ShowUpTo(EggFace::kPendant);
    EXPECT_EQ(Act(kActionOpenAdvertisements, c.payload), "");
    EXPECT_EQ(ClickHotspots(), std::vector<std::string>{c.hotspot});
    HideEgg();
    Finish();
  }
}

TEST_F(EasterEggViewModelTest, ActionsWithoutParamsAreRefusedWithAnErrorLine) {
  ShowUpTo(EggFace::kToast);
  host_.ClearLogs();
  for (int action : {kActionOpenAdvertisements, kActionClickClose,
                     kActionAnimationDidEnd}) {
    // Each action gets a null payload and is still accepted by the host.
    EXPECT_EQ(Act(action, nullptr), "");
  }
  // A refused action leaves a level-1 line with empty text from the view model's source file;
  // three actions give three such lines.
  size_t errors = 0;
  for (const auto& record : host_.Logs()) {
    if (record.file == "inmeeting_advertisements_view_model.cc" && record.level == 1 &&
        record.text.empty()) {
      ++errors;
    }
  }
  EXPECT_EQ(errors, 3u);
  // Nothing reached the business model: the toast is still on screen.
  EXPECT_TRUE(ClickHotspots().empty());
  EXPECT_EQ(EggEventCount(typed::kNotifyHideEasterEgg), 0u);
  EXPECT_EQ(Notices().size(), 1u);
}

TEST_F(EasterEggViewModelTest, TheAlertActionTakesBooleansOnly) {
  Start();
  ShowEgg();
  // Null, an integer, a string and a map are each refused with a level-1 "not a bool" line, and no
  // change of the alert state is logged.
  for (const Variant& wrong : {Variant(), Variant(int64_t{1}), Variant("true"),
                               Variant::EmptyMap()}) {
    host_.ClearLogs();
    EXPECT_EQ(Act(kActionAlertViewDidShow, wrong), "");
    EXPECT_TRUE(host_.HasLog(1, "not a bool"));
    EXPECT_FALSE(host_.HasLog("alert_view_showing_"));
  }
  EXPECT_EQ(Act(kActionAlertViewDidShow, Variant(true)), "");
  EXPECT_TRUE(host_.HasLog(6, "alert_view_showing_: 1"));
}

TEST_F(EasterEggViewModelTest, AReportIdIsRecordedForEveryActionKnownOrNot) {
  Start();
  ShowEgg();
  Variant params = Variant::EmptyMap();
  params.Set("statistics_report_id", "e#meeting_easteregg_view_ping");
  // An unknown action id still records its statistics_report_id under the "common" api, while
  // nothing is published or fired.
  EXPECT_EQ(Act(0x12345, params), "");
  const auto events = host_.AnalyticsNamed("e#meeting_easteregg_view_ping");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].api, "common");
  EXPECT_TRUE(props_.empty());
  EXPECT_TRUE(egg_events_.empty());
}

TEST_F(EasterEggViewModelTest, TheAnimationEndCarriesTheTypedKeyBeforeType) {
  ShowUpTo(EggFace::kEntering);
  // "type" says 2 but the typed key says 1; the typed key wins, so this ends the toast's entry and
  // its 5000 ms time is armed.
  Variant params = Type(2);
  typed::SetUint32Field(
      &params, InmeetingAdAnimationDidEndFields_kIntegerAdvertisementsUITypeParamType, 1);
  EXPECT_EQ(Act(kActionAnimationDidEnd, params), "");
  // The toast's time runs: it collapses into the pendant.
  EXPECT_EQ(armed_.back(), 5000u);
  host::clock::Advance(5000);
  EXPECT_EQ(Published(kPropEasterEggPendantInfo).size(), 1u);
}

// Only http and https addresses open in the in-client browser, also where
// the host's own check would accept any well-formed address.
TEST_F(EasterEggViewModelTest, AWebPageClickOpensOnlyWebAddresses) {
  const struct {
    const char* href;
    bool opens;
  } cases[] = {
      {"https://ads.zorvan.test/landing?x=1", true},
      {"http://ads.zorvan.test/", true},
      {"HTTPS://ADS.ZORVAN.TEST/LANDING", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://files.zorvan.test/x", false},
      {"zorvan://page/home", false},
      {"ads.zorvan.test/landing", false},
  };
  // Each case runs with the host's address check both strict and accepting any well-formed
  // address; the view model's own scheme check refuses non-web addresses either way, and upper
  // case schemes still open.
  for (const bool host_takes_any : {false, true}) {
    host::web_utils::SetAcceptsAnyWellFormedUrl(host_takes_any);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.href) + (host_takes_any ? ", host takes any" : ""));
      MaterialFixture fixture;
      fixture.redirect_href = c.href;
      ShowUpTo(EggFace::kToast, fixture);
      // Navigation is reset after ShowUpTo so only this click's opening is counted.
      host::ResetNavigation();
      EXPECT_EQ(Act(kActionOpenAdvertisements, Type(1)), "");
      const auto openings = host::WebPageOpenings();
      if (c.opens) {
        ASSERT_EQ(openings.size(), 1u);
        EXPECT_EQ(openings[0].url, c.href);
        EXPECT_EQ(openings[0].context_view_model_type,
                  kInmeetingAdvertisementsViewModelType);
        EXPECT_FALSE(openings[0].flag);
        ASSERT_TRUE(openings[0].has_options);
        EXPECT_EQ(openings[0].options, Variant::EmptyMap());
        EXPECT_EQ(openings[0].params.source, "inmeeting_advertisements");
      } else {
        EXPECT_TRUE(openings.empty());
        // As the waiting room writes it.
        EXPECT_TRUE(host_.HasLog(6, "url is not a web address, not opened"));
      }
      // Either way the toast collapses into its pendant.
      EXPECT_EQ(Published(kPropEasterEggPendantInfo).size(), 1u);
      HideEgg();
      Finish();
    }
  }
  // Put back to false so later tests get the strict host check.
  host::web_utils::SetAcceptsAnyWellFormedUrl(false);
}

TEST_F(EasterEggViewModelTest, AMiniProgramClickPublishesItsIds) {
  MaterialFixture fixture;
  // redirect_type "3" takes the mini program road: its ids are published and no web page opens.
  fixture.redirect_type = "3";
  fixture.mini_program_original_id = "gh_42";
  fixture.mini_program_original_url = "pages/index";
  ShowUpTo(EggFace::kToast, fixture);
  EXPECT_EQ(Act(kActionOpenAdvertisements, Type(2)), "");
  const auto published = Published(kPropOpenMiniProgramInfo);
  ASSERT_EQ(published.size(), 1u);
  EXPECT_EQ(published[0].GetString("original_id"), "gh_42");
  EXPECT_EQ(published[0].GetString("original_url"), "pages/index");
  EXPECT_TRUE(host::WebPageOpenings().empty());
}

// The external app: the user is asked; a confirmation reaches the business
// model, which opens nothing; any other answer is a cancel.
TEST_F(EasterEggViewModelTest, AnExternalAppClickAsksTheUserFirst) {
  // Button 0, neither positive nor negative, is treated as a cancel.
  const struct {
    int button;
    const char* line;
    bool confirmed;
  } cases[] = {
      {host::kAlertButtonPositive, "confirm to open other app", true},
      {host::kAlertButtonNegative, "cancel to open other app", false},
      {0, "cancel to open other app", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    MaterialFixture fixture;
    fixture.redirect_type = "4";
    ShowUpTo(EggFace::kPendant, fixture);
    EXPECT_EQ(Act(kActionOpenAdvertisements, Type(3)), "");
    const auto alerts = host::ShownAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].content, "Leave the meeting for the partner app?");
    EXPECT_EQ(alerts[0].positive_text, "Open");
    EXPECT_EQ(alerts[0].negative_text, "Cancel");
    EXPECT_EQ(alerts[0].view_model_type, kInmeetingAdvertisementsViewModelType);
    EXPECT_EQ(ClickHotspots(), std::vector<std::string>{"3"});

    // Only the positive button logs "do open third app"; no web page opens and the pendant stays
    // either way.
    EXPECT_EQ(host::AnswerAlert(alerts[0].alert_id, c.button), "");
    EXPECT_TRUE(host_.HasLog(6, c.line));
    EXPECT_EQ(host_.HasLog(6, "do open third app"), c.confirmed);
    EXPECT_TRUE(host::WebPageOpenings().empty());
    // The pendant stays.
    EXPECT_EQ(EggEventCount(typed::kNotifyHideEasterEgg), 0u);
    HideEgg();
    Finish();
    // Reset per case so alerts[0] is always this case's alert.
    host::ResetAlerts();
  }
}

TEST_F(EasterEggViewModelTest, AnAlertAnsweredAfterTheEggIsGoneReachesNobody) {
  MaterialFixture fixture;
  fixture.redirect_type = "4";
  ShowUpTo(EggFace::kToast, fixture);
  EXPECT_EQ(Act(kActionOpenAdvertisements, Type(1)), "");
  // Zero would mean no alert is open.
  const int64_t alert = host::LatestOpenAlert();
  ASSERT_NE(alert, 0);
  HideEgg();
  host_.ClearLogs();
  // With the egg gone the host refuses the answer with an error, and none of the confirm lines are
  // logged.
  EXPECT_NE(host::AnswerAlert(alert, host::kAlertButtonPositive), "");
  EXPECT_FALSE(host_.HasLog("confirm to open other app"));
  EXPECT_FALSE(host_.HasLog("do open third app"));
  // A second answer is refused as well.
  EXPECT_NE(host::AnswerAlert(alert, host::kAlertButtonPositive), "");
}

TEST_F(EasterEggViewModelTest, TheCloseButtonHidesTheEggWithItsNotice) {
  ShowUpTo(EggFace::kPendant);
  // Closing the pendant publishes the hide, sends a second notice with event_type 2 after the
  // shown notice's 1, and reports the action's type 2 as the close hotspot.
  EXPECT_EQ(Act(kActionClickClose, Type(2)), "");
  EXPECT_EQ(PropIds().back(), kPropHideEasterEgg);
  EXPECT_EQ(Visibility(), (std::vector<bool>{true, false}));
  const auto notices = Notices();
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[1].content["event_type"].AsInteger(), 2);
  const auto closes = host_.AnalyticsNamed("e#meeting_easteregg_ad_close");
  ASSERT_EQ(closes.size(), 1u);
  EXPECT_EQ(closes[0].properties.at("easteregg_close_hotspot"), "2");
  EXPECT_EQ(closes[0].properties.at("task_id"), "t1");
}

}  // namespace
}  // namespace advertisements
