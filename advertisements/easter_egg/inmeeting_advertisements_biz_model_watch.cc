// The business model's watch on meeting activity that matters more than the
// egg: each host event becomes a conflict verdict (hide or hold the egg back,
// or let it try again), a flag the next show attempt reads, or the report of
// a long stay in the background.
//
// This file is part of the business model's source unit, whose log lines name
// the unit; set before any include, since the log header reads it.
#define ADV_LOG_SOURCE_FILE "inmeeting_advertisements_biz_model.cc"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "advertisements/easter_egg/inmeeting_advertisements_biz_model.h"
#include "advertisements/easter_egg/inmeeting_advertisements_biz_model_internal.h"
#include "advertisements/inmeeting_model/log_json_text.h"
#include "advertisements/module/host_helpers.h"
#include "advertisements/module/log_writer.h"
#include "framework/model/model_impl.h"
#include "framework/module/module_service.h"
#include "util/time.h"
#include "zorvan_common/utils/analytics.h"
#include "zorvan_common/utils/inmeeting_utils.h"
#include "zorvan_common/utils/member_utils.h"

namespace advertisements {

namespace {

using base::variant::Variant;

// Host model ids subscribed for conflicts. The member and meeting models are also called directly
// when a background stay is reported.
constexpr int kHostCloudRecordModelId = 1000018;
constexpr int kHostScreenShareModelId = 1000021;
constexpr int kHostWebAppLauncherModelId = 616;
constexpr int kHostTranscriptionModelId = 1000011;
constexpr int kHostDriveModeModelId = 691;
constexpr int kHostTogetherModeModelId = 557;
constexpr int kHostSolicitudeTipsModelId = 502;
constexpr int kHostLiveStreamModelId = 1000007;
constexpr int kHostBreakoutRoomModelId = 1000005;
constexpr int kHostMemberModelId = 508;
constexpr int kHostWebAppContainerModelId = 583;
constexpr int kHostSidebarModelId = 641;
constexpr int kHostVmsLifecycleModelId = 716;
constexpr int kHostMeetingModelId = 514;

// Call ids used by ReportMeetingBackgroundKeep: one fetches a member by index, the other fetches
// the meeting item.
constexpr int kMemberCallUserByIndex = 4;
constexpr int kMeetingCallItem = 3;

// open_app_id that marks the web app market in the launcher's open events and the container's
// close events.
constexpr char kWebAppMarketOpenId[] = "native-10000";
// A sidebar extension whose opening is never treated as a conflict.
constexpr char kRestContentExtensionId[] = "extension:appbox.rest_content";
// Only its part before the first "@" is the extension id that never
// conflicts.
constexpr char kSidebarTabCompositeId[] =
    "extension:web_app.sidebar_tab_in_meetinga9854e3e2e37433cbdfcc7722d8ccc1b"
    "@extension:tool_box_app.web_app_icon";

// Any other live state counts as on, including a missing state, which reads as 0.
constexpr int32_t kLiveStateOff = 1;
// Background stays of this many server-clock units or fewer go unreported.
constexpr uint64_t kBackgroundKeepThreshold = 15;
// Analytics event for a background stay longer than kBackgroundKeepThreshold.
constexpr char kBackgroundKeepEvent[] = "e#meeting_background_keep";

// Built when the library is loaded and destroyed at exit; nothing reads it.
[[maybe_unused]] const std::vector<std::string> kMemberAttributeNames = {
    "self",  "host",  "co_host", "is_raise_hand",       "screen",
    "record", "audio", "video",  "has_audio_in_device", "has_video_in_device"};

// Text before the first '@'. Without an '@', find returns npos and substr keeps the whole string.
std::string AllowedSidebarTabExtensionId() {
  const std::string composite = kSidebarTabCompositeId;
  return composite.substr(0, composite.find('@'));
}

uint64_t ServerSeconds() {
  return util::time::GetServerTimestamp(util::time::ClockType::kServerSeconds);
}

}  // namespace

// Subscription ----------------------------------------------------------------

void InmeetingAdvertisementsBizModel::SubscribeWillConflictBiz() {
  ADV_LOG(6) << "start SubscribeWillConflictBiz";
  using Self = InmeetingAdvertisementsBizModel;
  // Each row ties a host model and event id to the handler it dispatches to. The screen-share,
  // member and sidebar models each carry two events.
  const EventRow rows[] = {
      {kHostCloudRecordModelId, false, 23, &Self::OnEventRecordStateChanged},
      {kHostScreenShareModelId, false, 1, &Self::OnEventScreenShareComplete},
      {kHostScreenShareModelId, false, 96,
       &Self::OnEventCooperationStatusChanged},
      {kHostWebAppLauncherModelId, false, 22, &Self::OnEventOpenWebAppMarket},
      {kHostTranscriptionModelId, false, 6,
       &Self::OnEventTranscriptionOpenStateUpdate},
      {kHostDriveModeModelId, false, 0, &Self::OnEventInDriveModeChanged},
      {kHostTogetherModeModelId, false, 3,
       &Self::OnEventTogetherModeInfoChange},
      {kHostSolicitudeTipsModelId, false, 121,
       &Self::OnEventSolicitudeTipsVisibleChanged},
      {kHostLiveStreamModelId, false, 9, &Self::OnEventLiveInfoChanged},
      {kHostBreakoutRoomModelId, false, 2,
       &Self::OnEventBreakoutRoomStateUpdate},
      {kHostMemberModelId, false, 2, &Self::OnEventUserUpdate},
      {kHostMemberModelId, false, 68, &Self::OnEventScreenShareStateChange},
      {kHostWebAppContainerModelId, false, 6, &Self::OnEventWebAppClosed},
      {kHostSidebarModelId, false, 7, &Self::OnEventSidebarAppOpened},
      {kHostSidebarModelId, false, 9, &Self::OnEventSidebarAppClosed},
      {kHostVmsLifecycleModelId, false, 0,
       &Self::OnEventSetVmsLifecycleState},
  };
  SubscribeEventRows(rows, std::size(rows));
}

void InmeetingAdvertisementsBizModel::UnsubscribeWillConflictBiz() {
  ADV_LOG(6) << "start UnsubscribeWillConflictBiz";
  // Every model subscribed above appears here once, whatever its number of events.
  for (int model_id :
       {kHostCloudRecordModelId, kHostScreenShareModelId,
        kHostTranscriptionModelId, kHostDriveModeModelId,
        kHostTogetherModeModelId, kHostSolicitudeTipsModelId,
        kHostLiveStreamModelId, kHostBreakoutRoomModelId, kHostMemberModelId,
        kHostWebAppContainerModelId, kHostWebAppLauncherModelId,
        kHostSidebarModelId, kHostVmsLifecycleModelId}) {
    UnsubscribeModelEvents(model_id, observer());
  }
}

// Conflict verdicts -------------------------------------------------------------

// Acts only on a change of the combined recording state.
void InmeetingAdvertisementsBizModel::OnEventRecordStateChanged(const Variant*) {
  const bool recording = IsRecordRunning();
  // An event that leaves the combined state as it was produces no verdict.
  if (recording == is_recording_) return;
  is_recording_ = recording;
  ADV_LOG(6) << "handle record state changed";
  CommonHandleEggHitConflictScenarios(is_recording_);
}

void InmeetingAdvertisementsBizModel::OnEventScreenShareComplete(
    const Variant* payload) {
  if (!payload || !payload->IsMap()) {
    ADV_LOG(1);
    return;
  }
  // A failed share (result not 0) is ignored. enabled is only logged.
  if (payload->GetInt32("result", 0) != 0) return;
  const bool status = payload->GetBoolean("current_share_status", false);
  const bool enabled = payload->GetBoolean("enabled", false);
  ADV_LOG(6) << "share status: " << status << ", enable: " << enabled;
  CommonHandleEggHitConflictScenarios(status);
}

void InmeetingAdvertisementsBizModel::OnEventCooperationStatusChanged(
    const Variant* payload) {
  if (!payload || !payload->IsBoolean()) {
    ADV_LOG(1);
    return;
  }
  const bool enabled = payload->AsBoolean();
  ADV_LOG(6) << "cooperation_enable: " << enabled;
  CommonHandleEggHitConflictScenarios(enabled);
}

void InmeetingAdvertisementsBizModel::OnEventTranscriptionOpenStateUpdate(
    const Variant* payload) {
  if (!payload) return;
  const bool open = payload->GetBoolean("is_transcription_open", false);
  ADV_LOG(6) << "is_transcription_open: " << open;
  CommonHandleEggHitConflictScenarios(open);
}

void InmeetingAdvertisementsBizModel::OnEventInDriveModeChanged(
    const Variant* payload) {
  if (!payload || !payload->IsBoolean()) return;
  const bool in_drive_mode = payload->AsBoolean();
  ADV_LOG(6) << "in_drive_model: " << in_drive_mode;
  CommonHandleEggHitConflictScenarios(in_drive_mode);
}

void InmeetingAdvertisementsBizModel::OnEventTogetherModeInfoChange(
    const Variant* payload) {
  if (!payload || !payload->IsBoolean()) return;
  const bool together = payload->AsBoolean();
  ADV_LOG(6) << "enter together mode: " << together;
  CommonHandleEggHitConflictScenarios(together);
}

void InmeetingAdvertisementsBizModel::OnEventLiveInfoChanged(
    const Variant* payload) {
  if (!payload || !payload->IsMap()) {
    ADV_LOG(1);
    return;
  }
  // The stored flag and the verdict both come from the state value, compared against
  // kLiveStateOff.
  is_live_stream_on_ = payload->GetInt32("state", 0) != kLiveStateOff;
  ADV_LOG(6) << "live_steam_on: " << is_live_stream_on_;
  CommonHandleEggHitConflictScenarios(is_live_stream_on_);
}

void InmeetingAdvertisementsBizModel::OnEventBreakoutRoomStateUpdate(
    const Variant*) {
  // The payload is ignored, and the breakout state is queried instead.
  const bool started = zorvan_common::utils::breakoutroom::IsBreakoutRoomStarted();
  ADV_LOG(6) << "break room is started: " << started;
  CommonHandleEggHitConflictScenarios(started);
}

void InmeetingAdvertisementsBizModel::OnEventUserUpdate(const Variant*) {
  // Only a local recording state that differs from the stored one re-checks the combined state.
  // That check can still find nothing changed and stop there.
  if (IsLocalRecordRunning() == is_recording_) return;
  ADV_LOG(6) << "local recording changed";
  OnEventRecordStateChanged(nullptr);
}

void InmeetingAdvertisementsBizModel::OnEventScreenShareStateChange(
    const Variant* payload) {
  // Only a map is written out: anything else reads as no payload.
  const bool is_map = payload && payload->IsMap();
  ADV_LOG(6) << "[adv] screen share state changed: "
             << (is_map ? VariantLogText(payload) : std::string());
  if (!is_map) {
    ADV_LOG(1) << "invalid params!";
    return;
  }
  // Sharing conflicts only when it is on and the sharer is this user.
  is_self_screen_sharing_ = payload->GetBoolean("screen_share_on", false) &&
                            payload->GetBoolean("is_self", false);
  ADV_LOG(6) << "[adv] screen share on: " << is_self_screen_sharing_;
  CommonHandleEggHitConflictScenarios(is_self_screen_sharing_);
}

void InmeetingAdvertisementsBizModel::OnEventSidebarAppOpened(
    const Variant* payload) {
  ADV_LOG(6) << "SidebarAppOpened";
  if (!payload) return;
  // A non-map payload yields an empty id. That matches neither allowed extension, so it counts as
  // a conflict.
  const std::string extension_id =
      payload->IsMap() ? payload->GetString("extension_id", "") : std::string();
  if (extension_id == kRestContentExtensionId) return;
  if (extension_id == AllowedSidebarTabExtensionId()) return;
  CommonHandleEggHitConflictScenarios(true);
}

void InmeetingAdvertisementsBizModel::OnEventSidebarAppClosed(const Variant*) {
  ADV_LOG(6) << "OnEventSidebarAppClosed";
  // Closing any sidebar app, including an allowed one, lifts the conflict.
  CommonHandleEggHitConflictScenarios(false);
}

// Flags the next show attempt reads --------------------------------------------

void InmeetingAdvertisementsBizModel::OnEventOpenWebAppMarket(
    const Variant* payload) {
  if (!payload || !payload->IsMap()) return;
  if (payload->GetString("open_app_id", "") != kWebAppMarketOpenId) return;
  // Only this flag changes; no verdict is sent. Events for other apps leave the flag as it was.
  is_web_app_market_open_ = true;
  ADV_LOG(6) << "[adv] is web app market open: " << is_web_app_market_open_;
}

void InmeetingAdvertisementsBizModel::OnEventWebAppClosed(const Variant* payload) {
  if (!payload || !payload->IsMap()) return;
  if (payload->GetString("open_app_id", "") != kWebAppMarketOpenId) return;
  is_web_app_market_open_ = false;
  ADV_LOG(6) << "[adv] is web app market open: " << is_web_app_market_open_;
}

// Tips that appear leave a showing egg alone; tips that go let a held-back
// egg try again.
void InmeetingAdvertisementsBizModel::OnEventSolicitudeTipsVisibleChanged(
    const Variant* payload) {
  if (!payload || !payload->IsMap()) return;
  const bool visible = payload->GetBoolean("visible", false);
  ADV_LOG(6) << "solicitude tips visible: " << visible;
  is_solicitude_tips_visible_ = visible;
  // Only the disappearance of the tips triggers a new show attempt.
  if (!visible) TryShowEasterEggAgain();
}

// The background stay -------------------------------------------------------------

// A server clock that stepped back since the background began measures no
// stay: the unsigned difference would report an endless one.
void InmeetingAdvertisementsBizModel::OnEventSetVmsLifecycleState(
    const Variant* payload) {
  if (!payload) return;
  if (!payload->IsBoolean()) {
    ADV_LOG(1);
    return;
  }
  if (payload->AsBoolean()) {
    // A later "background" event before the return overwrites the start time.
    background_enter_time_ = ServerSeconds();
    return;
  }
  // 0 means no start was recorded, so a return without a prior background is ignored.
  if (background_enter_time_ == 0) return;
  const uint64_t now = ServerSeconds();
  if (now < background_enter_time_) {
    ADV_LOG(3) << "[adv] server time went back, background stay not measured";
    background_enter_time_ = 0;
    return;
  }
  const uint64_t duration = now - background_enter_time_;
  ADV_LOG(6) << "[adv] in background duration: " << duration;
  // For example, entering at 1000 and returning at 1016 gives 16, which is reported. Returning at
  // 1015 gives 15, which is not.
  if (duration > kBackgroundKeepThreshold) ReportMeetingBackgroundKeep(duration);
  // Reset after every completed stay, so the next return needs a new start.
  background_enter_time_ = 0;
}

void InmeetingAdvertisementsBizModel::ReportMeetingBackgroundKeep(
    uint64_t duration) {
  std::map<std::string, std::string> properties;
  properties["meeting_duration_time"] = std::to_string(meeting_duration_time_);
  properties["duration_time"] = std::to_string(duration);
  // Only cloud recording is reported here, not local recording.
  properties["is_recording"] = IsCloudRecordRunning() ? "1" : "0";
  properties["number_of_participants"] =
      std::to_string(zorvan_common::utils::member::GetUserCount());
  properties["meeting_id"] = std::to_string(GetCurrentMeetingId());
  properties["meeting_type"] = GetCurrentMeetingType();

  // Hosts and co-hosts are counted together. A user whose lookup fails is skipped, and without the
  // member model the count stays 0.
  int host_count = 0;
  if (framework::ModelImpl* members =
          framework::module::GetAppModuleModel(kHostMemberModelId)) {
    const Variant indexes = zorvan_common::utils::member::GetUserIndexList();
    // If the index list is not an array, the loop does not run.
    for (size_t i = 0; indexes.IsArray() && i < indexes.Size(); ++i) {
      Variant user;
      if (!members->Call(kMemberCallUserByIndex, indexes.At(i), &user)) continue;
      if (user.GetBoolean("host", false) || user.GetBoolean("co_host", false)) {
        ++host_count;
      }
    }
  }
  properties["host_num"] = std::to_string(host_count);

  if (framework::ModelImpl* meeting =
          framework::module::GetAppModuleModel(kHostMeetingModelId)) {
    Variant result = Variant::EmptyMap();
    meeting->Call(kMeetingCallItem, nullptr, &result);
    // The properties are filled only when the result is a map that holds meeting_item.
    if (const Variant* item = result.IsMap() ? result.Get("meeting_item") : nullptr) {
      properties["meeting_corp_sdk_id"] = item->GetString("creator_appid", "");
      const uint64_t now = ServerSeconds();
      // Gap in server seconds from the meeting's begin_time to now. A missing begin_time reads as
      // 0, which makes the gap the current timestamp itself.
      properties["meeting_start_time_gap"] = std::to_string(
          static_cast<int64_t>(now - item->GetUint64("begin_time", 0)));
    }
  }
  // The properties are moved into the call, so the map is empty afterwards.
  zorvan_common::utils::analytics::LogEventWithProperties(kBackgroundKeepEvent,
                                                          std::move(properties));
}

}  // namespace advertisements
