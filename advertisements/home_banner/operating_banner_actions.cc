// The action side of the banner's view model: where a click on the banner
// leads, what a close tells the host, and the image-loaded notice.
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "advertisements/home_banner/banner_host_models.h"
#include "advertisements/home_banner/operating_banner_view_model.h"
#include "advertisements/module/log_writer.h"
#include "advertisements/module/web_address.h"
#include "base/analytics/analytics.h"
#include "framework/extension/extension.h"
#include "framework/model/model_impl.h"
#include "framework/module/navigator.h"
#include "zorvan/navigate_params.h"
#include "zorvan/web_page.h"
#include "zorvan_common/utils/analytics.h"
#include "zorvan_common/utils/business_report.h"
#include "zorvan_common/utils/company_contacts.h"

namespace advertisements {

namespace {

using base::variant::Variant;

// Scheme type 1 opens scheme_ in the in-client browser and type 2 pushes it as a page onto the
// stack numbered 1; any other type is only logged.
constexpr int kSchemeTypeWebBrowser = 1;
constexpr int kSchemeTypeInternalPage = 2;
constexpr int kMainPageStack = 1;
// A click is handled, and recorded as the last one, only when IsHitActionThreshold answers false
// for this threshold.
constexpr unsigned long kClickThresholdMs = 300;
constexpr char kCompanyContactInvitePage[] =
    "zorvan://page/company_contact_invite";

}  // namespace

void OperatingBannerViewModel::HandleAction(int action, const Variant* params) {
  // The statistics id is logged for every action, including unknown ones and suppressed clicks.
  if (params && params->IsMap() && params->Has("statistics_report_id")) {
    zorvan_common::utils::analytics::LogEvent(
        params->Get("statistics_report_id")->AsString());
  }
  switch (action) {
    case kActionBannerImageLoaded:
      HandleImageLoaded(params);
      break;
    case kActionBannerClose:
      HandleClose(params);
      break;
    case kActionBannerClick:
      if (!IsHitActionThreshold(kActionBannerClick, params, kClickThresholdMs)) {
        // Recording comes before HandleClick, so it holds even when the click routes nowhere.
        RecordLastAction4Threshold(kActionBannerClick);
        HandleClick(params);
      }
      break;
    default:
      break;
  }
}

void OperatingBannerViewModel::HandleClick(const Variant*) {
  // With no scheme nothing opens and no click is reported.
  if (scheme_.empty()) {
    ADV_LOG(3) << "empty scheme";
    return;
  }
  Variant page_params = Variant::EmptyMap();
  if (scheme_type_ == kSchemeTypeInternalPage) {
    ADV_LOG(6) << "route to internal page, scheme = " << scheme_;
    page_params.Set("from", "operating_banner_router_flag");
    // The invite page goes through company contacts instead of the navigator, and returns before
    // any click report.
    if (TryRouteCompanyContactInvite(scheme_)) return;
    framework::module::Navigator::Of(
        context(), static_cast<framework::PageStack>(kMainPageStack))
        .Push(scheme_, page_params);
  } else if (scheme_type_ == kSchemeTypeWebBrowser) {
    ADV_LOG(6) << "route to internal web browser, url = " << scheme_;
    // A rejected address, or size type 4, returns false and so skips the click report.
    if (!OpenInWebBrowser()) return;
  } else {
    ADV_LOG(1) << "unsupported scheme type: " << scheme_type_;
  }
  // Also reached for an unsupported scheme type, which is reported as a click even though nothing
  // opened.
  ReportClick(/*close=*/false);
}

// Only web addresses open in the in-client browser; anything else (a local
// file, script, another program's protocol) could come from backend data.
bool OperatingBannerViewModel::OpenInWebBrowser() {
  if (!IsWebAddress(scheme_)) {
    ADV_LOG(3) << "not an http(s) address, not opened";
    return false;
  }
  Variant options = Variant::EmptyMap();
  // Options apply only with resizing enabled; types 1 and 2 send window size type 0 and 1
  // respectively, in a fixed-size window.
  if (enable_browser_resize_) {
    switch (browser_size_type_) {
      case 1:
      case 2:
        options.Set("wnd_size_type", browser_size_type_ == 1 ? 0 : 1);
        options.Set("show_max_btn", false);
        options.Set("fix_size", true);
        options.Set("show_operation_frame", true);
        break;
      case 3:
        options.Set("wnd_size_maximized", true);
        break;
      case 4:
        // The plain form: no options, default navigation, nothing reported.
        zorvan::OpenWebPage(scheme_, context(), false, nullptr,
                            zorvan::NavigateParams());
        return false;
      default:
        ADV_LOG(4) << "unsupported web browser size type: "
                   << browser_size_type_;
        break;
    }
  }
  zorvan::NavigateParams params;
  params.source = "main_view_banner";
  zorvan::OpenWebPage(scheme_, context(), true, &options, std::move(params));
  return true;
}

bool OperatingBannerViewModel::TryRouteCompanyContactInvite(
    const std::string& scheme) {
  if (scheme != kCompanyContactInvitePage) return false;
  zorvan_common::utils::company_contacts::CompanyContactInviteMember(
      context(), "zorvan://page/home");
  ADV_LOG(6) << "go to invite org member";
  return true;
}

void OperatingBannerViewModel::HandleClose(const Variant*) {
  // A missing content model skips the cache clear, but closed_ is still set and the close is still
  // reported.
  if (framework::ModelImpl* content = HostModel(kHostOperatingContentModelId)) {
    Variant args;
    args.Set("id", id_);
    args.Set("bm_id", bm_id_);
    args.Set("clear_cache", true);
    content->Call(kOperatingContentCallClearBanner, &args, nullptr);
  }
  // closed_ stops LifecycleStateChanged from asking for the banner again.
  closed_ = true;
  ReportClick(/*close=*/true);
}

void OperatingBannerViewModel::ReportClick(bool close) {
  namespace report = zorvan_common::utils::business_report;
  base::analytics::LogEventWithProperties(
      "e#main#banner#click",
      {{"task_id", std::to_string(id_)}, {"click_type", close ? "0" : "1"}});
  report::ReportBannerClick(
      "home_banner", report::CommonParams(id_, bm_id_, name_),
      close ? report::kClickTypeClose : report::kClickTypeClick);
}

void OperatingBannerViewModel::HandleImageLoaded(const Variant* params) {
  std::shared_ptr<framework::IExtensionInterface> extension =
      GetExtension().lock();
  // The extension is held weakly, so a gone extension or missing params drops the notice.
  if (!extension || !params) return;
  framework::extension::ExtensionImpl* impl = extension->AsExtensionImpl();
  zorvan::ModuleExtension* module_extension =
      impl ? impl->AsModuleExtension() : nullptr;
  if (!module_extension) return;
  Variant command = Variant::EmptyMap();
  // The command carries the sender's extension id along with the load result and the image size.
  command.Set("from_extension_id", module_extension->GetExtensionId());
  command.Set("success", params->GetBoolean("success"));
  command.Set("width", params->GetInt32("width"));
  command.Set("height", params->GetInt32("height"));
  module_extension->ExecuteCommand("BannerImageLoadedCommand", &command);
}

}  // namespace advertisements
