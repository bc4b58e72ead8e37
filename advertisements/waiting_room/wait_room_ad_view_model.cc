/*
 * Shows the waiting-room advertisement that the in-meeting advertisements model caches, as a UI
 * data property for the media view, plus a mask colour property that follows the app theme and an
 * ability-config value. An attach shows the current cache at once, then subscribes to the
 * advertisement model's query-complete event, the host meeting model's join-complete event and the
 * host theme model's change event, and registers as config delegate. A detach undoes each of these
 * and asks the advertisement model to clear its cache; the destructor undoes them only when no
 * detach came. Each shown update stores the cache in ad_info_, which later feeds the analytics and
 * business reports of the view's actions. Visibility changes go out as maps through the
 * advertisement model's notify call.
 */
#include "advertisements/waiting_room/wait_room_ad_view_model.h"

#include <string>
#include <vector>

#include "advertisements/inmeeting_model/inmeeting_advertisements_model.h"
#include "advertisements/module/advertisements_module.h"
#include "advertisements/module/host_helpers.h"
#include "advertisements/module/log_writer.h"
#include "advertisements/module/web_address.h"
#include "advertisements/waiting_room/util.h"
#include "base/analytics/analytics.h"
#include "framework/model/model_impl.h"
#include "framework/module/module_runtime.h"
#include "framework/module/module_service.h"
#include "zorvan/navigate_params.h"
#include "zorvan/web_page.h"
#include "zorvan_common/utils/ability_switch.h"
#include "zorvan_common/utils/business_report.h"
#include "zorvan_common/utils/ui_utils.h"
#include "zorvan_common/utils/web.h"
#include "zorvansdk/ability_config_key.h"
#include "zorvansdk/utils/service.h"

namespace advertisements {
namespace {

namespace business_report = zorvan_common::utils::business_report;
using base::variant::Variant;

constexpr int kHostMeetingModelId = 514;
constexpr unsigned kHostMeetingJoinCompleteEvent = 1;
constexpr int kHostThemeModelId = 10074;
constexpr unsigned kHostThemeChangedEvent = 0;
constexpr int kLightTheme = 1;

constexpr char kReportType[] = "wait_room_ad";
constexpr char kExposureEvent[] = "e#waitingroom_ad_exposure";
constexpr char kCloseEvent[] = "e#waitingroom_ad_close";
constexpr char kClickEvent[] = "e#waitingroom_ad_click";

constexpr char kDefaultMaskColor[] = "#0D000000";
constexpr char kLightMaskColor[] = "#00000000";
constexpr char kLogoColor[] = "#CCFFFFFF";
constexpr char kDefaultLinkColor[] = "#FFFFFF";

constexpr char kMaskColorGroup[] = "operating_activitie";
constexpr char kMaskColorKey[] = "operating_activities_dark_mode_mask_color";

// Returns the host runtime's model with this id; without the module service a null runtime is
// passed on.
framework::ModelImpl* HostModel(int model_id) {
  framework::module::IModuleService* service =
      framework::module::GetModuleService();
  return GetRuntimeModel(service ? service->GetHostModuleRuntime() : nullptr,
                         model_id);
}

// The cache's numbers may come in either integer width.
std::string DecimalOf(const Variant& map, const char* key) {
  // A missing key reads as 0, so a report carries "0" rather than an empty id; task_id 42 gives
  // "42".
  return std::to_string(map.GetInteger(key, 0));
}

}  // namespace

WaitRoomAdViewModel::WaitRoomAdViewModel() = default;

WaitRoomAdViewModel::~WaitRoomAdViewModel() {
  // A detach clears subscribed_, so after a normal attach and detach nothing is unregistered a
  // second time here.
  if (!subscribed_) return;
  UnsubscribeRuntimeModelEvents(GetAdvertisementsModuleRuntime(),
                                kInmeetingAdvertisementsModelId, Observer());
  UnsubscribeModelEvents(kHostMeetingModelId, Observer());
  UnsubscribeModelEvents(kHostThemeModelId, Observer());
  if (zorvansdk::AbilityConfigService* service =
          zorvansdk::utils::service::GetAbilityConfigService()) {
    service->UnregisterAbilityConfigDelegate(this, kMaskColorGroup,
                                             kMaskColorKey);
  }
  subscribed_ = false;
}

unsigned long WaitRoomAdViewModel::Observer() const {
  // The object's address serves as the subscriber token; every subscribe and unsubscribe passes
  // the same value, so each model finds this view model's callbacks by it.
  return reinterpret_cast<unsigned long>(this);
}

// Attach and detach ----------------------------------------------------------

void WaitRoomAdViewModel::OnViewAttached(const Variant* params) {
  ExtensionViewModelT::OnViewAttached(params);
  // The default mask colour is set before the first update, because that update sets the mask
  // property before the config delegate is registered.
  mask_color_ = kDefaultMaskColor;
  // The cache as it stands now is shown before any event arrives; later answers come through the
  // query-complete subscription.
  DoUpDateUi();
  // Set even when no model or service is found, so the destructor still runs its unregistering
  // calls.
  subscribed_ = true;

  if (framework::ModelImpl* model = GetRuntimeModel(
          GetAdvertisementsModuleRuntime(), kInmeetingAdvertisementsModelId)) {
    // Each recorded subscription is cleared by the matching RecordClearSubscribe in the detach.
    RecordSubscribe(this, model, Observer());
    model->Subscribe(kQueryWaitRoomAdInfoComplete, Observer(),
                     [this](const Variant* payload) {
                       OnEventQueryWaitRoomAdInfoComplete(payload);
                     });
  }
  if (framework::ModelImpl* meeting = HostModel(kHostMeetingModelId)) {
    RecordSubscribe(this, meeting, Observer());
    meeting->Subscribe(
        kHostMeetingJoinCompleteEvent, Observer(),
        [this](const Variant* payload) { OnEventJoinComplete(payload); });
  }
  if (framework::ModelImpl* theme = HostModel(kHostThemeModelId)) {
    RecordSubscribe(this, theme, Observer());
    theme->Subscribe(
        kHostThemeChangedEvent, Observer(),
        [this](const Variant* payload) { OnEventThemeChanged(payload); });
  }
  if (zorvansdk::AbilityConfigService* service =
          zorvansdk::utils::service::GetAbilityConfigService()) {
    // Only the mask-colour key of its group is registered; its changes arrive in
    // OnAbilityConfigChanged.
    service->RegisterAbilityConfigDelegate(
        this, {zorvansdk::AbilityConfigKey(kMaskColorGroup, kMaskColorKey,
                                           false)});
  }
}

void WaitRoomAdViewModel::OnViewDetached() {
  if (framework::ModelImpl* model = UnsubscribeRuntimeModelEvents(
          GetAdvertisementsModuleRuntime(), kInmeetingAdvertisementsModelId,
          Observer())) {
    RecordClearSubscribe(model);
  }
  if (framework::ModelImpl* meeting =
          UnsubscribeModelEvents(kHostMeetingModelId, Observer())) {
    RecordClearSubscribe(meeting);
  }
  // The cached advertisement is dropped while no view is attached; no result is read.
  CallAdvertisementModel(kInvokeCallFunClearCacheWaitRoomAdInfo, nullptr,
                         nullptr);
  if (framework::ModelImpl* theme =
          UnsubscribeModelEvents(kHostThemeModelId, Observer())) {
    RecordClearSubscribe(theme);
  }
  if (zorvansdk::AbilityConfigService* service =
          zorvansdk::utils::service::GetAbilityConfigService()) {
    service->UnregisterAbilityConfigDelegate(this, kMaskColorGroup,
                                             kMaskColorKey);
  }
  subscribed_ = false;
  // Reset so that the first hidden update after a new attach sends no visibility broadcast.
  last_update_shown_ = false;
  // The base class is detached last, after this view model's own registrations are undone.
  ExtensionViewModelT::OnViewDetached();
}

// The UI data ---------------------------------------------------------------

void WaitRoomAdViewModel::DoUpDateUi() {
  Variant cache;
  // When the call is skipped, cache keeps its default value; the branch below goes on only with a
  // map.
  CallAdvertisementModel(kInvokeCallFunGetWaitRoomAdInfo, nullptr, &cache);

  Variant ui = Variant::EmptyMap();
  const std::string error_text =
      GetAssetLocalizedString(kWaitRoomAdVideoErrorAsset);
  // The error text is set in both branches, so even the hidden UI data carries it.
  ui.Set(WaitRoomAdUiDataFields_kStringVideoErrorText, error_text);
  const bool enabled = GetConfigBool("meeting", "waiting_room_ad_switch", false);
  const bool under_review =
      zorvan_common::utils::abilityswitch::IsUnderReviewByStore();

  // Any one of these hides: no map from the cache, the "meeting" switch off or missing (false by
  // default), or store review on.
  if (!cache.IsMap() || !enabled || under_review) {
    ui.Set(WaitRoomAdUiDataFields_kBooleanShowAdvertisement, false);
    SetPropValue(kPropWaitRoomAdUiData, ui);
    ADV_LOG(6) << "no rooms adv, " << "is_waiting_room_ad_enable=" << enabled
               << "appstore_review_switch_on=" << under_review
               << "result_is_map=" << cache.IsMap();
    // Media of an earlier update may be on screen; the first hidden update
    // has nothing to take down.
    if (last_update_shown_) {
      last_update_shown_ = false;
      Variant visibility = Variant::EmptyMap();
      visibility.Set(WaitRoomAdUiDataFields_kBooleanShowAdvertisement, false);
      NotifyVisibility(visibility);
    }
    return;
  }

  // Only shown updates replace ad_info_; reports after a hidden update still name the last shown
  // advertisement.
  ad_info_ = cache;
  ui.Set(WaitRoomAdUiDataFields_kBooleanShowAdvertisement, true);
  // Only the string "1" shows the corner mark; a missing key reads "0" and hides it.
  ui.Set(WaitRoomAdUiDataFields_kBooleanIsShowCornerMark,
         cache.GetString("is_need_ad_logo", "0") == "1");
  ui.Set(WaitRoomAdUiDataFields_kStringLogoColor, kLogoColor);
  ui.Set(WaitRoomAdUiDataFields_kStringLogoText,
         GetAssetLocalizedString(kWaitRoomAdLogoTextAsset));
  ui.Set(WaitRoomAdUiDataFields_kStringRedirectHref,
         cache.GetString("waiting_room_redirect_href"));
  ui.Set(WaitRoomAdUiDataFields_kStringAppOriginalId,
         cache.GetString("waiting_room_app_original_id"));
  ui.Set(WaitRoomAdUiDataFields_kStringAppOriginalUrl,
         cache.GetString("waiting_room_app_original_url"));
  ui.Set(WaitRoomAdUiDataFields_kStringRedirectType,
         cache.GetString("waiting_room_redirect_type"));
  ui.Set(WaitRoomAdUiDataFields_kStringAdType,
         cache.GetString("waiting_room_ad_type"));
  // Without a link text in the cache the localized asset text is used; the colour falls back to
  // white.
  ui.Set(WaitRoomAdUiDataFields_kStringLinkText,
         cache.GetString("waiting_room_link",
                         GetAssetLocalizedString(kWaitRoomAdLinkTextAsset)));
  ui.Set(WaitRoomAdUiDataFields_kStringLinkColor,
         cache.GetString("waiting_room_link_color", kDefaultLinkColor));
  // The package's local picture wins by its key alone, even when empty. The
  // answer's own picture comes from the backend, and the image view reads
  // any local file it names: only a web address is kept, anything else is
  // an empty picture and shows the failure picture.
  std::string answer_picture = cache.GetString("waiting_room_picture_material");
  if (!IsWebAddress(answer_picture)) answer_picture.clear();
  // Has, not emptiness, decides: an empty local picture key still wins over a web picture from the
  // answer.
  ui.Set(WaitRoomAdUiDataFields_kStringPicMaterial,
         cache.Has("res_waiting_room_picture_material")
             ? cache.GetString("res_waiting_room_picture_material")
             : answer_picture);
  // An empty material makes an empty page address, which the media view treats as a failed load.
  ui.Set(WaitRoomAdUiDataFields_kStringVideoMaterial,
         MakeWaitingRoomMediaPageUrl(
             cache.GetString("waiting_room_video_material"),
             cache.GetInteger("id", 0), cache.GetInteger("task_id", 0)));
  SetPropValue(kPropWaitRoomAdUiData, ui);
  // Recorded only after the shown UI data is set, so a later hidden update knows to broadcast.
  last_update_shown_ = true;

  UpdateMaskColor();
  // Each shown update counts as an exposure: two query-complete answers that both show give two
  // exposure events and reports.
  base::analytics::LogEventWithProperty(kExposureEvent, "task_id",
                                        DecimalOf(ad_info_, "task_id"));
  ReportWaitRoomAdEvent(1);
  business_report::CommonParams params;
  FillReportCommonParams(params);
  business_report::ReportBannerExposure(kReportType, params);
}

void WaitRoomAdViewModel::UpdateMaskColor() {
  // Light theme always gets the transparent mask; otherwise the config colour is used, e.g.
  // "#33000000" in dark theme.
  const bool is_light_mode =
      zorvan_common::utils::GetAppThemeType() == kLightTheme;
  ADV_LOG(6) << "is_light_mode=" << is_light_mode
             << ", mask_color_=" << mask_color_;
  SetPropValue(kPropWaitRoomAdMaskColor,
               Variant(is_light_mode ? std::string(kLightMaskColor)
                                     : mask_color_));
}

void WaitRoomAdViewModel::OnAbilityConfigChanged(
    const zorvansdk::AbilityConfigKey&) {
  // The key is not read: the one registered key is fetched again, with the default colour when it
  // is missing.
  const std::string color =
      GetConfigString(kMaskColorGroup, kMaskColorKey, kDefaultMaskColor);
  ADV_LOG(6) << "new_color=" << color;
  // An unchanged colour sets no property.
  if (color == mask_color_) return;
  mask_color_ = color;
  UpdateMaskColor();
}

// Events ----------------------------------------------------------------------

void WaitRoomAdViewModel::OnEventQueryWaitRoomAdInfoComplete(
    const Variant* payload) {
  ADV_LOG(6) << "query_wait_room_ad_info_complete";
  // The payload is only tested for null; the UI data is read anew from the cache.
  if (!payload) {
    ADV_LOG(6) << "no rooms adv, ad info is null";
    return;
  }
  DoUpDateUi();
}

void WaitRoomAdViewModel::OnEventJoinComplete(const Variant*) {
  ADV_LOG(6) << "join compelete";
  Variant control = Variant::EmptyMap();
  // The media view disposes its web page on this reset flag, so the video stops once the meeting
  // is joined.
  control.Set(WaitRoomAdMediaControlDataFields_kBooleanIsReset, true);
  SetPropValue(kPropWaitRoomAdMediaControlData, control);
  Variant visibility = Variant::EmptyMap();
  visibility.Set(WaitRoomAdUiDataFields_kBooleanShowAdvertisement, false);
  NotifyVisibility(visibility);
}

void WaitRoomAdViewModel::OnEventThemeChanged(const Variant*) {
  UpdateMaskColor();
}

// Actions ---------------------------------------------------------------------

void WaitRoomAdViewModel::HandleAction(int action, const Variant* params) {
  // Every action is logged for statistics first, unknown ones included, which are then ignored.
  LogActionStatisticsReport(params);
  switch (action) {
    case kActionAdvertisementShown:
      HandleAdvertisementShown(params);
      break;
    case kActionCloseAdvertisement:
      HandleCloseAdvertisement(params);
      break;
    case kActionCheckAdvertisementInfo:
      HandleCheckAdvertisementInfo(params);
      break;
    default:
      break;
  }
}

void WaitRoomAdViewModel::HandleAdvertisementShown(const Variant*) {
  // The shown and close actions both report event type 2.
  ReportWaitRoomAdEvent(2);
  Variant visibility = Variant::EmptyMap();
  visibility.Set(WaitRoomAdUiDataFields_kBooleanShowAdvertisement, true);
  NotifyVisibility(visibility);
}

void WaitRoomAdViewModel::HandleCloseAdvertisement(const Variant*) {
  ReportWaitRoomAdEvent(2);
  ADV_LOG(6) << "close waiting room ad";
  Variant visibility = Variant::EmptyMap();
  visibility.Set(WaitRoomAdUiDataFields_kBooleanShowAdvertisement, false);
  // The hidden broadcast also carries the localized error text.
  visibility.Set(WaitRoomAdUiDataFields_kStringVideoErrorText,
                 GetAssetLocalizedString(kWaitRoomAdVideoErrorAsset));
  NotifyVisibility(visibility);
  base::analytics::LogEventWithProperty(kCloseEvent, "task_id",
                                        DecimalOf(ad_info_, "task_id"));
  business_report::CommonParams params;
  FillReportCommonParams(params);
  business_report::ReportBannerClick(kReportType, params,
                                     business_report::kClickTypeAdClose);
}

void WaitRoomAdViewModel::HandleCheckAdvertisementInfo(const Variant*) {
  // The address of the last shown advertisement; none shown yet gives an empty string.
  const std::string href = ad_info_.GetString("waiting_room_redirect_href");
  if (href.empty()) {
    ADV_LOG(6) << "url nil";
    return;
  }
  // The address comes from the backend: only a web page is opened, whatever
  // else the host's check would accept.
  if (!zorvan_common::utils::web::IsUrlValid(href) || !IsWebAddress(href)) {
    ADV_LOG(6) << "url is not a web address, not opened";
    return;
  }
  // Opened only after both checks pass, and only then are the click event and report sent.
  zorvan::OpenWebPage(href, context(), false, nullptr, zorvan::NavigateParams{});
  base::analytics::LogEventWithProperty(kClickEvent, "task_id",
                                        DecimalOf(ad_info_, "task_id"));
  business_report::CommonParams params;
  FillReportCommonParams(params);
  business_report::ReportBannerClick(kReportType, params,
                                     business_report::kClickTypeClick);
}

// Reports and model calls -----------------------------------------------------

void WaitRoomAdViewModel::ReportWaitRoomAdEvent(int event_type) {
  Variant args = Variant::EmptyMap();
  args.Set("event_type", event_type);
  // The event type is passed as given; no result is read.
  CallAdvertisementModel(kInvokeCallFunReportWaitRoomAdInfo, &args, nullptr);
}

void WaitRoomAdViewModel::FillReportCommonParams(
    business_report::CommonParams& params) {
  // Names cross over: params.id takes task_id and business_id takes id, so task_id 42 and id 7
  // give id "42" and business_id "7".
  params.id = DecimalOf(ad_info_, "task_id");
  params.name = ad_info_.GetString("task_name");
  params.business_id = DecimalOf(ad_info_, "id");
}

bool WaitRoomAdViewModel::CallAdvertisementModel(int call_id,
                                                 const Variant* args,
                                                 Variant* result) {
  framework::ModelImpl* model = GetRuntimeModel(
      GetAdvertisementsModuleRuntime(), kInmeetingAdvertisementsModelId);
  // result is written only by a found model, so callers read it only when true.
  return model && model->Call(call_id, args, result);
}

void WaitRoomAdViewModel::NotifyVisibility(const Variant& visibility) {
  // The visibility map goes to the advertisement model; no result is read.
  CallAdvertisementModel(kInvokeCallFunNotifyWaitRoomAdVisibility, &visibility,
                         nullptr);
}

}  // namespace advertisements
