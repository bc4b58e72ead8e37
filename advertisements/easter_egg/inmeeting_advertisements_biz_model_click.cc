// What the user does to a shown easter egg: a click opens what the
// advertisement points to and collapses a toast into its pendant; the
// confirmation of an external app; the close.
//
// This file is part of the business model's source unit, whose log lines name
// the unit; set before any include, since the log header reads it.
#define ADV_LOG_SOURCE_FILE "inmeeting_advertisements_biz_model.cc"

#include <cstdint>
#include <string>

#include "advertisements/easter_egg/inmeeting_advertisements_biz_model.h"
#include "advertisements/module/log_writer.h"
#include "base/analytics/analytics.h"
#include "base/strings/number_text.h"
#include "zorvan_common/utils/sidebar.h"

namespace advertisements {

namespace {

using base::variant::Variant;
using TypedBizModel::InmeetingAdvertisements::AdvertisementsUITypeParams;
using TypedBizModel::InmeetingAdvertisements::OpenAdvertisementsParams;
using TypedBizModel::InmeetingAdvertisements::OpenMiniProgramUIData;
using TypedBizModel::InmeetingAdvertisements::OpenWebPageUIData;

// The advertisement's "redirect_type".
enum AdvRedirectType : uint32_t {
  kAdvRedirectNone = 0,
  kAdvRedirectWebPage = 1,
  kAdvRedirectUnsupported = 2,
  kAdvRedirectMiniProgram = 3,
  kAdvRedirectThirdApp = 4,
  kAdvRedirectAppbox = 5,
};

// Click hotspots on the toast; 3 is the pendant's image.
constexpr uint32_t kHotspotLinkText = 1;
constexpr uint32_t kHotspotToastImage = 2;

constexpr int kClientEventClosed = 2;

constexpr char kClickEvent[] = "e#meeting_easteregg_ad_click";
constexpr char kCloseEvent[] = "e#meeting_easteregg_ad_close";

}  // namespace

// A missing argument reads as hotspot 0. The task id is read before the
// pendant switch, which may end the display and clear the advertisement, so
// that the click is always reported with its advertisement.
bool InmeetingAdvertisementsBizModel::InvokeOpenAdvertisements(
    const Variant* params, Variant*) {
  if (!HasValidAdvertisementsEasterEgg() ||
      advertisement_info_.GetString("redirect_type", "").empty()) {
    ADV_LOG(1) << "advertisement_info_ is err";
    return false;
  }
  const uint32_t redirect = base::StringToNumber<uint32_t>(
      advertisement_info_.GetString("redirect_type", ""));
  ADV_LOG(6) << "redirect: " << redirect;
  switch (redirect) {
    case kAdvRedirectNone:
      ADV_LOG(1) << "unknown redirect_type";
      break;
    case kAdvRedirectWebPage:
      if (!OpenAdvertisementsByUrl()) return false;
      break;
    case kAdvRedirectUnsupported:
      ADV_LOG(6) << "not support";
      break;
    case kAdvRedirectMiniProgram:
      if (!OpenMoxiMiniProgram()) return false;
      break;
    case kAdvRedirectThirdApp:
      if (!HasValidThirdAppInfo()) {
        ADV_LOG(6) << "dont have valid third app info";
        return false;
      }
      NotifyShowOpenThirdAppAlert(nullptr);
      break;
    case kAdvRedirectAppbox:
      if (!OpenAppboxThirdApp()) return false;
      break;
    default:
      break;
  }

  const uint32_t hotspot = params ? OpenAdvertisementsParams::GetType(params) : 0;
  const std::string task_id = advertisement_info_.GetString("task_id");
  if ((hotspot == kHotspotLinkText || hotspot == kHotspotToastImage) &&
      HasValidEasterEggPendantInfo() && showing_state_ != kAdvShowPendant) {
    ADV_LOG(6) << "click toast then switch to pendant mode immediately";
    StopEasterEggTimer();
    ShowEasterEggPendant();
  }
  base::analytics::LogEventWithProperties(
      kClickEvent,
      {{"task_id", task_id}, {"easteregg_click_hotspot", std::to_string(hotspot)}});
  return true;
}

bool InmeetingAdvertisementsBizModel::OpenAdvertisementsByUrl() {
  if (!HasValidAdvertisementsEasterEgg()) {
    ADV_LOG(6) << "ignore";
    return false;
  }
  const std::string href = advertisement_info_.GetString("redirect_href");
  ADV_LOG(6) << "redirect_href: " << href;
  if (href.empty()) {
    ADV_LOG(1) << "redirect_href is empty";
    return false;
  }
  OpenWebPageUIData data;
  data.SetRedirectHref(href);
  NotifyOpenWebPage(&data);
  return true;
}

bool InmeetingAdvertisementsBizModel::OpenMoxiMiniProgram() {
  if (!HasValidAdvertisementsEasterEgg()) {
    ADV_LOG(6) << "ignore";
    return false;
  }
  const std::string id = advertisement_info_.GetString("mini_program_original_id");
  const std::string url =
      advertisement_info_.GetString("mini_program_original_url");
  if (id.empty() || url.empty()) {
    ADV_LOG(1) << "err ori_id: " << id << " ,ori_url: " << url;
    return false;
  }
  OpenMiniProgramUIData data;
  data.SetOriginalId(id);
  data.SetOriginalUrl(url);
  NotifyOpenMiniProgram(&data);
  return true;
}

bool InmeetingAdvertisementsBizModel::HasValidThirdAppInfo() {
  if (!HasValidAdvertisementsEasterEgg()) {
    ADV_LOG(6) << "ignore";
    return false;
  }
  return !advertisement_info_.GetString("app_u_link").empty() ||
         !advertisement_info_.GetString("app_deep_link").empty() ||
         !advertisement_info_.GetString("app_h5_link").empty();
}

bool InmeetingAdvertisementsBizModel::OpenAppboxThirdApp() {
  ADV_LOG(6) << "current open app id: " << current_open_app_id_;
  if (!HasValidAdvertisementsEasterEgg()) {
    ADV_LOG(6) << "ignore";
    return false;
  }
  if (!HasCachedThirdAppInfo(current_open_app_id_)) {
    ADV_LOG(3) << "invalid third-party app information";
    return false;
  }
  auto it = prestored_app_infos_.find(current_open_app_id_);
  if (it == prestored_app_infos_.end()) {
    ADV_LOG(3) << "data exception";
    return false;
  }
  const Variant info = zorvan_common::utils::ConvertToIMShareAppInfo(it->second);
  zorvan_common::utils::sidebar::OpenAppWithAppInfo(info, nullptr, false, "",
                                                    nullptr);
  return true;
}

// The external app is not opened: the confirmation still answers true.
bool InmeetingAdvertisementsBizModel::InvokeConfirmOpenThirdApp(const Variant*,
                                                                Variant*) {
  ADV_LOG(6) << "do open third app";
  OpenThirdApp();
  return true;
}

bool InmeetingAdvertisementsBizModel::OpenThirdApp() { return false; }

bool InmeetingAdvertisementsBizModel::InvokeClickCloseEasterEgg(
    const Variant* params, Variant*) {
  if (!params || !params->IsMap()) {
    ADV_LOG(1) << "param is err";
    return false;
  }
  const uint32_t ui_type = AdvertisementsUITypeParams::GetType(params);
  // Read before the hide clears the advertisement.
  const std::string task_id = advertisement_info_.GetString("task_id");
  ADV_LOG(6) << "close egg task id: " << task_id << " by: " << ui_type;
  SendClientEventNotice(kClientEventClosed);
  StopEasterEggTimer();
  HideEasterEgg();
  if (ui_type == 0) {
    ADV_LOG(1) << "ui type err";
    return true;
  }
  base::analytics::LogEventWithProperties(
      kCloseEvent,
      {{"task_id", task_id}, {"easteregg_close_hotspot", std::to_string(ui_type)}});
  return true;
}

}  // namespace advertisements
