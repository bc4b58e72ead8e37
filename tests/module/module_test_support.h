// Shared support of the module tests: the module activated on the stand-in
// host with every host model the easter egg's business model listens to,
// the advertisement model's road from a push to a record, and readers of
// what the business model did to the host (timers, calls, no-show reports).
#ifndef TESTS_MODULE_MODULE_TEST_SUPPORT_H_
#define TESTS_MODULE_MODULE_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "advertisements/easter_egg/inmeeting_advertisements_biz_model.h"
#include "advertisements/inmeeting_model/inmeeting_advertisements_model.h"
#include "advertisements/module/advertisements_module.h"
#include "advertisements/module/kl_advertisements_kl_module_runtime.h"
#include "base/json/json_value.h"
#include "base/variant/variant.h"
#include "framework/module/module_runtime.h"
#include "host/base/scope_control.h"
#include "host/common/clock.h"
#include "host/common/common_utils_control.h"
#include "host/common/download_control.h"
#include "host/common/meeting_state_control.h"
#include "host/common/push_control.h"
#include "host/framework/module_service_control.h"
#include "host/testing/fake_host.h"
#include "host/testing/fake_meeting.h"
#include "host/testing/fixture_backend.h"
#include "host/testing/material_fixture.h"
#include "host/testing/scoped_application.h"
#include "util/crypto.h"

namespace advertisements {
namespace testing {

using base::variant::Variant;
using host::testing::FakeModel;

// Host models by id.
inline constexpr int kMeetingModel = 514;
inline constexpr int kDurationModel = 516;
inline constexpr int kConfigModel = 539;
inline constexpr int kWebAppLauncherModel = 616;
inline constexpr int kDriveModeModel = 691;
inline constexpr int kMsgChannelModel = 10039;
inline constexpr int kCommonSettingModel = 10041;
inline constexpr int kAppboxModel = 10044;
inline constexpr int kTranscriptionModel = 1000011;
inline constexpr int kCloudRecordModel = 1000018;
inline constexpr int kScreenShareModel = 1000021;
inline constexpr int kAdShowingStateModel = 1000037;
inline constexpr int kOperatingContentModel = 10053;

inline constexpr char kNoShowEventName[] = "e#meeting_easteregg_ad_noshow";

// The home banner's widget as the library registered it while it loaded,
// before any test could end the singleton scope: module_test_environment.cc
// reads it before the first test.
inline const klui::WidgetItem& LoadTimeBannerWidget() {
  static const klui::WidgetItem widget = [] {
    const klui::WidgetItem* found = GetKLModuleRuntime()->FindWidget(kHomeBannerExtensionId);
    return found ? *found : klui::WidgetItem{};
  }();
  return widget;
}

// Ends the host's singleton scope as the module's unload does, then
// registers again what the library's load registered. A library linked into
// the test process never loads again: without this, every later test would
// find the declarative runtime without the banner.
inline void EndSingletonScopeAndReload() {
  const klui::WidgetItem& banner = LoadTimeBannerWidget();
  base::EndSingletonScope();
  if (banner.builder) RegisterKLWidget(banner);
}

// The three switches of the business model and the four of the
// advertisement model, all allowing the egg.
inline void AllowEverySwitch(host::testing::FakeHost& host) {
  host.SetConfig("adv_ability", "adv_easter_egg_main_switch", true);
  host.SetConfig("adv_ability", "adv_easter_egg_review_switch", true);
  host.SetConfig("adv_ability", "advertisements_easter_egg_setting_switch",
                 false);
  host.SetConfig("adv_ability", "meeting_easteregg_ad_toast_exposure", true);
}

// The host as a meeting client has it: every model the business model
// subscribes to or asks exists before the module runs, the switches allow
// the egg, and timers run on the manual clock.
class EasterEggTest : public ::testing::Test {
 public:
  void SetUp() override {
    host::download::SetManualMode(true);
    host::clock::SetTimerObserver(
        [this](uint64_t, host::clock::TimerEvent event, uint64_t ms) {
          switch (event) {
            case host::clock::TimerEvent::kArmed:
              armed_.push_back(ms);
              break;
            case host::clock::TimerEvent::kFired:
              ++fired_;
              break;
            case host::clock::TimerEvent::kStopped:
              ++stopped_;
              break;
          }
        });
    for (int id : {kMeetingModel, kDurationModel, kWebAppLauncherModel,
                   kDriveModeModel, kMsgChannelModel, kCommonSettingModel,
                   kAppboxModel, kTranscriptionModel, kCloudRecordModel,
                   kScreenShareModel, kAdShowingStateModel}) {
      host_.Model(id);
    }
    AllowEverySwitch(host_);
  }

  // What the test set in the host goes with host_.
  void TearDown() override {
    if (started_) Stop();
  }

  // Activates the module and its runtime, which creates the business model;
  // what was recorded before is dropped.
  void Start() {
    ClearRecords();
    Activate();
    started_ = true;
    runtime_ = host::CreateAndActivateRuntime(kModuleName);
    ASSERT_NE(runtime_, nullptr);
    biz_ = runtime_->GetModelProvider()->ModelOf(
        kInmeetingAdvertisementsBizModelId);
    advertisement_model_ = runtime_->GetModelProvider()->ModelOf(
        kInmeetingAdvertisementsModelId);
    ASSERT_NE(biz_, nullptr);
    ASSERT_NE(advertisement_model_, nullptr);
    namespace typed = TypedBizModel::InmeetingAdvertisements;
    for (unsigned event :
         {typed::kNotifyShowEasterEggToast, typed::kNotifyShowPendant,
          typed::kNotifyHideEasterEgg, typed::kNotifyOpenMiniProgram,
          typed::kNotifyOpenWebPage, typed::kNotifyShowOpenThirdAppAlert}) {
      biz_->Subscribe(event, kEggEventObserver,
                      [this, event](const Variant* payload) {
                        egg_events_.push_back(
                            {event, payload != nullptr,
                             payload ? *payload : Variant()});
                      });
    }
  }

  void Stop() {
    egg_events_.clear();
    Deactivate();
    started_ = false;
    biz_ = nullptr;
    advertisement_model_ = nullptr;
  }

  FakeModel& Model(int id) { return host_.Model(id); }

  void Join(uint64_t meeting_id = 9001) {
    host::common_utils::SetMeetingId(meeting_id);
    Model(kMeetingModel).FireWithoutPayload(1);
  }

  void Leave() {
    Model(kMeetingModel).FireWithoutPayload(2);
    host::common_utils::ClearMeetingId();
  }

  // The whole meeting as the host has it (its id and item answered by every
  // path), joined and left; see host/testing/fake_meeting.h.
  void JoinMeeting(uint64_t meeting_id = 9001) {
    host::testing::MeetingJoin join;
    join.meeting_id = meeting_id;
    ASSERT_EQ(host::testing::JoinMeeting(host_, join), "");
  }
  void LeaveMeeting() { ASSERT_EQ(host::testing::LeaveMeeting(host_), ""); }

  // Ends one case of a table: the module goes, and the meeting, if any.
  void Finish() {
    Stop();
    host::testing::LeaveMeeting(host_);
  }

  // The advertisement model's road: a type-21 push and its material answer.
  void Push(const host::testing::MaterialFixture& fixture) {
    PushAnswerPending(fixture);
    host::testing::FixtureBackend::Pump();
  }
  // The push alone: its answer waits for the backend's next pump.
  void PushAnswerPending(const host::testing::MaterialFixture& fixture) {
    base::json::JsonValue payload = base::json::JsonValue::Object();
    payload.Set("task_id", fixture.task_id);
    payload.Set("material_id", fixture.material_id);
    payload.Set("tc_type", fixture.tc_type);
    backend_.QueueReply(host::testing::kMaterialDataPath,
                        host::testing::MaterialReply(fixture));
    host::push::DeliverPush(21, payload.ToString());
  }

  // A push whose material answer carries `data` as it is.
  void PushData(const base::json::JsonValue& data) {
    base::json::JsonValue payload = base::json::JsonValue::Object();
    payload.Set("task_id", data["task_id"].AsString());
    payload.Set("material_id", data["material_id"].AsString());
    payload.Set("tc_type", data["tc_type"].AsInteger());
    backend_.QueueReply(host::testing::kMaterialDataPath,
                        host::testing::BackendReply::Success(data));
    host::push::DeliverPush(21, payload.ToString());
    host::testing::FixtureBackend::Pump();
  }

  // Every picture download the pushes started, completed as they come.
  static void CompleteDownloads(int32_t code = host::download::kDownloadOk) {
    while (host::download::CompleteAll(code) > 0) {
      host::testing::FixtureBackend::Pump();
    }
  }

  // The advertisement model's events as it fires them, with any payload,
  // for records the backend road cannot make.
  void Announce(const Variant& record) {
    advertisement_model_->FireEvent(kOnReceiveAdvertisementInfo, &record);
  }
  void Withdraw(const Variant& ids) {
    advertisement_model_->FireEvent(kDeleteAdvertisementInfo, &ids);
  }

  // The members of a record that the business model reads before the toast,
  // as the default material fixture gives them; a null value drops a key.
  static Variant Record(std::vector<std::pair<std::string, Variant>> changes =
                            {}) {
    Variant out = Variant::EmptyMap();
    out.Set("task_id", "t1");
    out.Set("material_id", "m1");
    out.Set("ad_type", "1");
    out.Set("tc_type", int64_t{2});
    out.Set("redirect_type", "1");
    out.Set("delay_time", int64_t{3});
    out.Set("open_app_id", "app42");
    out.Set("open_app_url", "https://apps.zorvan.test/42");
    for (auto& [key, value] : changes) {
      if (value.IsNull()) {
        out.Remove(key);
      } else {
        out.Set(key, std::move(value));
      }
    }
    return out;
  }

  static Variant Ids(const std::string& task_id, const std::string& material_id) {
    Variant ids = Variant::EmptyMap();
    ids.Set("task_id", task_id);
    ids.Set("material_id", material_id);
    return ids;
  }

  // One of the business model's typed calls, as its view model makes it.
  bool CallBiz(int id, const Variant* params) {
    Variant result;
    return biz_->Call(id, params, &result);
  }
  bool SetAlertShowing(bool showing) {
    const Variant params(showing);
    return CallBiz(TypedBizModel::InmeetingAdvertisements::kInvokeAlertViewDidShow,
                   &params);
  }

  // The view's report that a face's show animation ended (1 toast, 2 pendant).
  bool AnimationEnd(uint32_t ui_type) {
    TypedBizModel::InmeetingAdvertisements::AdvertisementsUITypeParams params;
    params.SetType(ui_type);
    return CallBiz(
        TypedBizModel::InmeetingAdvertisements::kInvokeEasterEggAnimationDidEnd,
        &params);
  }

  // Ids of the business model's events, in order.
  std::vector<unsigned> EggEventIds() const {
    std::vector<unsigned> out;
    for (const auto& event : egg_events_) out.push_back(event.id);
    return out;
  }
  size_t EggEventCount(unsigned id) const {
    size_t n = 0;
    for (const auto& event : egg_events_) n += event.id == id ? 1 : 0;
    return n;
  }

  // What the host's showing-state model was told, in order.
  std::vector<bool> ShowingStates() {
    std::vector<bool> out;
    for (const auto& call : Model(kAdShowingStateModel).CallsOf(0)) {
      out.push_back(call.in && call.in->AsBoolean());
    }
    return out;
  }

  // The decoded content of every client event notice that reached the
  // backend, with its notice type; `styled` says whether the text was
  // indented over several lines.
  struct Notice {
    std::string notice_type;
    base::json::JsonValue content;
    bool styled = false;
  };
  std::vector<Notice> Notices() const {
    std::vector<Notice> out;
    const auto requests =
        backend_.RequestsTo(host::testing::kClientEventNoticePath);
    for (size_t i = notices_cleared_; i < requests.size(); ++i) {
      const host::testing::ServerRequest& request = requests[i];
      Notice notice;
      notice.notice_type = request.Param("notice_type");
      const std::string content = request.Param("content");
      notice.content = host::testing::DecodeBase64Json(content);
      const std::string text = util::crypto::Decode64(content);
      notice.styled = text.find('\n') != std::string::npos;
      out.push_back(std::move(notice));
    }
    return out;
  }

  size_t AnalyticsCount(const std::string& name) const {
    return host_.AnalyticsNamed(name).size();
  }

  // (task id, reason) of every no-show report, in order.
  std::vector<std::pair<std::string, std::string>> NoShows() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& event : host_.AnalyticsNamed(kNoShowEventName)) {
      out.emplace_back(event.properties.at("task_id"),
                       event.properties.at("no_easteregg_show_reason"));
    }
    return out;
  }

  // Lines written by the business model's own source unit.
  size_t BizLogCount(const std::string& text_part) const {
    size_t n = 0;
    for (const auto& record : host_.Logs()) {
      if (record.file == "inmeeting_advertisements_biz_model.cc" &&
          record.text.find(text_part) != std::string::npos) {
        ++n;
      }
    }
    return n;
  }

  void ClearRecords() {
    egg_events_.clear();
    notices_cleared_ =
        backend_.RequestsTo(host::testing::kClientEventNoticePath).size();
    if (host_.HasModel(kAdShowingStateModel)) {
      Model(kAdShowingStateModel).ClearCalls();
    }
    armed_.clear();
    fired_ = 0;
    stopped_ = 0;
    host_.ClearLogs();
    base::analytics::ClearRecordedEvents();
  }

  // The module started, a meeting joined and a pushed, downloaded
  // advertisement brought on screen up to `face`: announced (its entry
  // animation running), a toast, or its pendant.
  enum class EggFace { kEntering, kToast, kPendant };
  void BringEggUp(EggFace face, const host::testing::MaterialFixture& fixture =
                                    host::testing::MaterialFixture()) {
    Start();
    AnnounceEgg(fixture);
    if (HasFatalFailure()) return;
    // The "shown" notice's answer, so that the next notice may go.
    host::testing::FixtureBackend::Pump();
    EndEggAnimationsUpTo(face, fixture);
  }

  // In a meeting joined now, a pushed, downloaded advertisement announced
  // after its delay.
  void AnnounceEgg(const host::testing::MaterialFixture& fixture) {
    namespace typed = TypedBizModel::InmeetingAdvertisements;
    JoinMeeting();
    Push(fixture);
    CompleteDownloads();
    host::clock::Advance(static_cast<uint64_t>(fixture.delay_time) * 1000);
    ASSERT_EQ(EggEventCount(typed::kNotifyShowEasterEggToast), 1u);
  }

  // The announced egg taken on to `face` by the ends of its animations, the
  // pendant after the toast's time.
  void EndEggAnimationsUpTo(EggFace face,
                            const host::testing::MaterialFixture& fixture) {
    namespace typed = TypedBizModel::InmeetingAdvertisements;
    if (face == EggFace::kEntering) return;
    ASSERT_TRUE(AnimationEnd(1));
    if (face == EggFace::kToast) return;
    host::clock::Advance(static_cast<uint64_t>(fixture.easter_egg_show_time) *
                         1000);
    ASSERT_EQ(EggEventCount(typed::kNotifyShowPendant), 1u);
    ASSERT_TRUE(AnimationEnd(2));
  }

  host::testing::ScopedApplication app_;
  host::testing::FakeHost host_;
  host::testing::FixtureBackend backend_;
  framework::module::IModuleRuntime* runtime_ = nullptr;
  framework::ModelImpl* biz_ = nullptr;
  framework::ModelImpl* advertisement_model_ = nullptr;
  bool started_ = false;
  struct EggEvent {
    unsigned id = 0;
    bool has_payload = false;
    Variant payload;
  };
  static constexpr unsigned long kEggEventObserver = 0xe99;
  std::vector<EggEvent> egg_events_;
  size_t notices_cleared_ = 0;
  // Milliseconds of every timer armed, and counts of firings and stops.
  std::vector<uint64_t> armed_;
  int fired_ = 0;
  int stopped_ = 0;
};

}  // namespace testing
}  // namespace advertisements

#endif  // TESTS_MODULE_MODULE_TEST_SUPPORT_H_
