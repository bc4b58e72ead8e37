// The business model's faces: the toast announced when the show delay ends,
// the display states and their timers, the pendant, the hide, and the client
// event notice of a shown or closed egg.
//
// This file is part of the business model's source unit, whose log lines name
// the unit; set before any include, since the log header reads it.
#define ADV_LOG_SOURCE_FILE "inmeeting_advertisements_biz_model.cc"

#include <cstdint>
#include <string>

#include "advertisements/easter_egg/inmeeting_advertisements_biz_model.h"
#include "advertisements/easter_egg/inmeeting_advertisements_biz_model_internal.h"
#include "advertisements/inmeeting_model/inmeeting_advertisements_model.h"
#include "advertisements/inmeeting_model/log_json_text.h"
#include "advertisements/module/log_writer.h"
#include "base/analytics/analytics.h"
#include "base/json/json_value.h"
#include "base/location.h"
#include "base/strings/number_text.h"
#include "framework/model/model_impl.h"
#include "framework/module/module_service.h"
#include "util/crypto.h"
#include "zorvan_common/utils/member_utils.h"
#include "zorvan_common/utils/timer.h"

namespace advertisements {

namespace {

using base::variant::Variant;
using biz_model_internal::OwnAdvertisementModel;
using biz_model_internal::SecondsToMs;
using biz_model_internal::AdvertisementIdsMap;
using TypedBizModel::InmeetingAdvertisements::AdvertisementsUITypeParams;
using TypedBizModel::InmeetingAdvertisements::EasterEggPendantUIData;
using TypedBizModel::InmeetingAdvertisements::EasterEggToastUIData;

// Host model asked, with call 5, whether operating content may appear now. The egg goes with the
// "in_meeting_egg" business tag and its whole record.
constexpr int kHostOperatingContentModelId = 10053;
constexpr int kOperatingContentCallMayShow = 5;
constexpr char kEggBusinessTag[] = "in_meeting_egg";
// Fallback logo text colour, used by both the toast and the pendant when the record has no
// ad_logo_text_color.
constexpr char kDefaultLogoTextColor[] = "#B0B6C333";

// Face types the UI reports in AdvertisementsUITypeParams when an animation ends. A missing
// argument is read as 0 and treated as invalid.
constexpr uint32_t kUiTypeToast = 1;
constexpr uint32_t kUiTypePendant = 2;
// event_type of the client event notice sent once a toast has been handed to the UI. The click
// side sends 2 when the egg is closed.
constexpr int kClientEventShown = 1;

// FaceTimeMs falls back to these when the record gives no usable time: the toast gets 5 s (5000
// ms) and the pendant 30 s (30000 ms).
constexpr int64_t kDefaultToastSeconds = 5;
constexpr int64_t kDefaultPendantSeconds = 30;

constexpr char kToastExposureEvent[] = "e#meeting_easteregg_ad_toast_exposure";
constexpr char kPendantExposureEvent[] =
    "e#meeting_easteregg_ad_pendant_exposure";

// Whether the host lets the egg appear now; a host without the model lets it.
bool HostAllowsOperatingContent(const Variant& record) {
  framework::ModelImpl* model =
      framework::module::GetAppModuleModel(kHostOperatingContentModelId);
  // With no model there is no one to ask, so the egg may show. Otherwise the call's boolean is the
  // answer, so a failed call also holds the egg back.
  if (!model) return true;
  Variant request = Variant::EmptyMap();
  request.Set("business_tag", kEggBusinessTag);
  request.Set("data", record);
  return model->Call(kOperatingContentCallMayShow, &request, nullptr);
}

// A face's time from the record: a time that is missing, not a number or
// not above 0 takes the default, so that no face vanishes at once or stays
// for ever.
uint64_t FaceTimeMs(const Variant& record, const char* key,
                    int64_t default_seconds) {
  // GetInteger defaults to 0, so a missing key takes the same branch as a non-positive one. For
  // example, easter_egg_show_time -3 becomes 5 and then 5000 ms, while 8 stays and becomes 8000
  // ms.
  int64_t seconds = record.GetInteger(key, 0);
  if (seconds <= 0) seconds = default_seconds;
  return SecondsToMs(seconds);
}

}  // namespace

// Display states ----------------------------------------------------------

InmeetingAdvertisementsBizModel::RecordValidity
InmeetingAdvertisementsBizModel::CheckAdvertisementRecord() const {
  // Only the presence of both id keys is checked here; their values may still be empty strings.
  if (!advertisement_info_.IsMap() || !advertisement_info_.Has("task_id") ||
      !advertisement_info_.Has("material_id")) {
    return RecordValidity::kNoIds;
  }
  const std::string ad_type = advertisement_info_.GetString("ad_type");
  if (ad_type.empty()) return RecordValidity::kEmptyAdType;
  // Only an ad_type that parses to 1 is an easter egg. Any other number gives kOtherAdType, which
  // is rejected without a log line.
  return base::StringToNumber<uint32_t>(ad_type) == 1
             ? RecordValidity::kValid
             : RecordValidity::kOtherAdType;
}

bool InmeetingAdvertisementsBizModel::HasValidAdvertisementsEasterEgg() {
  switch (CheckAdvertisementRecord()) {
    case RecordValidity::kNoIds:
      ADV_LOG(6) << "advertisement_info_ not exist";
      return false;
    case RecordValidity::kEmptyAdType:
      ADV_LOG(1) << "ad_type is empty!";
      return false;
    case RecordValidity::kOtherAdType:
      return false;
    case RecordValidity::kValid:
      break;
  }
  return true;
}

// A pendant needs a non-empty easter_egg_pendant and a format the converter recognises. A local
// image path is not required.
bool InmeetingAdvertisementsBizModel::HasValidEasterEggPendantInfo() {
  if (!HasValidAdvertisementsEasterEgg() ||
      advertisement_info_.GetString("easter_egg_pendant").empty()) {
    ADV_LOG(6) << "not a valid pendant";
    return false;
  }
  if (ConvertImgFmtStrToFmt(advertisement_info_.GetString(
          "easter_egg_pendant_fmt")) == kEasterEggImageFormatNone) {
    ADV_LOG(6) << "img err, not a valid pendant";
    return false;
  }
  return true;
}

void InmeetingAdvertisementsBizModel::ShowEasterEggPendant() {
  // Already showing the pendant makes this a no-op. The click and the toast timer can both reach
  // here.
  if (!HasValidEasterEggPendantInfo() || showing_state_ == kAdvShowPendant) {
    ADV_LOG(6) << "showing state: " << showing_state_;
    return;
  }
  // If the host refuses, the whole egg goes, and its record is deleted with it.
  if (!HostAllowsOperatingContent(advertisement_info_)) {
    HideEasterEgg();
    return;
  }
  // The state is set before the UI event, so a hide asked for from inside NotifyShowPendant finds
  // a showing face and is performed at once.
  showing_state_ = kAdvShowPendant;
  const std::string path =
      advertisement_info_.GetString("easter_egg_pendant_local_path");
  // An empty path does not stop the pendant: the UI gets an empty path and shows its default
  // image.
  if (path.empty()) {
    ADV_LOG(6) << "local_path is empty, use default image";
  }
  EasterEggPendantUIData data;
  data.SetImgPath(path);
  data.SetImgFmt(ConvertImgFmtStrToFmt(
      advertisement_info_.GetString("easter_egg_pendant_fmt")));
  data.SetAdvLogoText(advertisement_info_.GetString("ad_logo_text"));
  data.SetAdvLogoTextColor(
      advertisement_info_.GetString("ad_logo_text_color", kDefaultLogoTextColor));
  // Read before the event: a subscriber may end the display inside it.
  const std::string task_id = advertisement_info_.GetString("task_id");
  NotifyShowPendant(&data);
  base::analytics::LogEventWithProperty(kPendantExposureEvent, "task_id",
                                        task_id);
}

// While the toast's entry animation runs nothing is on screen as far as the
// states go, so the request waits for the animation's end instead of being
// lost: a closed or held-back toast never comes back as a pendant.
void InmeetingAdvertisementsBizModel::HideEasterEgg() {
  // With a face on screen, the hide happens at once, whatever the entry flags say.
  if (showing_state_ != kAdvNoShow) {
    PerformHideEasterEgg();
    return;
  }
  // A hide is deferred only during the toast's entry, and only once. With nothing showing and no
  // entry running, the call does nothing.
  if (is_toast_entering_ && !is_hide_pending_) {
    is_hide_pending_ = true;
    ADV_LOG(6) << "hide at the end of the toast's entry animation";
  }
}

// The order matters: the state resets first, then the host and UI hear of it, and the record is
// deleted last. ClearAdvertisements still needs a valid record to find its ids.
void InmeetingAdvertisementsBizModel::PerformHideEasterEgg() {
  ADV_LOG(6) << "hide egg, showing state: " << showing_state_;
  showing_state_ = kAdvNoShow;
  NotifyEasterEggShowingState(false);
  NotifyHideEasterEgg();
  ClearAdvertisements();
}

// No end of an entry animation is awaited past its meeting: the toast goes
// with the meeting, and the host hears that the egg is off screen.
void InmeetingAdvertisementsBizModel::EndToastEntryWithMeeting() {
  // Without a running entry this does nothing, so a toast or pendant already timed by its own
  // timer is left alone.
  if (!is_toast_entering_) return;
  ADV_LOG(6) << "toast entry ends with the meeting";
  is_toast_entering_ = false;
  // The pending flag is dropped because the hide is performed right here.
  is_hide_pending_ = false;
  PerformHideEasterEgg();
}

bool InmeetingAdvertisementsBizModel::InvokeEasterEggAnimationDidEnd(
    const Variant* params, Variant*) {
  const uint32_t ui_type =
      params ? AdvertisementsUITypeParams::GetType(params) : 0;
  // The toast's entry ends here, also for an advertisement withdrawn or
  // cleared meanwhile; a hide asked for during it is performed now.
  if (params && ui_type == kUiTypeToast && is_toast_entering_) {
    is_toast_entering_ = false;
    if (is_hide_pending_) {
      is_hide_pending_ = false;
      PerformHideEasterEgg();
      ADV_LOG(6) << "ui_type: " << ui_type;
      return true;
    }
  }
  // For example, when the record was cleared while the toast was entering, the face is hidden and
  // false is returned.
  if (!params || !HasValidAdvertisementsEasterEgg()) {
    ADV_LOG(1) << "param err or no ad info";
    HideEasterEgg();
    return false;
  }
  switch (ui_type) {
    case 0:
      ADV_LOG(1) << "invalid";
      HideEasterEgg();
      break;
    // The end of a toast's entry is what starts the toast timer and moves the state to
    // kAdvShowToast.
    case kUiTypeToast:
      StartEasterEggToastTimer(FaceTimeMs(
          advertisement_info_, "easter_egg_show_time", kDefaultToastSeconds));
      break;
    // The pendant's state was already set by ShowEasterEggPendant. Its entry end only starts the
    // pendant's timer.
    case kUiTypePendant:
      StartEasterEggPendantTimer(FaceTimeMs(
          advertisement_info_, "pendant_show_time", kDefaultPendantSeconds));
      break;
    // Other face types get no timer, yet the call still answers true.
    default:
      break;
  }
  ADV_LOG(6) << "ui_type: " << ui_type;
  return true;
}

void InmeetingAdvertisementsBizModel::StartEasterEggToastTimer(uint64_t ms) {
  // Only from kAdvNoShow, so a repeated toast animation end while a toast or pendant shows does
  // not restart anything.
  if (showing_state_ != kAdvNoShow) {
    ADV_LOG(6) << "ignore, now showing state: " << showing_state_
               << " != kAdvNoShow";
    return;
  }
  ADV_LOG(6) << "toast time: " << ms << " ms";
  // The previous timer is stopped before it is replaced, so at most one expiry is pending for the
  // egg.
  StopEasterEggTimer();
  easter_egg_timer_ = zorvan_common::utils::timer::CreateTimer(
      [this] { OnToastTimerExpired(); }, base::Location("", 0));
  // The state moves to toast even if no timer could be created. The toast then stays until it is
  // clicked, closed or hidden.
  showing_state_ = kAdvShowToast;
  if (easter_egg_timer_) easter_egg_timer_->Start(ms, 0);
}

void InmeetingAdvertisementsBizModel::StartEasterEggPendantTimer(uint64_t ms) {
  ADV_LOG(6) << "pendant time: " << ms << " ms";
  // There is no state check here: this replaces any running timer, including the toast's.
  StopEasterEggTimer();
  easter_egg_timer_ = zorvan_common::utils::timer::CreateTimer(
      [this] { OnPendantTimerExpired(); }, base::Location("", 0));
  if (easter_egg_timer_) easter_egg_timer_->Start(ms, 0);
}

void InmeetingAdvertisementsBizModel::OnToastTimerExpired() {
  // When the toast's time is up, it turns into the pendant if the record has a valid one;
  // otherwise the egg is hidden.
  if (HasValidEasterEggPendantInfo()) {
    ShowEasterEggPendant();
  } else {
    HideEasterEgg();
  }
}

void InmeetingAdvertisementsBizModel::OnPendantTimerExpired() {
  HideEasterEgg();
}

void InmeetingAdvertisementsBizModel::ClearAdvertisements() {
  if (!HasValidAdvertisementsEasterEgg()) {
    ADV_LOG(6) << "no ad to clear";
    return;
  }
  const std::string task_id = advertisement_info_.GetString("task_id");
  const std::string material_id = advertisement_info_.GetString("material_id");
  Variant ids = AdvertisementIdsMap(task_id, material_id);
  Variant result;
  framework::ModelImpl* model = OwnAdvertisementModel();
  // The local record is cleared only when the model confirms the delete. After a failed call the
  // record stays, and HasValidAdvertisementsEasterEgg still holds.
  if (model && model->Call(kInvokeCallDeleteAdvertisementInfo, &ids, &result)) {
    advertisement_info_ = Variant();
    ADV_LOG(6) << "finish clear ad: " << task_id << ", " << material_id;
    return;
  }
  ADV_LOG(1) << "clear ad fail, t_id: " << task_id << " m_id: " << material_id;
}

// Toast presentation --------------------------------------------------------

void InmeetingAdvertisementsBizModel::ShowEasterEggToast() {
  if (!HasValidAdvertisementsEasterEgg()) {
    ADV_LOG(1) << "advertisement_info_ not a map";
    return;
  }
  if (!EnableToShowEasterEggNow()) return;
  if (showing_state_ == kAdvShowToast) {
    ADV_LOG(6) << "ignore, showing adv toast";
    return;
  }
  // A trigger scene mismatch discards the advertisement: it is reported first, then its flags and
  // record are cleared.
  if (!EnableShowAdvOnSpecificTriggerScene()) {
    ADV_LOG(6) << "hide adv because trigger scene not match!";
    DiscardedAdvertisementDataReport();
    CleanDiscardedAdvertisementInfo();
    return;
  }
  const std::string task_id = advertisement_info_.GetString("task_id");
  const std::string material_id = advertisement_info_.GetString("material_id");
  Variant ids = AdvertisementIdsMap(task_id, material_id);
  Variant record;
  framework::ModelImpl* model = OwnAdvertisementModel();
  // The record is fetched again from the advertisement model by its two ids, and it replaces the
  // cached one.
  if (!model || !model->Call(kInvokeCallGetAdvertisementInfo, &ids, &record)) {
    ADV_LOG(1) << "get info fail, t_id: " << task_id << " m_id: " << material_id;
    return;
  }
  advertisement_info_ = record;
  // The replacement is validated again, since the fetched record may differ from the cached one.
  if (!HasValidAdvertisementsEasterEgg()) return;
  if (!HostAllowsOperatingContent(advertisement_info_)) return;
  // The host hears that the egg is showing before the toast's UI event is sent.
  NotifyEasterEggShowingState(true);
  ADV_LOG(6) << "ad info: " << VariantLogText(&advertisement_info_);

  EasterEggToastUIData data;
  data.SetContent(advertisement_info_.GetString("easter_egg_toast"));
  data.SetContentColor(advertisement_info_.GetString("easter_egg_toast_color"));
  data.SetLinkText(advertisement_info_.GetString("easter_egg_link"));
  data.SetLinkTextColor(advertisement_info_.GetString("easter_egg_link_color"));
  data.SetBackgroundColor(advertisement_info_.GetString("easter_egg_bg_color"));
  const std::string image_path =
      advertisement_info_.GetString("easter_egg_material_local_path");
  data.SetAnimationImgPath(image_path);
  data.SetAnimationImgFmt(ConvertImgFmtStrToFmt(
      advertisement_info_.GetString("easter_egg_material_fmt")));
  data.SetAdvLogoText(advertisement_info_.GetString("ad_logo_text"));
  data.SetAdvLogoTextColor(
      advertisement_info_.GetString("ad_logo_text_color", kDefaultLogoTextColor));
  if (image_path.empty()) {
    ADV_LOG(3) << "empty image path!";
  }

  // Marked before the event, so that an animation end reported inside it
  // already finds the toast entering.
  is_toast_entering_ = true;
  is_hide_pending_ = false;
  NotifyShowEasterEggToast(&data);
  has_shown_egg_ = true;
  // When no face was showing, a hide asked for inside the toast event is only deferred, because
  // the toast is entering. The record is then still present for this notice and the exposure
  // event.
  SendClientEventNotice(kClientEventShown);
  base::analytics::LogEventWithProperty(kToastExposureEvent, "task_id",
                                        task_id);
}

bool InmeetingAdvertisementsBizModel::EnableShowAdvOnSpecificTriggerScene() {
  bool result = true;
  // Scene 4 needs sign-in to be active, 3 needs rest to be active, and 5 needs exactly one user in
  // the meeting. A missing tc_type (0) or any other value allows the show.
  const int32_t tc = advertisement_info_.GetInt32("tc_type", 0);
  switch (tc) {
    case 4:
      result = is_sign_in_active_;
      break;
    case 3:
      result = is_rest_active_;
      break;
    case 5: {
      const int users = zorvan_common::utils::member::GetUserCount();
      ADV_LOG(6) << "[adv] in meeting user count: " << users;
      result = users == 1;
      break;
    }
    default:
      break;
  }
  ADV_LOG(6) << "[adv] enable show adv: " << result
             << ", on specific trigger scene: " << tc;
  return result;
}

// No retry brings a discarded advertisement back: the latch goes with it.
void InmeetingAdvertisementsBizModel::CleanDiscardedAdvertisementInfo() {
  ADV_LOG(6);
  is_hit_conflict_ = false;
  is_material_ready_ = false;
  is_rest_active_ = false;
  is_sign_in_active_ = false;
  // The timer is stopped before the record goes, so no expiry acts on a discarded egg.
  StopEasterEggTimer();
  ClearAdvertisements();
}

// The client event notice -----------------------------------------------------

void InmeetingAdvertisementsBizModel::SendClientEventNotice(int event_type) {
  // Without a valid record, no notice is sent.
  if (!HasValidAdvertisementsEasterEgg()) return;
  const std::string material_id = advertisement_info_.GetString("material_id");
  const std::string task_id = advertisement_info_.GetString("task_id");
  const std::string ad_type = advertisement_info_.GetString("ad_type");
  base::json::JsonValue content = base::json::JsonValue::Object();
  content.Set("material_id", material_id);
  content.Set("event_type", event_type);
  content.Set("task_id", task_id);
  content.Set("meeting_id", std::to_string(GetCurrentMeetingId()));
  Variant args = Variant::EmptyMap();
  args.Set("notice_type", ad_type);
  // The content is the styled JSON text encoded in base64. The meeting id travels as decimal text,
  // and the notice type is the record's ad_type string.
  args.Set("content", util::crypto::Encode64(content.ToStyledString()));
  if (framework::ModelImpl* model = OwnAdvertisementModel()) {
    // The call's result is not read, and without the model nothing is sent.
    model->Call(kInvokeCallFunMakeClientEventNotice, &args, nullptr);
  }
}

}  // namespace advertisements
