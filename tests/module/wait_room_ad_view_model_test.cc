// The waiting-room advertisement as the host drives it: the cache filled by
// the backend's answer, the contribution shown in the waiting-room
// container, the view's actions, the meeting joined, the theme and the
// ability configuration changed, and the contribution hidden again.
#include "advertisements/waiting_room/wait_room_ad_view_model.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "advertisements/inmeeting_model/inmeeting_advertisements_model.h"
#include "advertisements/module/advertisements_module.h"
#include "advertisements/waiting_room/util.h"
#include "base/json/json_value.h"
#include "base/variant/variant.h"
#include "framework/extension/extension.h"
#include "framework/model/model_impl.h"
#include "framework/module/module_runtime.h"
#include "host/base/scope_control.h"
#include "host/common/ability_config_control.h"
#include "host/common/business_report_control.h"
#include "host/common/common_utils_control.h"
#include "host/common/dynamic_res_control.h"
#include "host/common/ui_state_control.h"
#include "host/common/web_utils_control.h"
#include "host/framework/extension_control.h"
#include "host/framework/module_service_control.h"
#include "host/framework/navigation_control.h"
#include "host/framework/runtime_hooks.h"
#include "host/framework/view_model_control.h"
#include "host/testing/container_helper.h"
#include "host/testing/fake_host.h"
#include "host/testing/fake_meeting.h"
#include "host/testing/fixture_backend.h"
#include "host/testing/gui_application.h"
#include "host/testing/material_fixture.h"
#include "tests/module/waiting_room_test_support.h"

namespace advertisements {
namespace {

using base::json::JsonValue;
using base::variant::Variant;
using testing::kHostMeetingModel;
using testing::kHostThemeModel;
using host::business_report::RecordedReport;
using host::business_report::ReportKind;
using host::testing::BackendReply;
using host::testing::FixtureBackend;
using host::testing::ShownContribution;

// The group and key under which the dark-theme mask colour is configured; SetConfig and Notify in
// the mask tests use this same pair, and DelegateCount expects exactly one delegate registered for
// it.
constexpr char kMaskGroup[] = "operating_activitie";
constexpr char kMaskKey[] = "operating_activities_dark_mode_mask_color";
// These three texts go to SetUpWaitingRoomHost in SetUp and come back in the UI data: the error
// text in every update, shown or hidden, the logo text in shown ones, and the link text as the
// fallback when waiting_room_link is absent or not text.
constexpr char kErrorText[] = "The advertisement failed to load";
constexpr char kLogoText[] = "Ad";
constexpr char kLinkText[] = "Learn more";
// The redirect the link action must open, compared against WebPageOpenings and also kept in the
// shown UI data as the redirect href.
constexpr char kHref[] = "https://www.zorvan.test/landing";
// The video material is never published as it stands: the UI data carries it inside the media page
// address, percent-encoded as kVideoInPage.
constexpr char kVideo[] = "https://cdn.zorvan.test/v.mp4";
// kVideo as the page's query carries it.
constexpr char kVideoInPage[] = "https%3A%2F%2Fcdn.zorvan.test%2Fv.mp4";
// A web picture passes through unchanged as the picture material; it is also what stays when a
// package names a picture outside itself.
constexpr char kPicture[] = "https://cdn.zorvan.test/p.png";

// Every item the waiting room reads, as the backend sends them; `key` takes
// `value` instead, or is left out when `value` is null.
JsonValue Items(const std::string& key = "", const JsonValue& value = JsonValue()) {
  // All ten items of a shown advertisement. With the default empty key nothing matches, so all ten
  // are kept; Items("waiting_room_link", JsonValue()) drops that item and leaves nine.
  const std::vector<std::pair<std::string, JsonValue>> all = {
      {"is_need_ad_logo", "1"},
      {"waiting_room_ad_type", "1"},
      {"waiting_room_picture_material", kPicture},
      {"waiting_room_video_material", kVideo},
      {"waiting_room_link", "More"},
      {"waiting_room_link_color", "#FF0000"},
      {"waiting_room_redirect_href", kHref},
      {"waiting_room_redirect_type", "1"},
      {"waiting_room_app_original_id", "app-1"},
      {"waiting_room_app_original_url", "https://apps.zorvan.test/1"},
  };
  JsonValue items = JsonValue::Object();
  // Set once the key has been met in the list, so the item is not appended a second time below.
  bool replaced = false;
  for (const auto& [k, v] : all) {
    if (k != key) {
      items.Set(k, v);
      continue;
    }
    replaced = true;
    if (!value.IsNull()) items.Set(k, value);
  }
  // Only a key outside the list is appended; waiting_room_material_id in the package test becomes
  // an eleventh item this way. An empty key or a null value adds nothing.
  if (!replaced && !key.empty() && !value.IsNull()) items.Set(key, value);
  return items;
}

// The backend's answer; a negative banner id leaves it out.
JsonValue Answer(const JsonValue& items, int64_t banner_id = 7) {
  // The items sit two levels down, under waiting_room_config.items; AnAnswerWithoutItems replaces
  // waiting_room_config with an empty object to remove them.
  JsonValue config = JsonValue::Object();
  config.Set("items", items);
  JsonValue data = JsonValue::Object();
  // The bm_id of 40 reappears as id=40 in the media address and as business_id "40" in every
  // banner report.
  data.Set("bm_id", 40);
  // With banner_id -1, as in the "no banner id" case, the key is missing and the media address
  // then carries task_id=0 instead of 7.
  if (banner_id >= 0) data.Set("banner_id", banner_id);
  data.Set("banner_name", "spring");
  data.Set("waiting_room_config", config);
  return data;
}

// The UI data of a shown advertisement from the Items() above.
Variant ShownUiData() {
  // All fourteen entries of a shown update, the count CacheFieldsMapOntoTheUiData checks for every
  // case, including those where an item is missing.
  Variant ui = Variant::EmptyMap();
  ui.Set(WaitRoomAdUiDataFields_kStringVideoErrorText, kErrorText);
  ui.Set(WaitRoomAdUiDataFields_kBooleanShowAdvertisement, true);
  ui.Set(WaitRoomAdUiDataFields_kBooleanIsShowCornerMark, true);
  // The logo colour does not come from any item; it is the same in every shown update.
  ui.Set(WaitRoomAdUiDataFields_kStringLogoColor, "#CCFFFFFF");
  ui.Set(WaitRoomAdUiDataFields_kStringLogoText, kLogoText);
  ui.Set(WaitRoomAdUiDataFields_kStringRedirectHref, kHref);
  ui.Set(WaitRoomAdUiDataFields_kStringAppOriginalId, "app-1");
  ui.Set(WaitRoomAdUiDataFields_kStringAppOriginalUrl,
         "https://apps.zorvan.test/1");
  ui.Set(WaitRoomAdUiDataFields_kStringRedirectType, "1");
  ui.Set(WaitRoomAdUiDataFields_kStringAdType, "1");
  // "More" comes from waiting_room_link, so the item wins over the kLinkText given at setup.
  ui.Set(WaitRoomAdUiDataFields_kStringLinkText, "More");
  ui.Set(WaitRoomAdUiDataFields_kStringLinkColor, "#FF0000");
  ui.Set(WaitRoomAdUiDataFields_kStringPicMaterial, kPicture);
  // The media page address is the media URL, "?url=", the encoded material, and then "?id=" with
  // bm_id and "&task_id=" with banner_id, as Answer() sets them: 40 and 7.
  ui.Set(WaitRoomAdUiDataFields_kStringVideoMaterial,
         GetWaitingRoomMediaUrl() + "?url=" + kVideoInPage + "?id=40&task_id=7");
  return ui;
}

// A hidden update has only two entries, the error text and a false show flag; the gate, an answer
// without items and a visibility-off update all publish exactly this.
Variant HiddenUiData() {
  Variant ui = Variant::EmptyMap();
  ui.Set(WaitRoomAdUiDataFields_kStringVideoErrorText, kErrorText);
  ui.Set(WaitRoomAdUiDataFields_kBooleanShowAdvertisement, false);
  return ui;
}

void WriteFile(const QString& path, const std::string& content) {
  // Creates the parent directories first, so a package file can be written into a fresh nested
  // directory under the temporary one.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  // A fatal assertion inside a void helper ends only this helper; the failure is still recorded
  // against the running test.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(content.data(), static_cast<qint64>(content.size()));
}

// Builds on WaitingRoomTest, which supplies host_, backend_, model_ and runtime_, along with the
// module start and stop that SetUp and TearDown call.
class WaitRoomAdTest : public testing::WaitingRoomTest {
 protected:
  // The host is prepared with the three texts before anything attaches, so the error, logo and
  // link texts are already in place for the first update.
  void SetUp() override {
    SetUpWaitingRoomHost(kErrorText, kLogoText, kLinkText);
    // The observers are registered before StartModule so that every property and every
    // ability-configuration event from the start is captured; the "registered" event in the mask
    // test depends on this order.
    observer_ = host::AddViewModelObserver(
        [this](const host::ViewModelOutput& out) {
          // Only property outputs are kept, with their ids, in arrival order, which is what
          // Published filters.
          if (out.kind == host::ViewModelOutput::Kind::kProp)
            props_.emplace_back(out.id, out.value);
        });
    // Records each ability-configuration event by name; the mask and hiding tests expect exactly
    // "registered" on attach and "removed" on detach.
    ability_observer_ = host::ability_config::AddObserver(
        [this](const host::ability_config::AbilityConfigEvent& e) {
          ability_events_.push_back(
              host::ability_config::AbilityConfigEventName(e.kind));
        });

    StartModule();
  }

  void TearDown() override {
    // A contribution still shown is hidden first, so the view model detaches while its observers
    // and the module runtime still exist.
    if (shown_) shown_->Hide();
    shown_.reset();
    host::RemoveViewModelObserver(observer_);
    host::ability_config::RemoveObserver(ability_observer_);
    // The module stops last, after everything that could still reach it has been removed.
    StopModule();
  }

  // The backend's answer to the waiting room's query, cached by the model.
  void Cache(const JsonValue& answer = Answer(Items())) {
    // Each call queues exactly one successful reply, so each call makes one request; the hiding
    // test counts two requests after a second Cache.
    backend_.QueueReply(host::testing::kMaterialDataPath,
                        BackendReply::Success(answer));
    ASSERT_TRUE(model_->Call(kInvokeCallFunQueryWaitRoomAdInfo, nullptr,
                             nullptr));
    // The reply is delivered only on Pump; AnswerAfterAttach shows that this is when the
    // completion log appears and the UI data is published.
    FixtureBackend::Pump();
  }

  void Show() {
    // The contribution is placed at the waiting-room container point for the waiting-room
    // extension, as the host would place it.
    host::testing::Contribution contribution;
    contribution.point = kWaitingRoomContainerPoint;
    contribution.extension_id = kWaitRoomExtensionId;
    // The view model alone: the actions are the test's, not a media view's.
    contribution.view = host::testing::ContributionView::kNone;
    host::testing::ContainerHelper container(runtime_);
    std::string error;
    shown_ = container.Show(contribution, nullptr, &error);
    // On failure, the helper's error text is printed with the assertion.
    ASSERT_NE(shown_, nullptr) << error;
  }

  void Hide() {
    shown_->Hide();
    // Reset so TearDown does not hide the same contribution a second time.
    shown_.reset();
  }

  std::string Act(int action, const Variant* payload = nullptr) {
    // Actions reach the view model through its serial; an empty string means it was delivered, and
    // ActionsAfterHiding expects a non-empty answer once that serial is gone.
    return host::SendViewAction(shown_->view_model_serial(), action, payload);
  }

  // Every value published for a property, in order.
  std::vector<Variant> Published(int prop) const {
    // Collects every value published for one property id, in order, so a test can check both the
    // values and how many updates there were.
    std::vector<Variant> out;
    for (const auto& [id, value] : props_)
      if (id == prop) out.push_back(value);
    return out;
  }
  Variant LastUiData() const {
    const std::vector<Variant> all = Published(kPropWaitRoomAdUiData);
    // Gives a null Variant when nothing was published, so comparisons fail cleanly instead of
    // reading past an empty list.
    return all.empty() ? Variant() : all.back();
  }

  std::vector<std::string> TaskIdsOf(const std::string& event) const {
    std::vector<std::string> out;
    for (const auto& e : host_.AnalyticsNamed(event))
      out.push_back(e.properties.count("task_id") ? e.properties.at("task_id")
                                                  : "<none>");
    return out;
  }

  std::vector<bool> Visibility() const {
    std::vector<bool> out;
    // Keeps only this extension's changes, in order, so true then false means it was shown and
    // then taken down.
    for (const auto& change : host::VisibilityChanges())
      if (change.extension_id == kWaitRoomExtensionId)
        out.push_back(change.visible);
    return out;
  }

  // NoticeEventTypes is not cleared here, so notice expectations count from the start of the test;
  // the {1, 2, 2} after a close includes the exposure and shown notices sent earlier.
  void ClearRecords() {
    props_.clear();
    host_.ClearLogs();
    base::analytics::ClearRecordedEvents();
    host::business_report::ClearRecordedReports();
    ability_events_.clear();
  }

  // Owns the contribution while it is shown and is null otherwise; Hide and TearDown both rely on
  // that null.
  std::unique_ptr<ShownContribution> shown_;
  std::vector<std::pair<int, Variant>> props_;
  std::vector<std::string> ability_events_;
  // The two ids returned at registration, needed in TearDown to remove exactly these observers.
  int observer_ = 0;
  int ability_observer_ = 0;
};

// Attach and the UI data ------------------------------------------------------

TEST_F(WaitRoomAdTest, ShownAdvertisementBecomesUiDataAndOneExposure) {
  // Caching before Show means the attach finds the answer and publishes the shown advertisement at
  // once, as a single update.
  Cache();
  Show();
  EXPECT_EQ(Published(kPropWaitRoomAdUiData),
            std::vector<Variant>{ShownUiData()});
  // The client's fresh theme is light.
  EXPECT_EQ(Published(kPropWaitRoomAdMaskColor),
            std::vector<Variant>{Variant("#00000000")});
  // The log shows the mask colour the view model holds for dark use, while the light theme
  // publishes the transparent one.
  EXPECT_TRUE(host_.HasLog(6, "is_light_mode=1, mask_color_=#0D000000"));
  EXPECT_EQ(TaskIdsOf("e#waitingroom_ad_exposure"),
            std::vector<std::string>{"7"});
  const auto exposures =
      host::business_report::RecordedReportsOf(ReportKind::kBannerExposure);
  ASSERT_EQ(exposures.size(), 1u);
  EXPECT_EQ(exposures[0].type, "wait_room_ad");
  EXPECT_EQ(exposures[0].params.id, "7");
  EXPECT_EQ(exposures[0].params.name, "spring");
  EXPECT_EQ(exposures[0].params.business_id, "40");
  // The first notice, type 1, goes out together with the exposure.
  EXPECT_EQ(NoticeEventTypes(), std::vector<int64_t>{1});
  // Exposure is counted before anything is on screen; the contribution
  // waits for the view's "shown".
  EXPECT_FALSE(shown_->visible());
  EXPECT_TRUE(Visibility().empty());
}

TEST_F(WaitRoomAdTest, AnAnswerWithoutItemsShowsNothingAndReportsNothing) {
  // Attaching on an empty cache publishes the hidden update; it is cleared so that only the
  // answer's update remains to be checked.
  Show();
  ClearRecords();
  JsonValue answer = Answer(Items());
  // Keeps the rest of the answer but replaces its config with one that has no items.
  answer.Set("waiting_room_config", JsonValue::Object());
  Cache(answer);
  EXPECT_EQ(Published(kPropWaitRoomAdUiData),
            std::vector<Variant>{HiddenUiData()});
  EXPECT_TRUE(host_.AnalyticsNamed("e#waitingroom_ad_exposure").empty());
  EXPECT_TRUE(host::business_report::RecordedReports().empty());
  EXPECT_TRUE(NoticeEventTypes().empty());
}

// Each case changes one item through Items(key, value), or leaves it out, and checks a single
// field of the UI data published on attach.
TEST_F(WaitRoomAdTest, CacheFieldsMapOntoTheUiData) {
  const std::string base = GetWaitingRoomMediaUrl();
  const std::string video_key = WaitRoomAdUiDataFields_kStringVideoMaterial;
  struct Case {
    const char* name;
    const char* key;
    JsonValue value;  // null: the item is absent
    const char* field;
    Variant expected;
    // Only the last case overrides this; -1 makes Answer() leave banner_id out.
    int64_t banner_id = 7;
  };
  // Only the exact text "1" turns the corner mark on: "0", "true", " 1" and the number 1 all give
  // false. A link given as text is taken even when empty, but an absent or numeric link falls back
  // to kLinkText. An absent colour gives "#FFFFFF", the ad type is copied even when it is "7", and
  // an absent href gives an empty string. Video material that is absent, empty or a number gives
  // an empty string rather than a media address.
  const std::vector<Case> cases = {
      {"logo mark absent", "is_need_ad_logo", JsonValue(),
       WaitRoomAdUiDataFields_kBooleanIsShowCornerMark, Variant(false)},
      {"logo mark 0", "is_need_ad_logo", JsonValue("0"),
       WaitRoomAdUiDataFields_kBooleanIsShowCornerMark, Variant(false)},
      {"logo mark true", "is_need_ad_logo", JsonValue("true"),
       WaitRoomAdUiDataFields_kBooleanIsShowCornerMark, Variant(false)},
      {"logo mark spaced", "is_need_ad_logo", JsonValue(" 1"),
       WaitRoomAdUiDataFields_kBooleanIsShowCornerMark, Variant(false)},
      {"logo mark number", "is_need_ad_logo", JsonValue(1),
       WaitRoomAdUiDataFields_kBooleanIsShowCornerMark, Variant(false)},
      {"link absent", "waiting_room_link", JsonValue(),
       WaitRoomAdUiDataFields_kStringLinkText, Variant(kLinkText)},
      {"link empty", "waiting_room_link", JsonValue(""),
       WaitRoomAdUiDataFields_kStringLinkText, Variant("")},
      {"link a number", "waiting_room_link", JsonValue(5),
       WaitRoomAdUiDataFields_kStringLinkText, Variant(kLinkText)},
      {"link colour absent", "waiting_room_link_color", JsonValue(),
       WaitRoomAdUiDataFields_kStringLinkColor, Variant("#FFFFFF")},
      {"ad type neither picture nor video", "waiting_room_ad_type",
       JsonValue("7"), WaitRoomAdUiDataFields_kStringAdType, Variant("7")},
      {"href absent", "waiting_room_redirect_href", JsonValue(),
       WaitRoomAdUiDataFields_kStringRedirectHref, Variant("")},
      {"picture absent", "waiting_room_picture_material", JsonValue(),
       WaitRoomAdUiDataFields_kStringPicMaterial, Variant("")},
      // The answer may name a web picture only; anything else is no picture.
      {"picture a local file", "waiting_room_picture_material",
       JsonValue("file:///etc/passwd"), WaitRoomAdUiDataFields_kStringPicMaterial,
       Variant("")},
      {"picture a local path", "waiting_room_picture_material",
       JsonValue("/etc/hostname"), WaitRoomAdUiDataFields_kStringPicMaterial,
       Variant("")},
      {"picture a resource", "waiting_room_picture_material",
       JsonValue(":/images/ad_load_failed"),
       WaitRoomAdUiDataFields_kStringPicMaterial, Variant("")},
      {"no video material", "waiting_room_video_material", JsonValue(),
       video_key.c_str(), Variant("")},
      {"empty video material", "waiting_room_video_material", JsonValue(""),
       video_key.c_str(), Variant("")},
      {"video material a number", "waiting_room_video_material", JsonValue(3),
       video_key.c_str(), Variant("")},
      {"no banner id", "waiting_room_link", JsonValue("More"),
       video_key.c_str(),
       Variant(base + "?url=" + kVideoInPage + "?id=40&task_id=0"), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Records are cleared before each case, so LastUiData is this case's attach update; each case
    // hides at its end, so the next one attaches afresh.
    ClearRecords();
    Cache(Answer(Items(c.key, c.value), c.banner_id));
    Show();
    const Variant ui = LastUiData();
    ASSERT_TRUE(ui.Has(c.field));
    EXPECT_EQ(*ui.Get(c.field), c.expected);
    // Missing items become defaults rather than missing fields, so a shown update always has
    // fourteen entries.
    EXPECT_EQ(ui.Size(), 14u);
    EXPECT_EQ(ui.GetBoolean(WaitRoomAdUiDataFields_kBooleanShowAdvertisement),
              true);
    Hide();
  }
}

// '&', '#' and ' ' in the material become %26, %23 and %20, so the raw forms never appear, and the
// id and task id still follow the encoded value.
TEST_F(WaitRoomAdTest, MediaPageAddressEncodesWhatWouldCutItsValue) {
  const struct {
    const char* material;
    const char* must_hold;
    const char* must_not_hold;
  } cases[] = {
      {"https://cdn.zorvan.test/a&b.mp4", "a%26b.mp4", "a&b"},
      {"https://cdn.zorvan.test/a#b.mp4", "a%23b.mp4", "a#b"},
      {"https://cdn.zorvan.test/a b.mp4", "a%20b.mp4", "a b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.material);
    Cache(Answer(Items("waiting_room_video_material", c.material)));
    Show();
    const std::string address =
        LastUiData().GetString(WaitRoomAdUiDataFields_kStringVideoMaterial);
    // An rfind anchored at position 0 is a prefix test: the address must start with the media URL
    // and "?url=".
    EXPECT_EQ(address.rfind(GetWaitingRoomMediaUrl() + "?url=", 0), 0u);
    EXPECT_NE(address.find(c.must_hold), std::string::npos) << address;
    EXPECT_EQ(address.find(c.must_not_hold), std::string::npos) << address;
    EXPECT_NE(address.find("?id=40&task_id=7"), std::string::npos) << address;
    Hide();
  }
}

TEST_F(WaitRoomAdTest, PackagePictureWinsOnlyWhenThePackageHoldsIt) {
  // Both packages live in one temporary directory, so pkg-out's "../inside/pic.png" points at a
  // file that really exists, just outside its own package.
  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  const QString inside = temp.path() + "/inside";
  WriteFile(inside + "/waiting_room_config.json",
            R"({"res_waiting_room_picture_material":"pic.png"})");
  WriteFile(inside + "/pic.png", "png");
  // Registers the directory under the id "pkg-in"; the answer then names the package through
  // waiting_room_material_id, which Items appends as a key not in its list.
  ASSERT_TRUE(host::dynres::PreparePackage("pkg-in", inside.toStdString()));
  const QString outside = temp.path() + "/outside";
  WriteFile(outside + "/waiting_room_config.json",
            R"({"res_waiting_room_picture_material":"../inside/pic.png"})");
  ASSERT_TRUE(host::dynres::PreparePackage("pkg-out", outside.toStdString()));

  const struct {
    const char* package;
    std::string expected;
  } cases[] = {
      {"pkg-in", inside.toStdString() + "/pic.png"},
      // A name that leaves its package adds nothing: the remote picture.
      {"pkg-out", kPicture},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.package);
    Cache(Answer(Items("waiting_room_material_id", c.package)));
    // A second Pump delivers the package's answer; without it, the attach would see only the
    // remote picture.
    FixtureBackend::Pump();  // the package's answer
    Show();
    EXPECT_EQ(LastUiData().GetString(WaitRoomAdUiDataFields_kStringPicMaterial),
              c.expected);
    Hide();
  }
}

// Five ways the gate stays shut. Each publishes the hidden update, logs one line that names the
// switch value, the review flag and whether the cache held a map, and reports nothing.
TEST_F(WaitRoomAdTest, GateHidesWithTwoKeysAndReportsNothing) {
  struct Case {
    const char* name;
    bool cached;
    Variant ad_switch;  // null: not configured
    bool under_review;
    const char* line;
  };
  // Adjacent literals join into one line with no separators, which is how it is matched. An absent
  // switch and the text "true" both read as 0, so only a boolean true opens the gate.
  const std::vector<Case> cases = {
      {"no cache", false, Variant(true), false,
       "no rooms adv, is_waiting_room_ad_enable=1appstore_review_switch_on=0"
       "result_is_map=0"},
      {"switch off", true, Variant(false), false,
       "no rooms adv, is_waiting_room_ad_enable=0appstore_review_switch_on=0"
       "result_is_map=1"},
      {"switch absent", true, Variant(), false,
       "is_waiting_room_ad_enable=0"},
      {"switch as text", true, Variant("true"), false,
       "is_waiting_room_ad_enable=0"},
      {"under review", true, Variant(true), true,
       "no rooms adv, is_waiting_room_ad_enable=1appstore_review_switch_on=1"
       "result_is_map=1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The "no cache" case comes first, before any Cache call, which is why its line ends with
    // result_is_map=0.
    if (c.cached) Cache();
    ClearRecords();
    // A baseline is taken because ClearRecords leaves the notices in place; the case must add
    // none.
    const size_t notices = NoticeEventTypes().size();
    if (c.ad_switch.IsNull()) {
      host_.ClearConfig("meeting", "waiting_room_ad_switch");
    } else {
      host_.SetConfig("meeting", "waiting_room_ad_switch", c.ad_switch);
    }
    // Set on every case, so the under-review flag of one case never leaks into the next.
    host::common_utils::SetUnderReviewByStore(c.under_review);
    Show();
    EXPECT_EQ(Published(kPropWaitRoomAdUiData),
              std::vector<Variant>{HiddenUiData()});
    EXPECT_TRUE(host_.HasLog(6, c.line));
    // A gated attach publishes no mask colour at all, not even the default.
    EXPECT_TRUE(Published(kPropWaitRoomAdMaskColor).empty());
    EXPECT_TRUE(host_.Analytics().empty());
    EXPECT_TRUE(host::business_report::RecordedReports().empty());
    EXPECT_EQ(NoticeEventTypes().size(), notices);
    // The first hidden update has nothing to take down.
    EXPECT_TRUE(Visibility().empty());
    Hide();
  }
}

TEST_F(WaitRoomAdTest, AnswerAfterAttachUpdatesAndANullPayloadDoesNot) {
  // Attaching before any answer publishes the hidden update; the later answer must then replace it
  // by itself.
  Show();
  EXPECT_EQ(LastUiData(), HiddenUiData());
  ClearRecords();
  Cache();
  EXPECT_TRUE(host_.HasLog(6, "query_wait_room_ad_info_complete"));
  EXPECT_EQ(Published(kPropWaitRoomAdUiData),
            std::vector<Variant>{ShownUiData()});
  EXPECT_EQ(TaskIdsOf("e#waitingroom_ad_exposure").size(), 1u);
  EXPECT_EQ(NoticeEventTypes(), std::vector<int64_t>{1});

  ClearRecords();
  // A completion event with no payload is logged and ignored: no property and no analytics.
  model_->FireEvent(kQueryWaitRoomAdInfoComplete, nullptr);
  EXPECT_TRUE(host_.HasLog(6, "no rooms adv, ad info is null"));
  EXPECT_TRUE(props_.empty());
  EXPECT_TRUE(host_.Analytics().empty());
}

TEST_F(WaitRoomAdTest, HiddenUpdateAfterAShownOneTakesTheContributionDown) {
  Cache();
  Show();
  // The exposure notice is answered first, so the "shown" notice goes out at once instead of
  // waiting, as ShownRightAfterTheExposure shows.
  FixtureBackend::Pump();  // the exposure notice's answer
  ASSERT_EQ(Act(kActionAdvertisementShown), "");
  EXPECT_TRUE(shown_->visible());

  host_.SetConfig("meeting", "waiting_room_ad_switch", false);
  // Reads the current cache back and fires it again with the switch now off, so the hidden result
  // comes from the gate, not from different data.
  const Variant cache = [&] {
    Variant out;
    model_->Call(kInvokeCallFunGetWaitRoomAdInfo, nullptr, &out);
    return out;
  }();
  model_->FireEvent(kQueryWaitRoomAdInfoComplete, &cache);
  EXPECT_EQ(LastUiData(), HiddenUiData());
  EXPECT_FALSE(shown_->visible());
  // The contribution went up on "shown" and came down on the hidden update; a second hidden update
  // adds no third change.
  EXPECT_EQ(Visibility(), (std::vector<bool>{true, false}));
  // A second hidden update has nothing more to take down.
  model_->FireEvent(kQueryWaitRoomAdInfoComplete, &cache);
  EXPECT_EQ(Visibility().size(), 2u);

  // The advertisement last shown stays the one the link opens.
  ASSERT_EQ(Act(kActionCheckAdvertisementInfo), "");
  ASSERT_EQ(host::WebPageOpenings().size(), 1u);
  EXPECT_EQ(host::WebPageOpenings()[0].url, kHref);
}

// Actions -----------------------------------------------------------------------

TEST_F(WaitRoomAdTest, ShownActionReportsAndShowsTheContribution) {
  // Pumping before clearing settles the exposure notice, so only what the "shown" action causes is
  // observed.
  Cache();
  Show();
  FixtureBackend::Pump();
  ClearRecords();
  ASSERT_EQ(Act(kActionAdvertisementShown), "");
  // The "shown" action sends notice type 2 and shows the contribution, but records neither
  // analytics nor a banner report.
  EXPECT_EQ(NoticeEventTypes(), (std::vector<int64_t>{1, 2}));
  EXPECT_TRUE(shown_->visible());
  EXPECT_EQ(Visibility(), std::vector<bool>{true});
  // The contribution still answers the host's question with false.
  EXPECT_EQ(shown_->extension()->GetItem().GetBoolean("visible", true), false);
  EXPECT_TRUE(host_.Analytics().empty());
  EXPECT_TRUE(host::business_report::RecordedReports().empty());
}

TEST_F(WaitRoomAdTest, ShownRightAfterTheExposureSendsItsNoticeNext) {
  Cache();
  Show();
  // The exposure notice is still unanswered: the "shown" one waits for it.
  ASSERT_EQ(Act(kActionAdvertisementShown), "");
  // While the exposure notice is unanswered, the shown notice is held back; Pump releases it, and
  // the contribution is visible afterwards.
  EXPECT_EQ(NoticeEventTypes(), std::vector<int64_t>{1});
  FixtureBackend::Pump();
  EXPECT_EQ(NoticeEventTypes(), (std::vector<int64_t>{1, 2}));
  EXPECT_TRUE(shown_->visible());
}

TEST_F(WaitRoomAdTest, CloseReportsAndHidesTheContribution) {
  // Two Pumps settle the exposure notice and then the shown notice, so the close notice is sent
  // immediately.
  Cache();
  Show();
  FixtureBackend::Pump();
  ASSERT_EQ(Act(kActionAdvertisementShown), "");
  FixtureBackend::Pump();
  ClearRecords();
  ASSERT_EQ(Act(kActionCloseAdvertisement), "");
  // Closing sends another type 2 notice, hides the contribution, records the close analytics with
  // task id 7, and files a banner click with click_type 3.
  EXPECT_EQ(NoticeEventTypes(), (std::vector<int64_t>{1, 2, 2}));
  EXPECT_TRUE(host_.HasLog(6, "close waiting room ad"));
  EXPECT_FALSE(shown_->visible());
  EXPECT_EQ(TaskIdsOf("e#waitingroom_ad_close"), std::vector<std::string>{"7"});
  const auto clicks =
      host::business_report::RecordedReportsOf(ReportKind::kBannerClick);
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0].type, "wait_room_ad");
  EXPECT_EQ(clicks[0].click_type, 3);
  EXPECT_EQ(clicks[0].params.id, "7");
  EXPECT_EQ(clicks[0].params.name, "spring");
  EXPECT_EQ(clicks[0].params.business_id, "40");
}

TEST_F(WaitRoomAdTest, LinkOpensTheAdvertisedWebPageAndReportsTheClick) {
  Cache();
  Show();
  FixtureBackend::Pump();
  ClearRecords();
  // The page opens with the view model type as its context, with no flag and no options; the click
  // is recorded with click_type 1.
  ASSERT_EQ(Act(kActionCheckAdvertisementInfo), "");
  const auto openings = host::WebPageOpenings();
  ASSERT_EQ(openings.size(), 1u);
  EXPECT_EQ(openings[0].url, kHref);
  EXPECT_EQ(openings[0].context_view_model_type, kWaitRoomAdViewModelType);
  EXPECT_FALSE(openings[0].flag);
  EXPECT_FALSE(openings[0].has_options);
  EXPECT_EQ(TaskIdsOf("e#waitingroom_ad_click"), std::vector<std::string>{"7"});
  const auto clicks =
      host::business_report::RecordedReportsOf(ReportKind::kBannerClick);
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0].click_type, 1);
  // The link sends no notice and changes no visibility; only the exposure's notice is on record.
  EXPECT_EQ(NoticeEventTypes(), std::vector<int64_t>{1});
  EXPECT_TRUE(Visibility().empty());
}

// Also where the host's own check would accept any well-formed address.
TEST_F(WaitRoomAdTest, LinkOpensNothingButAWebAddress) {
  // An empty href logs "url nil". Every other address that is not a web address is refused with
  // its own line, nothing opens, and neither analytics nor a click report follows.
  const struct {
    const char* href;
    const char* line;
  } cases[] = {
      {"", "url nil"},
      {"javascript:alert(1)", "url is not a web address, not opened"},
      {"file:///etc/passwd", "url is not a web address, not opened"},
      {"ftp://files.zorvan.test/x", "url is not a web address, not opened"},
      {"zorvan://open?page=1", "url is not a web address, not opened"},
  };
  // The host's acceptance is tried both ways, so the refusal must come from the view model's own
  // check.
  for (const bool host_takes_any : {false, true}) {
    host::web_utils::SetAcceptsAnyWellFormedUrl(host_takes_any);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.href) + (host_takes_any ? ", host takes any" : ""));
      Cache(Answer(Items("waiting_room_redirect_href", c.href)));
      Show();
      FixtureBackend::Pump();
      ClearRecords();
      ASSERT_EQ(Act(kActionCheckAdvertisementInfo), "");
      EXPECT_TRUE(host_.HasLog(6, c.line));
      EXPECT_TRUE(host::WebPageOpenings().empty());
      EXPECT_TRUE(host_.Analytics().empty());
      EXPECT_TRUE(host::business_report::RecordedReports().empty());
      Hide();
    }
  }
  // Restores the host's default so later tests are not affected by the last loop setting.
  host::web_utils::SetAcceptsAnyWellFormedUrl(false);
}

TEST_F(WaitRoomAdTest, StatisticsIdIsRecordedBeforeAnyAction) {
  Cache();
  Show();
  FixtureBackend::Pump();
  ClearRecords();
  // A map payload carrying statistics_report_id makes the view model record an analytics event
  // with that name for any action, including 0x1234, which adds nothing else here.
  Variant payload = Variant::EmptyMap();
  payload.Set("statistics_report_id", "e#waitingroom_custom");
  ASSERT_EQ(Act(0x1234, &payload), "");
  EXPECT_EQ(host_.AnalyticsNamed("e#waitingroom_custom").size(), 1u);
  EXPECT_EQ(host_.Analytics().size(), 1u);
  EXPECT_TRUE(host::business_report::RecordedReports().empty());

  ClearRecords();
  // With close, the custom event is recorded before the close event of the action itself.
  ASSERT_EQ(Act(kActionCloseAdvertisement, &payload), "");
  const auto events = host_.Analytics();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].name, "e#waitingroom_custom");
  EXPECT_EQ(events[1].name, "e#waitingroom_ad_close");

  // Not a map, or without the key: only the action.
  ClearRecords();
  // A text payload or a map without the key records nothing for 0x1234.
  const Variant text("statistics_report_id");
  ASSERT_EQ(Act(0x1234, &text), "");
  const Variant empty = Variant::EmptyMap();
  ASSERT_EQ(Act(0x1234, &empty), "");
  EXPECT_TRUE(host_.Analytics().empty());
}

TEST_F(WaitRoomAdTest, ActionsAfterHidingReachNothing) {
  Cache();
  Show();
  FixtureBackend::Pump();
  // The serial is kept before hiding, since shown_ is gone afterwards.
  const int serial = shown_->view_model_serial();
  Hide();
  ClearRecords();
  for (int action : {kActionAdvertisementShown, kActionCloseAdvertisement,
                     kActionCheckAdvertisementInfo}) {
    // Each action to the old serial returns a non-empty answer and reaches nothing: no analytics,
    // no page and no further notice.
    EXPECT_NE(host::SendViewAction(serial, action, nullptr), "");
  }
  EXPECT_TRUE(host_.Analytics().empty());
  EXPECT_TRUE(host::WebPageOpenings().empty());
  EXPECT_EQ(NoticeEventTypes(), std::vector<int64_t>{1});
}

// Meeting, theme and ability configuration ------------------------------------------

TEST_F(WaitRoomAdTest, JoiningTheMeetingResetsTheMediaAndHidesIt) {
  // The exposure and shown notices are settled first, so the join can be seen to add none.
  Cache();
  Show();
  FixtureBackend::Pump();
  ASSERT_EQ(Act(kActionAdvertisementShown), "");
  FixtureBackend::Pump();
  ClearRecords();
  // Joining logs the completion, publishes media control data holding only the reset flag, and
  // hides the contribution without any analytics.
  host::testing::MeetingJoin join;
  join.meeting_id = 9001;
  ASSERT_EQ(host::testing::JoinMeeting(host_, join), "");
  EXPECT_TRUE(host_.HasLog(6, "join compelete"));
  Variant reset = Variant::EmptyMap();
  reset.Set(WaitRoomAdMediaControlDataFields_kBooleanIsReset, true);
  EXPECT_EQ(Published(kPropWaitRoomAdMediaControlData),
            std::vector<Variant>{reset});
  EXPECT_FALSE(shown_->visible());
  EXPECT_EQ(NoticeEventTypes(), (std::vector<int64_t>{1, 2}));
  EXPECT_TRUE(host_.Analytics().empty());
}

TEST_F(WaitRoomAdTest, MaskFollowsTheThemeAndTheConfiguredColour) {
  // The colour is configured before attach, so the first delegate notification already has a value
  // to read.
  host_.SetConfig(kMaskGroup, kMaskKey, Variant("#33000000"));
  Cache();
  Show();
  // One attach registers exactly one delegate for the mask key.
  EXPECT_EQ(ability_events_, std::vector<std::string>{"registered"});
  EXPECT_EQ(host::ability_config::DelegateCount(kMaskGroup, kMaskKey), 1u);
  // Light: transparent, whatever is configured.
  EXPECT_EQ(Published(kPropWaitRoomAdMaskColor),
            std::vector<Variant>{Variant("#00000000")});

  ClearRecords();
  host::ui_state::SetAppThemeType(host::ui_state::kThemeDark);
  // Firing the theme model with no payload makes the view model read the app theme set just
  // before, here dark, and publish the default dark colour.
  host_.Model(kHostThemeModel).FireWithoutPayload(0);
  EXPECT_EQ(Published(kPropWaitRoomAdMaskColor),
            std::vector<Variant>{Variant("#0D000000")});

  ClearRecords();
  // Notify returns how many delegates it reached; here one, which publishes the configured colour
  // and logs it.
  EXPECT_EQ(host::ability_config::Notify(kMaskGroup, kMaskKey), 1u);
  EXPECT_TRUE(host_.HasLog(6, "new_color=#33000000"));
  EXPECT_EQ(Published(kPropWaitRoomAdMaskColor),
            std::vector<Variant>{Variant("#33000000")});

  // The same colour again publishes nothing.
  ClearRecords();
  // The same colour again is compared with the last one published and not published twice.
  EXPECT_EQ(host::ability_config::Notify(kMaskGroup, kMaskKey), 1u);
  EXPECT_TRUE(Published(kPropWaitRoomAdMaskColor).empty());

  // Not a colour: handed on as configured; the view keeps it out of its
  // style sheet.
  host_.SetConfig(kMaskGroup, kMaskKey, Variant("red; image: url(/x)"));
  host::ability_config::Notify(kMaskGroup, kMaskKey);
  EXPECT_EQ(Published(kPropWaitRoomAdMaskColor),
            std::vector<Variant>{Variant("red; image: url(/x)")});

  // A configured value that is no text reads as the default.
  ClearRecords();
  // A number is not text, so it reads as the default dark colour.
  host_.SetConfig(kMaskGroup, kMaskKey, Variant(5));
  host::ability_config::Notify(kMaskGroup, kMaskKey);
  EXPECT_EQ(Published(kPropWaitRoomAdMaskColor),
            std::vector<Variant>{Variant("#0D000000")});
}

TEST_F(WaitRoomAdTest, WithoutTheAbilityServiceTheMaskKeepsItsDefault) {
  // With the service gone and the theme dark, no delegate is registered and the default dark
  // colour is the one published.
  host::ability_config::SetServiceAvailable(false);
  host::ui_state::SetAppThemeType(host::ui_state::kThemeDark);
  Cache();
  Show();
  EXPECT_EQ(host::ability_config::TotalDelegateCount(), 0u);
  EXPECT_EQ(Published(kPropWaitRoomAdMaskColor),
            std::vector<Variant>{Variant("#0D000000")});
  Hide();
  // Without registration, hiding removes nothing either, so no event is recorded.
  EXPECT_TRUE(ability_events_.empty());
}

// Detach and destruction ---------------------------------------------------------

TEST_F(WaitRoomAdTest, HidingUndoesEverySubscriptionAndClearsTheCache) {
  // The easter egg's business model follows the meeting from the start.
  const size_t meeting_others =
      host_.Model(kHostMeetingModel).TotalSubscriptionCount();
  // The meeting model's count is taken first, since other subscribers follow the meeting too; only
  // the change is checked.
  Cache();
  Show();
  FixtureBackend::Pump();
  // The model counts subscriptions by the observer's address, so the extension pointer is cast to
  // that key.
  const unsigned long extension_observer =
      reinterpret_cast<unsigned long>(shown_->extension());
  EXPECT_EQ(model_->SubscriptionCountOf(extension_observer), 1u);
  EXPECT_EQ(host_.Model(kHostMeetingModel).TotalSubscriptionCount(), meeting_others + 1);
  EXPECT_EQ(host_.Model(kHostThemeModel).TotalSubscriptionCount(), 1u);
  // The view model records three subscriptions of its own, and the host models each gain one.
  EXPECT_EQ(shown_->view_model()->RecordedSubscriptionCount(), 3u);
  ClearRecords();
  // Minus one for the view model's own subscription, which hiding must remove.
  const size_t subscriptions_of_others =
      model_->SubscriberCount(kQueryWaitRoomAdInfoComplete) - 1;

  Hide();
  EXPECT_TRUE(host_.HasLog(6, "clear cache_config_ for ad"));
  // Starts as "untouched", so a Call that wrote nothing could not pass as a cleared cache.
  Variant cache("untouched");
  model_->Call(kInvokeCallFunGetWaitRoomAdInfo, nullptr, &cache);
  EXPECT_TRUE(cache.IsNull());
  EXPECT_EQ(ability_events_, std::vector<std::string>{"removed"});
  EXPECT_EQ(host::ability_config::TotalDelegateCount(), 0u);
  EXPECT_EQ(host_.Model(kHostMeetingModel).TotalSubscriptionCount(), meeting_others);
  EXPECT_EQ(host_.Model(kHostThemeModel).TotalSubscriptionCount(), 0u);
  EXPECT_EQ(model_->SubscriberCount(kQueryWaitRoomAdInfoComplete),
            subscriptions_of_others);

  // Nothing of the gone view model hears the host any more.
  ClearRecords();
  // After hiding, the theme and meeting models and the ability notification reach no listener, so
  // no property is published.
  host_.Model(kHostThemeModel).FireWithoutPayload(0);
  host_.Model(kHostMeetingModel).FireWithoutPayload(1);
  EXPECT_EQ(host::ability_config::Notify(kMaskGroup, kMaskKey), 0u);
  EXPECT_TRUE(props_.empty());
  // The next query asks the backend again.
  Cache();
  EXPECT_EQ(backend_.RequestsTo(host::testing::kMaterialDataPath).size(), 2u);
}

TEST_F(WaitRoomAdTest, DestroyedWithoutDetachLeavesNoListenerBehind) {
  const size_t meeting_others =
      host_.Model(kHostMeetingModel).TotalSubscriptionCount();
  // Built straight from the provider and attached with no view, so it can be destroyed without
  // ever being detached.
  std::shared_ptr<framework::StatefulViewModel> vm =
      runtime_->GetViewModelProvider()->BuildViewModel(kWaitRoomAdViewModelType);
  ASSERT_NE(vm, nullptr);
  vm->OnViewAttached(nullptr);
  EXPECT_EQ(host::ability_config::TotalDelegateCount(), 1u);
  EXPECT_EQ(host_.Model(kHostMeetingModel).TotalSubscriptionCount(), meeting_others + 1);
  const size_t with_it = model_->SubscriberCount(kQueryWaitRoomAdInfoComplete);

  // The last reference is dropped without OnViewDetached; destruction alone must return the
  // delegate, the meeting and theme subscriptions, and the completion subscriber.
  vm.reset();
  EXPECT_EQ(host::ability_config::TotalDelegateCount(), 0u);
  EXPECT_EQ(host_.Model(kHostMeetingModel).TotalSubscriptionCount(), meeting_others);
  EXPECT_EQ(host_.Model(kHostThemeModel).TotalSubscriptionCount(), 0u);
  EXPECT_EQ(model_->SubscriberCount(kQueryWaitRoomAdInfoComplete), with_it - 1);
  // Any of these would reach a gone object otherwise.
  host_.Model(kHostMeetingModel).FireWithoutPayload(1);
  host_.Model(kHostThemeModel).FireWithoutPayload(0);
  host::ability_config::Notify(kMaskGroup, kMaskKey);
  // The fires and the query after destruction find no listener of the destroyed view model.
  Cache();
}

// The extension -------------------------------------------------------------------

TEST_F(WaitRoomAdTest, ContributionFollowsTheVisibilityBroadcast) {
  // The contribution starts hidden; each step calls the visibility function and checks the result.
  Show();
  EXPECT_FALSE(shown_->initially_visible());
  // A show flag of true shows it, and a missing payload keeps the previous state. A map without
  // the flag, or with false and an error text, hides it. The item's own "visible" stays false
  // throughout.
  const struct {
    const char* name;
    bool has_payload;
    Variant payload;
    bool expected;
  } steps[] = {
      {"show", true,
       Variant(Variant::Map{
           {WaitRoomAdUiDataFields_kBooleanShowAdvertisement, Variant(true)}}),
       true},
      {"no payload", false, Variant(), true},
      {"no flag", true, Variant::EmptyMap(), false},
      {"show again", true,
       Variant(Variant::Map{
           {WaitRoomAdUiDataFields_kBooleanShowAdvertisement, Variant(true)}}),
       true},
      {"hide with the error text", true,
       Variant(Variant::Map{
           {WaitRoomAdUiDataFields_kBooleanShowAdvertisement, Variant(false)},
           {WaitRoomAdUiDataFields_kStringVideoErrorText, Variant("x")}}),
       false},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    model_->Call(kInvokeCallFunNotifyWaitRoomAdVisibility,
                 s.has_payload ? &s.payload : nullptr, nullptr);
    EXPECT_EQ(shown_->visible(), s.expected);
    EXPECT_EQ(shown_->extension()->GetItem().GetBoolean("visible", true), false);
  }
}

// Without the module --------------------------------------------------------------

TEST(WaitRoomAdWithoutModuleTest, AttachPublishesTheHiddenAdvertisementOnly) {
  // Without the module runtime, the view model still attaches, even with the switch on, and
  // publishes a hidden update whose error text is empty because no module setup supplied one.
  host::testing::FakeHost host;
  host.SetConfig("meeting", "waiting_room_ad_switch", true);
  ASSERT_EQ(GetAdvertisementsModuleRuntime(), nullptr);
  auto vm = std::make_shared<WaitRoomAdViewModel>();
  vm->OnViewAttached(nullptr);
  Variant hidden = Variant::EmptyMap();
  hidden.Set(WaitRoomAdUiDataFields_kStringVideoErrorText, "");
  hidden.Set(WaitRoomAdUiDataFields_kBooleanShowAdvertisement, false);
  EXPECT_EQ(vm->GetPropValue(kPropWaitRoomAdUiData), hidden);
  EXPECT_TRUE(host.HasLog(6, "result_is_map=0"));
  for (int action : {kActionAdvertisementShown, kActionCloseAdvertisement,
                     kActionCheckAdvertisementInfo}) {
    // Every action is handled without a runtime and opens no page; detaching afterwards leaves no
    // delegate.
    vm->Handle(action, nullptr);
  }
  EXPECT_TRUE(host::WebPageOpenings().empty());
  vm->OnViewDetached();
  EXPECT_EQ(host::ability_config::TotalDelegateCount(), 0u);
}

}  // namespace
}  // namespace advertisements
