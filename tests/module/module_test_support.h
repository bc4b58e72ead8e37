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
#include "base/json/json_value.h"
#include "base/variant/variant.h"
#include "framework/module/module_runtime.h"
#include "host/common/clock.h"
#include "host/common/common_utils_control.h"
#include "host/common/download_control.h"
#include "host/common/meeting_state_control.h"
#include "host/common/push_control.h"
#include "host/framework/module_service_control.h"
#include "host/testing/fake_host.h"
#include "host/testing/fixture_backend.h"
#include "host/testing/material_fixture.h"
#include "host/testing/scoped_application.h"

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

inline constexpr char kNoShowEventName[] = "e#meeting_easteregg_ad_noshow";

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

  void TearDown() override {
    if (started_) Stop();
    host::clock::SetTimerObserver(nullptr);
    host::download::Reset();
    host::meeting_state::Reset();
    host::common_utils::Reset();
    host::SetHostModelProviderPresent(true);
  }

  // Activates the module and its runtime, which creates the business model.
  void Start() {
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
  }

  void Stop() {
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

  // The advertisement model's road: a type-21 push and its material answer.
  void Push(const host::testing::MaterialFixture& fixture) {
    base::json::JsonValue payload = base::json::JsonValue::Object();
    payload.Set("task_id", fixture.task_id);
    payload.Set("material_id", fixture.material_id);
    payload.Set("tc_type", fixture.tc_type);
    backend_.QueueReply(host::testing::kMaterialDataPath,
                        host::testing::MaterialReply(fixture));
    host::push::DeliverPush(21, payload.ToString());
    host::testing::FixtureBackend::Pump();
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
    armed_.clear();
    fired_ = 0;
    stopped_ = 0;
    host_.ClearLogs();
    base::analytics::ClearRecordedEvents();
  }

  host::testing::ScopedApplication app_;
  host::testing::FakeHost host_;
  host::testing::FixtureBackend backend_;
  framework::module::IModuleRuntime* runtime_ = nullptr;
  framework::ModelImpl* biz_ = nullptr;
  framework::ModelImpl* advertisement_model_ = nullptr;
  bool started_ = false;
  // Milliseconds of every timer armed, and counts of firings and stops.
  std::vector<uint64_t> armed_;
  int fired_ = 0;
  int stopped_ = 0;
};

}  // namespace testing
}  // namespace advertisements

#endif  // TESTS_MODULE_MODULE_TEST_SUPPORT_H_
