/*
 * Decides whether and when one in-meeting easter-egg advertisement is shown, and reports why a
 * held one was not. Init subscribes member handlers to host and module model events through a
 * table of rows. Those handlers keep the switch, permission and conflict flags current. A received
 * advertisement is stored in advertisement_info_ and passed to PrepareToShowEasterEgg, which
 * either looks up app-box app info first or goes straight to ActivateShowEasterEgg. That method
 * arms easter_egg_timer_, whose expiry calls ShowEasterEggToast. Every handler reads and writes
 * the same record, flags and timer; join clears the record, and leave reports an unshown egg and
 * resets the per-meeting flags.
 */
#include "advertisements/easter_egg/inmeeting_advertisements_biz_model.h"

#include <cstddef>
#include <iterator>
#include <utility>

#include "advertisements/easter_egg/inmeeting_advertisements_biz_model_internal.h"
#include "advertisements/inmeeting_model/inmeeting_advertisements_model.h"
#include "advertisements/inmeeting_model/log_json_text.h"
#include "advertisements/inmeeting_model/no_easter_egg_show_reason.h"
#include "advertisements/module/advertisements_module.h"
#include "advertisements/module/host_helpers.h"
#include "advertisements/module/log_writer.h"
#include "base/location.h"
#include "base/strings/number_text.h"
#include "framework/model/model_impl.h"
#include "framework/module/module_runtime.h"
#include "framework/module/module_service.h"
#include "util/convert.h"
#include "zorvan_common/utils/ability_switch.h"
#include "zorvan_common/utils/inmeeting_utils.h"

#ifndef ADV_SIGN_IN_APP_OPEN_ID
#error "ADV_SIGN_IN_APP_OPEN_ID must be set by the build"
#endif

namespace advertisements {

// The build supplies the value. The size check counts the literal's terminating null, so 12 means
// exactly 11 characters.
const char kSignInAppOpenId[] = ADV_SIGN_IN_APP_OPEN_ID;
static_assert(sizeof(ADV_SIGN_IN_APP_OPEN_ID) == 12,
              "the sign-in app's open id has 11 digits");

namespace {

using base::variant::Variant;
using biz_model_internal::HostModelProvider;
using biz_model_internal::OwnAdvertisementModel;
using biz_model_internal::SecondsToMs;

// Model lookups go by these numbers through HostModelProvider or GetAppModuleModel. A wrong number
// finds no model, and every caller below then treats the query as false or empty.
constexpr int kHostMeetingModelId = 514;
constexpr int kHostMeetingDurationModelId = 516;
constexpr int kHostDriveModeModelId = 691;
constexpr int kHostWebAppLauncherModelId = 616;
constexpr int kHostMsgChannelModelId = 10039;
constexpr int kHostCommonSettingModelId = 10041;
constexpr int kHostAppboxModelId = 10044;
constexpr int kHostTranscriptionModelId = 1000011;
constexpr int kHostCloudRecordModelId = 1000018;
constexpr int kHostScreenShareModelId = 1000021;
constexpr int kHostAdShowingStateModelId = 1000037;

// The last two are also the group and key of the host common setting, used both in the query
// arguments and in the change event's payload.
constexpr char kAbilityGroup[] = "adv_ability";
constexpr char kSettingSwitch[] = "advertisements_easter_egg_setting_switch";
constexpr char kMainSwitch[] = "adv_easter_egg_main_switch";
constexpr char kReviewSwitch[] = "adv_easter_egg_review_switch";
constexpr char kInmeetingGroup[] = "inmeeting";
constexpr char kEnableAdvertisementKey[] = "enable_advertisement";

// Compared with redirect_type after that string field is parsed as uint32; a missing field
// defaults to "0" and takes the direct path.
constexpr uint32_t kRedirectAppbox = 5;
// In seconds; used when delay_time is missing or negative.
constexpr int64_t kDefaultShowDelaySeconds = 5;

}  // namespace

InmeetingAdvertisementsBizModel::InmeetingAdvertisementsBizModel() = default;

InmeetingAdvertisementsBizModel::~InmeetingAdvertisementsBizModel() = default;

// Lifecycle and switches -------------------------------------------------

void InmeetingAdvertisementsBizModel::Init() {
  using Self = InmeetingAdvertisementsBizModel;
  // Rows of one model are kept adjacent because SubscribeEventRows looks a model up only when
  // model_id differs from the previous row. The four meeting rows therefore share one lookup.
  const EventRow rows[] = {
      {kHostControlConfigModelId, false, 1, &Self::OnEventControlConfigChanged},
      {kHostMeetingModelId, false, 1, &Self::OnEventJoinComplete},
      {kHostMeetingModelId, false, 2, &Self::OnEventLeaveComplete},
      {kHostMeetingModelId, false, 14, &Self::OnEventHideEggAndQueryWaitRoomAd},
      {kHostMeetingModelId, false, 13, &Self::OnEventQueryWaitRoomAd},
      {kHostCommonSettingModelId, false, 0,
       &Self::OnEventCommonSettingForKeyChanged},
      {kHostCommonSettingModelId, false, 2, &Self::OnEventReloadHostAbility},
      {kInmeetingAdvertisementsModelId, true, kOnReceiveAdvertisementInfo,
       &Self::OnEventOnReceiveAdvertisementInfo},
      {kInmeetingAdvertisementsModelId, true,
       kOnAdvertisementMaterialDownloadComplete,
       &Self::OnEventOnAdvertisementMaterialDownloadComplete},
      {kInmeetingAdvertisementsModelId, true, kDeleteAdvertisementInfo,
       &Self::OnEventDeleteAdvertisementInfo},
      {kHostAppboxModelId, false, 0,
       &Self::OnEventQueryAppboxThirdAppInfoSuccess},
      {kHostAppboxModelId, false, 1, &Self::OnEventQueryAppboxThirdAppInfoFailed},
      {kHostMsgChannelModelId, false, 1, &Self::OnEventMsgChannelDataReceived},
      {kHostMeetingDurationModelId, false, 3,
       &Self::OnEventMeetingDurationUpdate},
  };
  // A missing provider ends Init before InitAbility runs. is_easter_egg_enabled_ then keeps its
  // false default, so SwitchesAllowEgg stays false until a control-config event, if its row was
  // subscribed, reads the switches.
  if (!SubscribeEventRows(rows, std::size(rows))) return;
  InitAbility();
  SubscribeWillConflictBiz();
}

bool InmeetingAdvertisementsBizModel::SubscribeEventRows(const EventRow* rows,
                                                         size_t count) {
  framework::ModelImpl* model = nullptr;
  for (size_t i = 0; i < count; ++i) {
    const EventRow& row = rows[i];
    // Starts a new run. In Init's table, index 1 looks the meeting model up, and indexes 2 to 4
    // reuse that lookup.
    if (i == 0 || row.model_id != rows[i - 1].model_id) {
      framework::IModelProvider* provider = nullptr;
      if (row.own) {
        framework::module::IModuleRuntime* runtime =
            GetAdvertisementsModuleRuntime();
        provider = runtime ? runtime->GetModelProvider() : nullptr;
      } else {
        provider = HostModelProvider();
      }
      // The runs before this one stay subscribed; the caller stops there.
      if (!provider) return false;
      model = provider->ModelOf(row.model_id);
    }
    // A provider without the model skips every row of that run without a log, and the function
    // still returns true.
    if (!model) continue;
    const EventHandler handler = row.handler;
    // observer() is the key that UnInit's unsubscribe calls pass. The lambda captures this and the
    // member pointer, so each row's handler is invoked on this object.
    model->SubscribeWithLocation(
        row.event, observer(),
        std::make_unique<EventCallback>(
            [this, handler](const Variant* payload) { (this->*handler)(payload); }),
        base::Location("", 0));
  }
  return true;
}

void InmeetingAdvertisementsBizModel::UnInit() {
  // Stopping first destroys the delay timer, whose callback captures this, before the
  // subscriptions go away.
  StopEasterEggTimer();
  UnsubscribeWillConflictBiz();
  UnsubscribeModelEvents(kHostMeetingModelId, observer());
  UnsubscribeModelEvents(kHostControlConfigModelId, observer());
  // The module's own model is reached through the runtime, matching the `own` rows in Init.
  UnsubscribeRuntimeModelEvents(GetAdvertisementsModuleRuntime(),
                                kInmeetingAdvertisementsModelId, observer());
  UnsubscribeModelEvents(kHostCommonSettingModelId, observer());
  UnsubscribeModelEvents(kHostAppboxModelId, observer());
  UnsubscribeModelEvents(kHostMsgChannelModelId, observer());
  UnsubscribeModelEvents(kHostMeetingDurationModelId, observer());
}

void InmeetingAdvertisementsBizModel::InitAbility() {
  // Read once here; every control-config event reads both switches again.
  if_forbid_show_eggs_ = GetConfigBool(kAbilityGroup, kSettingSwitch, false);
  ADV_LOG(6) << "when join complete, if_forbid_show_eggs_ value is: "
             << if_forbid_show_eggs_;
  is_easter_egg_enabled_ = ReadEasterEggEnabled();
}

// Left to right, so that a false main switch reads nothing else.
bool InmeetingAdvertisementsBizModel::ReadEasterEggEnabled() const {
  return GetConfigBool(kAbilityGroup, kMainSwitch, false) &&
         GetConfigBool(kAbilityGroup, kReviewSwitch, false) &&
         !zorvan_common::utils::abilityswitch::IsUnderReviewByStore();
}

bool InmeetingAdvertisementsBizModel::SwitchesAllowEgg() const {
  // The host permission is a separate flag, and callers check it next to this one.
  return !if_forbid_show_eggs_ && is_easter_egg_enabled_;
}

void InmeetingAdvertisementsBizModel::OnEventControlConfigChanged(
    const Variant*) {
  if_forbid_show_eggs_ = GetConfigBool(kAbilityGroup, kSettingSwitch, false);
  ADV_LOG(6) << "if_forbid_show_eggs_ change to " << if_forbid_show_eggs_;
  const bool enabled = ReadEasterEggEnabled();
  if (enabled != is_easter_egg_enabled_) {
    is_easter_egg_enabled_ = enabled;
    ADV_LOG(6) << "main switch change to " << is_easter_egg_enabled_;
  }
  // Whenever the switches forbid, the egg is hidden and the timer stopped, even when nothing
  // changed, so a repeated config event hides again.
  if (SwitchesAllowEgg()) return;
  ADV_LOG(6) << "stop to show egg";
  HideEasterEgg();
  StopEasterEggTimer();
}

void InmeetingAdvertisementsBizModel::OnEventJoinComplete(const Variant*) {
  ADV_LOG(6) << "join meeting";
  // Started before IsRecordRunning so the local half has a set to count; without it, local
  // recording would read false.
  StartMonitorLocalRecord();
  alert_view_showing_ = false;
  is_recording_ = IsRecordRunning();
  EndToastEntryWithMeeting();
  HideEasterEgg();
  StopEasterEggTimer();
  // A record left over from the previous meeting is dropped here.
  ClearAdvertisements();
}

void InmeetingAdvertisementsBizModel::OnEventLeaveComplete(const Variant*) {
  ADV_LOG(6) << "leave meeting";
  // Both reports run before any flag is reset, because they read is_hit_conflict_ and the timer.
  // At most one of them reports: one needs a hit conflict, the other needs no conflict and a
  // pending timer.
  ReportNoShowForConflictOnLeave();
  ReportNoShowForPendingOnLeave();
  StopMonitorLocalRecord();
  EndToastEntryWithMeeting();
  is_hit_conflict_ = false;
  is_recording_ = false;
  alert_view_showing_ = false;
  is_solicitude_tips_visible_ = false;
  is_live_stream_on_ = false;
  is_rest_active_ = false;
  is_sign_in_active_ = false;
  // Reset so the next meeting may show an egg again.
  has_shown_egg_ = false;
  // While the switches or the host forbid, the record, timer and egg stay until the next join
  // clears them.
  if (!SwitchesAllowEgg() || !if_host_allow_show_eggs_) return;
  ADV_LOG(6) << "do reset";
  HideEasterEgg();
  StopEasterEggTimer();
  ClearAdvertisements();
}

void InmeetingAdvertisementsBizModel::OnEventHideEggAndQueryWaitRoomAd(
    const Variant* payload) {
  // Only the payload's presence is checked; its content is not read.
  if (!payload) return;
  // Treated as a conflict: the timer stops, the egg hides, and is_hit_conflict_ lets a later
  // TryShowEasterEggAgain retry.
  CommonHandleEggHitConflictScenarios(true);
  QueryWaitRoomAdInfoViaModel();
}

void InmeetingAdvertisementsBizModel::OnEventQueryWaitRoomAd(const Variant*) {
  QueryWaitRoomAdInfoViaModel();
}

// A value that is not a boolean leaves the permission as it was, as the
// ability reload does.
void InmeetingAdvertisementsBizModel::OnEventCommonSettingForKeyChanged(
    const Variant* payload) {
  if (!payload || !payload->IsMap()) {
    ADV_LOG(1);
    return;
  }
  // Starting from the current value makes a payload for another group, or with a missing value,
  // end at the equality check. For example, group "inmeeting" with enable_advertisement false,
  // while allowed is true, reports, hides and stops.
  bool allowed = if_host_allow_show_eggs_;
  const Variant* value = payload->Get(kEnableAdvertisementKey);
  if (payload->GetString("group_id") == kInmeetingGroup && value &&
      value->IsBoolean()) {
    allowed = value->AsBoolean();
  }
  if (allowed == if_host_allow_show_eggs_) return;
  if_host_allow_show_eggs_ = allowed;
  ADV_LOG(6) << "new if_host_allow_show_eggs_: " << if_host_allow_show_eggs_;
  // Turning the permission back on does not prepare the held egg again; it only lets later intake
  // through.
  if (if_host_allow_show_eggs_) return;
  ReportNoShowForHostDisallow();
  HideEasterEgg();
  StopEasterEggTimer();
}

void InmeetingAdvertisementsBizModel::OnEventReloadHostAbility(const Variant*) {
  InitShowAdvEggsByHostAbility();
}

// A duration event without a number keeps the last duration.
void InmeetingAdvertisementsBizModel::OnEventMeetingDurationUpdate(
    const Variant* payload) {
  if (payload && payload->IsNumber()) meeting_duration_time_ = payload->AsUint64();
}

void InmeetingAdvertisementsBizModel::StopEasterEggTimer() {
  // Does nothing without a timer. It is also called before each new arm, so only one delay timer
  // exists at a time.
  if (!easter_egg_timer_) return;
  ADV_LOG(6) << "stop";
  easter_egg_timer_->Stop();
  easter_egg_timer_.reset();
}

// Intake and the app-box answers ----------------------------------------

void InmeetingAdvertisementsBizModel::OnEventOnReceiveAdvertisementInfo(
    const Variant* payload) {
  if (!payload) {
    ADV_LOG(1) << "params is null";
    return;
  }
  // A refusal comes before the store, so the previously held record stays in place.
  if (const char* refusal = WhyNoEggNow()) {
    ADV_LOG(6) << refusal;
    return;
  }
  // Replaces any held record with the new payload.
  advertisement_info_ = *payload;
  ADV_LOG(6) << "save new advertisement: "
             << advertisement_info_.GetString("task_id")
             << ", material_id: " << advertisement_info_.GetString("material_id");
  PrepareToShowEasterEgg();
}

const char* InmeetingAdvertisementsBizModel::WhyNoEggNow() const {
  // Only the order of the log lines depends on this sequence: an egg already shown is reported
  // even when the switches are off.
  if (has_shown_egg_) return "[adv] advertisement has shown before!";
  if (!SwitchesAllowEgg()) return "ability is off";
  if (!if_host_allow_show_eggs_) return "host change show eggs is off";
  return nullptr;
}

void InmeetingAdvertisementsBizModel::
    OnEventOnAdvertisementMaterialDownloadComplete(const Variant* payload) {
  if (!payload || !HasValidAdvertisementsEasterEgg()) {
    ADV_LOG(6) << "no adv anymore, ignore";
    return;
  }
  const std::string task_id = payload->GetString("task_id");
  const std::string material_id = payload->GetString("material_id");
  // Both ids must be present; otherwise only an error line is written.
  if (task_id.empty() || material_id.empty()) {
    ADV_LOG(1) << "task_id: " << task_id << ", material_id: " << material_id;
    return;
  }
  // A match only writes a log line; no state changes here.
  if (task_id == advertisement_info_.GetString("task_id") &&
      material_id == advertisement_info_.GetString("material_id")) {
    ADV_LOG(6) << "task_id: " << task_id << ", material_id: " << material_id
               << " is ready";
  }
}

void InmeetingAdvertisementsBizModel::OnEventDeleteAdvertisementInfo(
    const Variant* payload) {
  // Silent unless it names the held advertisement.
  if (!payload || !payload->IsMap() || !payload->Has("task_id") ||
      !payload->Has("material_id") ||
      CheckAdvertisementRecord() != RecordValidity::kValid) {
    return;
  }
  const std::string task_id = payload->GetString("task_id");
  const std::string material_id = payload->GetString("material_id");
  if (task_id != advertisement_info_.GetString("task_id") ||
      material_id != advertisement_info_.GetString("material_id")) {
    return;
  }
  ADV_LOG(6) << "delete t_id: " << task_id << ", m_id: " << material_id;
  HideEasterEgg();
  StopEasterEggTimer();
  // An empty Variant holds no task_id or material_id, so the id comparisons above fail for any
  // later delete.
  advertisement_info_ = Variant();
}

// The entry is completed for any awaited app; only an answer for the held
// advertisement's own app-box app becomes its click target and arms it, and
// only while the egg may still show: the lookup may outlast the host's or
// the user's permission, or the record may outlast its own toast.
void InmeetingAdvertisementsBizModel::OnEventQueryAppboxThirdAppInfoSuccess(
    const Variant* payload) {
  if (!payload || !payload->IsMap()) {
    ADV_LOG(1) << "query third app info result invalid";
    return;
  }
  const std::string open_app_id = payload->GetString("open_app_id");
  ADV_LOG(6) << "query third app info successful, open app id: " << open_app_id;
  if (open_app_id.empty()) {
    ADV_LOG(3) << "missing open app id";
    return;
  }
  auto it = prestored_app_infos_.find(open_app_id);
  if (it == prestored_app_infos_.end()) {
    ADV_LOG(3) << "prestored data not found";
    return;
  }
  const std::string url = it->second.GetString("url");
  if (url.empty()) {
    ADV_LOG(3) << "missing replaced url";
    return;
  }
  // The answer plus the url kept at request time replaces the prestored entry. Erasing first is
  // needed because emplace does not overwrite an existing key.
  Variant entry = *payload;
  entry.Set("url", url);
  prestored_app_infos_.erase(it);
  prestored_app_infos_.emplace(open_app_id, std::move(entry));
  // Example: a record with redirect_type "5" and open_app_id "A", answered for "A", goes on to
  // arm. An answer for "B" stays cached but is only logged.
  if (!HasValidAdvertisementsEasterEgg() ||
      base::StringToNumber<uint32_t>(advertisement_info_.GetString(
          "redirect_type", "0")) != kRedirectAppbox ||
      advertisement_info_.GetString("open_app_id") != open_app_id) {
    ADV_LOG(6) << "not the app of the current advertisement: " << open_app_id;
    return;
  }
  // Set before the refusal check, so it holds the app even when arming is refused.
  current_open_app_id_ = open_app_id;
  if (const char* refusal = WhyNoEggNow()) {
    ADV_LOG(6) << refusal;
    return;
  }
  ActivateShowEasterEgg();
}

void InmeetingAdvertisementsBizModel::OnEventQueryAppboxThirdAppInfoFailed(
    const Variant* payload) {
  ADV_LOG(3) << "query third app info failed,"
             << VariantLogText(payload);
  if (!HasValidAdvertisementsEasterEgg()) return;
  // The lookup may fail after the leave: nothing is reported of an egg
  // outside a meeting.
  if (!CheckInMeeting()) return;
  // Reported with the held task id; nothing here retries the lookup.
  ReportNoEasterEggShowReason(kNoShowAppBoxInfoMissing,
                              advertisement_info_.GetString("task_id"));
}

// The message channel -------------------------------------------------------

void InmeetingAdvertisementsBizModel::OnEventMsgChannelDataReceived(
    const Variant* payload) {
  ADV_LOG(6) << "[adv] on msg channel push data received: "
             << VariantLogText(payload);
  if (!payload || !payload->IsMap()) {
    ADV_LOG(1) << "invalid params!";
    return;
  }
  const int32_t stage = payload->GetInt32("stage", 0);
  // Stages 0 and 2 leave the flags unchanged. Any other stage sets the flag to whether the stage
  // is 1, so stage 3 clears it.
  if (stage == 0 || stage == 2) return;
  const std::string open_app_id = payload->GetString("open_app_id", "");
  // Messages for any other open id are ignored.
  if (open_app_id == kRestAppOpenId) {
    is_rest_active_ = stage == 1;
    ADV_LOG(6) << "[adv] is_rest_active_: " << is_rest_active_;
  } else if (open_app_id == kSignInAppOpenId) {
    is_sign_in_active_ = stage == 1;
    ADV_LOG(6) << "[adv] is_sign_in_active_: " << is_sign_in_active_;
  }
}

// Show preparation and activation -----------------------------------------

void InmeetingAdvertisementsBizModel::PrepareToShowEasterEgg() {
  if (!SwitchesAllowEgg() || !if_host_allow_show_eggs_) return;
  if (!HasValidAdvertisementsEasterEgg()) {
    ADV_LOG(6) << "no a valid egg";
    return;
  }
  // EnableToShowEasterEggNow also records is_hit_conflict_. A refusal here therefore lets
  // TryShowEasterEggAgain retry once the conflict ends.
  if (!EnableToShowEasterEggNow()) {
    ADV_LOG(6) << "try fail";
    return;
  }
  const uint32_t redirect = base::StringToNumber<uint32_t>(
      advertisement_info_.GetString("redirect_type", "0"));
  ADV_LOG(6) << "redirect: " << redirect;
  if (redirect == kRedirectAppbox) {
    HandleAppboxThirdAppProcess();
  } else {
    ActivateShowEasterEgg();
  }
}

// A negative delay waits the default instead of for ever; a delay that does
// not fit in milliseconds waits the longest the timer can. An egg already
// announced or on screen is never armed again: its own timer goes on, and no
// second toast, notice or exposure follows.
void InmeetingAdvertisementsBizModel::ActivateShowEasterEgg() {
  if (!CheckInMeeting()) return;
  if (showing_state_ != kAdvNoShow || is_toast_entering_) {
    ADV_LOG(6) << "ignore, egg on screen, showing state: " << showing_state_
               << ", entering: " << is_toast_entering_;
    return;
  }
  // Example: delay_time 3 arms a 3-second wait; a missing value waits 5 seconds, and -2 also
  // becomes 5.
  int64_t delay =
      advertisement_info_.GetInteger("delay_time", kDefaultShowDelaySeconds);
  if (delay < 0) delay = kDefaultShowDelaySeconds;
  ADV_LOG(6) << "show_ad_delay_time: " << delay << " second";
  // Replaces any earlier timer, so only the latest arm fires.
  StopEasterEggTimer();
  easter_egg_timer_ = zorvan_common::utils::timer::CreateTimer(
      [this] { OnShowDelayExpired(); }, base::Location("", 0));
  // A null timer from CreateTimer arms nothing, and no show follows.
  if (easter_egg_timer_) easter_egg_timer_->Start(SecondsToMs(delay), 0);
}

void InmeetingAdvertisementsBizModel::OnShowDelayExpired() {
  // Checked again because the meeting may have ended during the delay.
  if (!CheckInMeeting()) return;
  ShowEasterEggToast();
}

// An answer or its materials may come after the leave: no meeting window
// would show the egg, so it is neither armed nor announced, and nothing is
// reported of it. The record waits for the next join, which clears it.
bool InmeetingAdvertisementsBizModel::CheckInMeeting() const {
  if (zorvan_common::utils::inmeeting::IsInMeeting(false)) return true;
  ADV_LOG(6) << "ignore, not in meeting";
  return false;
}

void InmeetingAdvertisementsBizModel::HandleAppboxThirdAppProcess() {
  const std::string id = advertisement_info_.GetString("open_app_id");
  const std::string url = advertisement_info_.GetString("open_app_url");
  // Set even when the checks below return early.
  current_open_app_id_ = id;
  ADV_LOG(6) << "open_app_id: " << id << " url: " << url;
  // A missing id or url leaves the egg unarmed, and nothing is reported.
  if (id.empty() || url.empty()) return;
  // A complete cached answer from earlier skips the lookup.
  if (HasCachedThirdAppInfo(id)) {
    ADV_LOG(6) << "display egg advertisement";
    ActivateShowEasterEgg();
    return;
  }
  ADV_LOG(6) << "need to get third app info";
  framework::ModelImpl* appbox =
      framework::module::GetAppModuleModel(kHostAppboxModelId);
  if (!appbox) {
    ADV_LOG(3) << "open app info model error: nullptr";
    return;
  }
  // The success handler finds this entry by open_app_id and keeps its url as the click target.
  Variant entry = Variant::EmptyMap();
  entry.Set("open_app_id", id);
  entry.Set("url", url);
  prestored_app_infos_[id] = std::move(entry);
  Variant args = Variant::EmptyMap();
  args.Set("open_app_id", id);
  // The result pointer is null; only the success handler fills the cache, from the entry stored
  // above.
  appbox->P2PCall(0, observer(), &args, nullptr);
}

void InmeetingAdvertisementsBizModel::InitShowAdvEggsByHostAbility() {
  Variant args = Variant::EmptyMap();
  args.Set("group_id", kInmeetingGroup);
  args.Set("setting_key", kEnableAdvertisementKey);
  Variant result;
  framework::ModelImpl* model =
      framework::module::GetAppModuleModel(kHostCommonSettingModelId);
  // A missing model, a failed call or a non-boolean result keeps the previous permission. Any
  // false value, new or kept, then reports, hides and stops.
  if (model && model->Call(0, &args, &result) && result.IsBoolean()) {
    if_host_allow_show_eggs_ = result.AsBoolean();
  }
  if (!if_host_allow_show_eggs_) {
    ReportNoShowForHostDisallow();
    HideEasterEgg();
    StopEasterEggTimer();
  }
  ADV_LOG(6) << "when join complete, if_host_allow_show_eggs_ value is: "
             << if_host_allow_show_eggs_;
}

void InmeetingAdvertisementsBizModel::ReportNoShowForHostDisallow() {
  if (!HasValidAdvertisementsEasterEgg()) return;
  ReportNoEasterEggShowReason(kNoShowHostDisallows,
                              advertisement_info_.GetString("task_id"));
}

void InmeetingAdvertisementsBizModel::ReportNoShowForConflictOnLeave() {
  // Only an egg lost to a conflict is reported as discarded on leave.
  if (!HasValidAdvertisementsEasterEgg() || !is_hit_conflict_) return;
  ReportNoEasterEggShowReason(kNoShowDiscardedOtherScene,
                              advertisement_info_.GetString("task_id"));
}

void InmeetingAdvertisementsBizModel::ReportNoShowForPendingOnLeave() {
  if (!HasValidAdvertisementsEasterEgg() || is_hit_conflict_ ||
      !easter_egg_timer_) {
    return;
  }
  ReportNoEasterEggShowReason(kNoShowLeftWithTimer,
                              advertisement_info_.GetString("task_id"));
}

void InmeetingAdvertisementsBizModel::QueryWaitRoomAdInfoViaModel() {
  // Without the module's own model, nothing is queried.
  if (framework::ModelImpl* model = OwnAdvertisementModel()) {
    model->Call(kInvokeCallFunQueryWaitRoomAdInfo, nullptr, nullptr);
  }
}

// Conflict checks and the local-recording monitor --------------------------

// In order; the first scenario that holds ends the test, so the later
// checks, and their side effects, are not made.
bool InmeetingAdvertisementsBizModel::EnableToShowEasterEggNow() {
  namespace inmeeting = zorvan_common::utils::inmeeting;
  // alert, recording, live, tips and market are cached flags; the rest query live. IsScreenSharing
  // may report a discard as a side effect. Example: with alert_view_showing_ true, nothing else is
  // queried.
  const bool hit =
      alert_view_showing_ || is_recording_ || is_live_stream_on_ ||
      is_solicitude_tips_visible_ || is_web_app_market_open_ ||
      IsHitOpenWebAppConflictExceptRestAndSignIn() || IsScreenSharing() ||
      inmeeting::IsSharingWhiteboard() || inmeeting::IsTogetherModeMeeting() ||
      inmeeting::IsInWaitingRoom() ||
      zorvan_common::utils::breakoutroom::IsBreakoutRoomStarted() ||
      IsTranscriptionOpen() || IsConflictByAppModel1000021() ||
      IsConflictByAppModel691();
  // Overwritten on every check, so a check without a conflict clears an earlier hit.
  is_hit_conflict_ = hit;
  if (hit) {
    ADV_LOG(6) << "hit conflict";
  }
  return !hit;
}

void InmeetingAdvertisementsBizModel::StartMonitorLocalRecord() {
  ADV_LOG(6) << "start monitor local record";
  // Stopping the old set first leaves only one set counting.
  StopMonitorLocalRecord();
  // Counts in-meeting users whose local_record_on flag is true, through the static predicate.
  local_record_user_set_ = std::make_unique<zorvan_common::utils::UserIdSet>(
      zorvan_common::utils::UserProvider::InMeetingUsers(),
      &InmeetingAdvertisementsBizModel::IsUserLocalRecordOn);
  local_record_user_set_->Start();
}

void InmeetingAdvertisementsBizModel::StopMonitorLocalRecord() {
  ADV_LOG(6) << "stop monitor local record";
  if (!local_record_user_set_) return;
  local_record_user_set_->Stop();
  local_record_user_set_.reset();
}

bool InmeetingAdvertisementsBizModel::IsRecordRunning() {
  return IsCloudRecordRunning() || IsLocalRecordRunning();
}

bool InmeetingAdvertisementsBizModel::IsCloudRecordRunning() {
  framework::ModelImpl* model =
      framework::module::GetAppModuleModel(kHostCloudRecordModelId);
  Variant result;
  if (!model || !model->Call(6, nullptr, &result)) return false;
  const int32_t state = result.GetInt32("record_state", 0);
  // States 1, 2 and 3 count as running; a missing field reads 0, which does not.
  const bool running = state == 1 || state == 2 || state == 3;
  ADV_LOG(6) << "cloud recording: " << running;
  return running;
}

bool InmeetingAdvertisementsBizModel::IsLocalRecordRunning() {
  if (!local_record_user_set_) return false;
  const bool running = local_record_user_set_->Count() > 0;
  ADV_LOG(6) << "local recording: " << running;
  return running;
}

bool InmeetingAdvertisementsBizModel::IsScreenSharing() {
  bool sharing = false;
  // The cached flag wins. Only the live query path reports a discard, and it reports again on each
  // check that finds sharing that way.
  if (is_self_screen_sharing_) {
    ADV_LOG(6) << "[adv] current screen share state: " << true;
    sharing = true;
  } else if (zorvan_common::utils::inmeeting::IsScreenSharingBySelf()) {
    sharing = true;
    DiscardedAdvertisementDataReport();
  }
  ADV_LOG(6) << "[adv] is screen sharing: " << sharing;
  return sharing;
}

bool InmeetingAdvertisementsBizModel::
    IsHitOpenWebAppConflictExceptRestAndSignIn() {
  ADV_LOG(6);
  if (!zorvan_common::utils::inmeeting::IsThirdPartAppVisible()) {
    ADV_LOG(6) << "[adv] no third part app visiable!";
    return false;
  }
  framework::ModelImpl* launcher =
      framework::module::GetAppModuleModel(kHostWebAppLauncherModelId);
  if (!launcher) return false;
  Variant visible = Variant::EmptyMap();
  // The return value is not checked; a failed call leaves an empty map and an empty extension_id.
  launcher->Call(25, nullptr, &visible);
  const std::string extension_id = visible.GetString("extension_id");
  Variant args = Variant::EmptyMap();
  // Cuts at the first '@', so "abc@1" becomes "abc". With no '@', find returns npos and substr
  // keeps the whole string.
  args.Set("extension_id", extension_id.substr(0, extension_id.find('@')));
  Variant app = Variant::EmptyMap();
  if (!launcher->Call(6, &args, &app)) return false;
  const std::string open_app_id = app.GetString("open_app_id");
  ADV_LOG(6) << "[adv] current open web app open id: " << open_app_id;
  // An empty open_app_id matches neither id, so it counts as a conflict.
  return open_app_id != kRestAppOpenId && open_app_id != kSignInAppOpenId;
}

bool InmeetingAdvertisementsBizModel::IsTranscriptionOpen() {
  framework::ModelImpl* model =
      framework::module::GetAppModuleModel(kHostTranscriptionModelId);
  Variant result;
  // A non-map result or a missing key reads as false.
  return model && model->Call(1, nullptr, &result) && result.IsMap() &&
         result.GetBoolean("is_transcription_open", false);
}

bool InmeetingAdvertisementsBizModel::IsConflictByAppModel1000021() {
  framework::ModelImpl* model =
      framework::module::GetAppModuleModel(kHostScreenShareModelId);
  Variant result;
  if (model) model->Call(103, nullptr, &result);
  return result.AsBoolean();
}

bool InmeetingAdvertisementsBizModel::IsConflictByAppModel691() {
  framework::ModelImpl* model =
      framework::module::GetAppModuleModel(kHostDriveModeModelId);
  Variant result;
  // A non-boolean result reads as no conflict.
  return model && model->Call(3, nullptr, &result) && result.IsBoolean() &&
         result.AsBoolean();
}

// Static because the user set takes it as a plain function pointer.
bool InmeetingAdvertisementsBizModel::IsUserLocalRecordOn(const Variant& user) {
  return user.GetBoolean("local_record_on", false);
}

// Neither dialog interceptor hook does anything here.
void InmeetingAdvertisementsBizModel::OnDialogInterceptA(void*) {}

void InmeetingAdvertisementsBizModel::OnDialogInterceptB(void*) {}

// Shared lookups and notices -----------------------------------------------

EasterEggImageFormat InmeetingAdvertisementsBizModel::ConvertImgFmtStrToFmt(
    const std::string& fmt) {
  if (fmt.empty()) return kEasterEggImageFormatNone;
  // Matching ignores case. Example: "JPG" becomes "jpg" and maps to Jpeg, as "jpeg" does.
  const std::string lower = util::convert::ToLower(fmt.c_str());
  const struct {
    const char* text;
    EasterEggImageFormat format;
  } formats[] = {
      {"png", kEasterEggImageFormatPng},   {"apng", kEasterEggImageFormatApng},
      {"qmv", kEasterEggImageFormatQmv},   {"jpeg", kEasterEggImageFormatJpeg},
      {"jpg", kEasterEggImageFormatJpeg},  {"gif", kEasterEggImageFormatGif},
  };
  for (const auto& f : formats) {
    if (lower == f.text) return f.format;
  }
  // An unknown format is logged as an error and treated as None.
  ADV_LOG(1) << "new_fmt_str: " << lower;
  return kEasterEggImageFormatNone;
}

void InmeetingAdvertisementsBizModel::NotifyEasterEggShowingState(bool showing) {
  if (framework::ModelImpl* model =
          framework::module::GetAppModuleModel(kHostAdShowingStateModelId)) {
    // The argument is the showing flag itself.
    const Variant argument(showing);
    model->Call(0, &argument, nullptr);
  }
}

void InmeetingAdvertisementsBizModel::DiscardedAdvertisementDataReport() {
  ADV_LOG(6);
  int reason = kNoShowDiscardedOtherScene;
  // tc_type 2 to 5 picks a specific reason. Any other value, including a missing field read as 0,
  // keeps the other-scene reason. Example: 3 reports kNoShowDiscardedScene3.
  switch (advertisement_info_.GetInt32("tc_type", 0)) {
    case 2:
      reason = kNoShowDiscardedScene2;
      break;
    case 3:
      reason = kNoShowDiscardedScene3;
      break;
    case 4:
      reason = kNoShowDiscardedScene4;
      break;
    case 5:
      reason = kNoShowDiscardedScene5;
      break;
    default:
      break;
  }
  ReportNoEasterEggShowReason(reason, advertisement_info_.GetString("task_id"));
}

bool InmeetingAdvertisementsBizModel::HasCachedThirdAppInfo(
    const std::string& open_app_id) {
  if (open_app_id.empty()) return false;
  auto it = prestored_app_infos_.find(open_app_id);
  if (it == prestored_app_infos_.end()) return false;
  const Variant& entry = it->second;
  // The entry stored before a lookup has no extension_id. It counts as cached only once an answer
  // carrying one has replaced it; an incomplete entry is erased here.
  if (!entry.IsMap() || !entry.Has("open_app_id") ||
      !entry.Has("extension_id") || !entry.Has("url")) {
    prestored_app_infos_.erase(it);
    return false;
  }
  return true;
}

uint64_t InmeetingAdvertisementsBizModel::GetCurrentMeetingId() {
  // 0 means not in a meeting or a failed query.
  if (!zorvan_common::utils::inmeeting::IsInMeeting(false)) return 0;
  framework::ModelImpl* model =
      framework::module::GetAppModuleModel(kHostMeetingModelId);
  Variant result;
  if (!model || !model->Call(29, nullptr, &result) || !result.IsMap()) return 0;
  return result.GetUint64("meeting_id", 0);
}

std::string InmeetingAdvertisementsBizModel::GetCurrentMeetingType() {
  // An empty string means not in a meeting or a failed query.
  if (!zorvan_common::utils::inmeeting::IsInMeeting(false)) return "";
  framework::ModelImpl* model =
      framework::module::GetAppModuleModel(kHostMeetingModelId);
  Variant result;
  if (!model || !model->Call(31, nullptr, &result) || !result.IsMap()) return "";
  return result.GetString("meeting_type", "");
}

// Conflict reactions --------------------------------------------------------

void InmeetingAdvertisementsBizModel::CommonHandleEggHitConflictScenarios(
    bool hit) {
  // False means the conflict is over; a retry happens only if one was recorded.
  if (!hit) {
    TryShowEasterEggAgain();
    return;
  }
  ADV_LOG(6) << "hit conflict";
  StopEasterEggTimer();
  HideEasterEgg();
  // Set after the hide so that TryShowEasterEggAgain can retry, and so that leave reports the
  // discard.
  is_hit_conflict_ = true;
}

void InmeetingAdvertisementsBizModel::TryShowEasterEggAgain() {
  // Without a recorded conflict nothing retries, so an egg refused for another reason is not
  // prepared again.
  if (!is_hit_conflict_) return;
  ADV_LOG(6) << "try show egg";
  PrepareToShowEasterEgg();
}

bool InmeetingAdvertisementsBizModel::InvokeAlertViewDidShow(const Variant* params,
                                                             Variant*) {
  // A non-boolean is refused with false, and the flag is left unchanged.
  if (!params || !params->IsBoolean()) {
    ADV_LOG(1);
    return false;
  }
  CommonHandleAlertViewDidShow(params->AsBoolean());
  return true;
}

void InmeetingAdvertisementsBizModel::CommonHandleAlertViewDidShow(bool showing) {
  alert_view_showing_ = showing;
  ADV_LOG(6) << "alert_view_showing_: " << alert_view_showing_;
  // A true value only sets the flag, which blocks the next EnableToShowEasterEggNow; a shown egg
  // is not hidden here.
  if (!showing) TryShowEasterEggAgain();
}

}  // namespace advertisements
