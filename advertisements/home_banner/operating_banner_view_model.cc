/*
 * Turns the host's banner data for one slot (bm_id) into the states and UI data that the banner
 * layout binds to. On attach it subscribes to banner and theme events and pulls the current banner
 * once. Each banner for the slot fills the fields that the click and close actions read, is
 * flattened into kPropBannerShow and is stored in banner_data_. InitState derives the colour
 * states from banner_data_ and is_dark_, so either a new banner or a theme change recolours the
 * banner. Detach and destruction unsubscribe under this object's address.
 */
#include "advertisements/home_banner/operating_banner_view_model.h"

#include <memory>
#include <string>
#include <utility>

#include "advertisements/home_banner/banner_host_models.h"
#include "advertisements/inmeeting_model/log_json_text.h"
#include "advertisements/module/host_helpers.h"
#include "advertisements/module/log_writer.h"
#include "base/analytics/analytics.h"
#include "base/location.h"
#include "base/net/url.h"
#include "framework/model/model_impl.h"
#include "klui/kl_value.h"
#include "zorvan_common/utils/business_report.h"
#include "zorvan_common/utils/ui_utils.h"

namespace advertisements {

namespace {

using base::variant::Variant;

// Used when no colour can be found or the one found is empty.
constexpr char kTransparent[] = "#00000000";
constexpr int kThemeDark = 2;
// Compared with GetMainUIStyle to choose the wide image.
constexpr int kWideMainUIStyle = 1;

// UI data keys of kPropBannerShow.
constexpr char kIntegerId[] = "OperatingBannerBannerShowFields_kIntegerId";
constexpr char kStringDesc[] = "OperatingBannerBannerShowFields_kStringDesc";
constexpr char kStringImgUrl[] = "OperatingBannerBannerShowFields_kStringImgUrl";
constexpr char kStringWideImgUrl[] =
    "OperatingBannerBannerShowFields_kStringWideImgUrl";
constexpr char kBooleanCloseable[] =
    "OperatingBannerBannerShowFields_kBooleanCloseable";
constexpr char kStringPicMd5[] = "OperatingBannerBannerShowFields_kStringPicMd5";
constexpr char kBooleanIsOldBanner[] =
    "OperatingBannerBannerShowFields_kBooleanIsOldBanner";
constexpr char kBooleanIsCenterIconBanner[] =
    "OperatingBannerBannerShowFields_kBooleanIsCenterIconBanner";
constexpr char kBooleanWholeBannerClickable[] =
    "OperatingBannerBannerShowFields_kBooleanWholeBannerClickable";

// The text keys of a new banner, UI key and banner key, in the UI data's
// order.
constexpr struct {
  const char* ui;
  const char* banner;
} kNewBannerTexts[] = {
    {"OperatingBannerBannerShowFields_kStringBannerCenterIconUrl",
     "banner_center_icon_url"},
    {"OperatingBannerBannerShowFields_kStringBannerBgUrl", "banner_bg_url"},
    {"OperatingBannerBannerShowFields_kStringBannerRightIconUrl",
     "banner_right_icon_url"},
    {"OperatingBannerBannerShowFields_kStringTitle", "title"},
    {"OperatingBannerBannerShowFields_kStringTitleColor", "title_color"},
    {"OperatingBannerBannerShowFields_kStringContent", "content"},
    {"OperatingBannerBannerShowFields_kStringContentColor", "content_color"},
    {"OperatingBannerBannerShowFields_kStringDetail", "detail"},
    {"OperatingBannerBannerShowFields_kStringDetailColor", "detail_color"},
    {"OperatingBannerBannerShowFields_kStringDetailBackgroundColor",
     "detail_background_color"},
};

// Each state's colour is read from the banner under its key, with "_dark" appended in the dark
// theme.
constexpr struct {
  int state;
  const char* key;
} kColourStates[] = {
    {kStateBannerBgColor, "banner_bg_color"},
    {kStateBannerTitleColor, "title_color"},
    {kStateBannerContentColor, "content_color"},
    {kStateBannerDetailColor, "detail_color"},
};

// The same key subscribes and unsubscribes, so both calls must come from the same object address.
unsigned long ObserverOf(const void* object) {
  return reinterpret_cast<unsigned long>(object);
}

// The value of the "md5" query parameter; empty when the address does not
// parse or has none.
std::string PictureMd5(const std::string& address) {
  // ApplyMaxImageForWideStyle recomputes this when it swaps the image address.
  return base::net::URL::From(address).GetQueryValue("md5");
}

bool IsDarkTheme() {
  return zorvan_common::utils::GetAppThemeType() == kThemeDark;
}

}  // namespace

OperatingBannerViewModel::OperatingBannerViewModel()
    : is_dark_(CreateState(false)),
      banner_data_(CreateState(base::variant::Variant())) {}

OperatingBannerViewModel::~OperatingBannerViewModel() {
  // The host detaches a view before it destroys the view model; should it
  // not, no host event may reach a destroyed view model.
  UnsubscribeModelEvents(kHostOperatingContentModelId, ObserverOf(this));
  UnsubscribeModelEvents(kHostThemeModelId, ObserverOf(this));
}

void OperatingBannerViewModel::OnViewCreated(const Variant* params) {
  ExtensionViewModelT::OnViewCreated(params);
  // Read after the base call; no params give slot 0.
  bm_id_ = params ? params->GetInt32("bm_id") : 0;
}

void OperatingBannerViewModel::InitState() {
  for (const auto& colour : kColourStates) {
    const std::string key = colour.key;
    // Zipping is_dark_ with banner_data_ recomputes the colour whenever either changes. The key is
    // copied into the lambda because the loop's string ends with each iteration.
    KLValue<std::string> resolved = KLOperators::Zip<std::string, bool, Variant>(
        KLValue<bool>(is_dark_), KLValue<Variant>(banner_data_),
        [key](const bool& is_dark, const Variant& data) {
          return ResolveThemeColor(key, is_dark, data);
        },
        0);
    SetState(colour.state, resolved.TakeObservable());
  }
  // Set after the derived states exist, so they see the real theme.
  is_dark_->SetIfNotEqual(Variant(IsDarkTheme()));
  KLValue<bool> is_light =
      KLValue<bool>(is_dark_).Map<bool>([](const bool& dark) { return !dark; }, 0);
  SetState(kStateBannerIsLightTheme, is_light.TakeObservable());
}

std::string OperatingBannerViewModel::ResolveThemeColor(const std::string& key,
                                                        bool is_dark,
                                                        const Variant& data) {
  // Dark prefers key_dark, then key; with neither, or with data that is not a map, the result is
  // transparent. A present but empty key_dark also gives transparent and does not fall back to
  // key.
  const std::string themed = is_dark ? key + "_dark" : key;
  std::string colour;
  if (data.IsMap()) {
    if (data.Has(themed)) {
      colour = data.GetString(themed);
    } else if (data.Has(key)) {
      colour = data.GetString(key);
    } else {
      colour = kTransparent;
    }
  }
  // The text goes to the layout as the banner has it: the layout's parse
  // draws text that is no colour as transparent.
  if (colour.empty()) return kTransparent;
  return colour;
}

void OperatingBannerViewModel::OnViewAttached(const Variant* params) {
  ExtensionViewModelT::OnViewAttached(params);
  const unsigned long observer = ObserverOf(this);
  using Callback = framework::ModelImpl::EventCallback;
  if (!HostModelProvider()) return;
  if (framework::ModelImpl* content = HostModel(kHostOperatingContentModelId)) {
    // RecordSubscribe comes before each subscription and is paired with RecordClearSubscribe on
    // detach.
    RecordSubscribe(this, content, observer);
    content->SubscribeWithLocation(
        kOperatingContentBannerEvent, observer,
        std::make_unique<Callback>(
            [this](const Variant* banner) { OnEventBannerAvailable(banner); }),
        base::Location(__FILE__, __LINE__));
  }
  if (!HostModelProvider()) return;
  if (framework::ModelImpl* theme = HostModel(kHostThemeModelId)) {
    RecordSubscribe(this, theme, observer);
    theme->SubscribeWithLocation(
        kThemeChangedEvent, observer,
        std::make_unique<Callback>(
            [this](const Variant* payload) { OnEventThemeChanged(payload); }),
        base::Location(__FILE__, __LINE__));
  }
  // Pulled after subscribing, so a banner the host already holds is shown without waiting for an
  // event; it passes through the same bm_id filter.
  if (framework::ModelImpl* content = HostModel(kHostOperatingContentModelId)) {
    Variant args;
    args.Set("bm_id", bm_id_);
    Variant result;
    content->Call(kOperatingContentCallGetBanner, &args, &result);
    if (result.IsMap()) OnEventBannerAvailable(&result);
  }
}

void OperatingBannerViewModel::OnViewDetached() {
  const unsigned long observer = ObserverOf(this);
  // Only a model that UnsubscribeModelEvents returns is cleared from the record.
  if (framework::ModelImpl* content =
          UnsubscribeModelEvents(kHostOperatingContentModelId, observer)) {
    RecordClearSubscribe(content);
  }
  if (framework::ModelImpl* theme =
          UnsubscribeModelEvents(kHostThemeModelId, observer)) {
    RecordClearSubscribe(theme);
  }
  framework::ViewModel::OnViewDetached();
}

void OperatingBannerViewModel::LifecycleStateChanged(
    framework::ViewLifecycle old_state, framework::ViewLifecycle new_state) {
  // A closed banner never asks for new data.
  if (closed_) return;
  const int from = static_cast<int>(old_state);
  const int to = static_cast<int>(new_state);
  // Only a move from state 2 or 3 into state 5 refreshes.
  if (!((from == 2 || from == 3) && to == 5)) return;
  framework::ModelImpl* account = HostModel(kHostAccountModelId);
  // The call's return value is taken as the authorisation answer; no account model means
  // unauthorised.
  const bool authorized =
      account && account->Call(kAccountCallIsAuthorized, nullptr, nullptr);
  if (!authorized) {
    ADV_LOG(6) << "unauthorized, stop_load_banner";
    return;
  }
  ADV_LOG(6) << "update banner data";
  if (framework::ModelImpl* content = HostModel(kHostOperatingContentModelId)) {
    Variant args;
    args.Set("bm_id", bm_id_);
    args.Set("cache_only", false);
    // The result is not read here; new data reaches this view model through the banner event.
    content->Call(kOperatingContentCallGetBanner, &args, nullptr);
  }
}

void OperatingBannerViewModel::OnEventThemeChanged(const Variant*) {
  is_dark_->SetIfNotEqual(Variant(IsDarkTheme()));
}

void OperatingBannerViewModel::OnEventBannerAvailable(const Variant* banner) {
  if (!banner) return;
  // Banners for other slots are ignored; one without bm_id reads as -1.
  if (banner->GetInt32("bm_id", -1) != bm_id_) return;
  ADV_LOG(6) << "banner: " << VariantLogText(*banner);

  // Kept for the click, browser and report handlers on the action side.
  scheme_type_ = banner->GetInt32("scheme_type");
  scheme_ = banner->GetString("scheme");
  enable_browser_resize_ = banner->GetBoolean("enable_browser_resize", false);
  browser_size_type_ = banner->GetUint32("browser_size_type");
  id_ = banner->GetInt32("id");
  name_ = banner->GetString("name");

  Variant ui = Variant::EmptyMap();
  ui.Set(kIntegerId, id_);
  ui.Set(kStringDesc, name_);
  const std::string image_url = banner->GetString("image_url");
  ui.Set(kStringImgUrl, image_url);
  ui.Set(kStringWideImgUrl, banner->GetString("image_max_url"));
  // A banner that does not say counts as closeable.
  ui.Set(kBooleanCloseable, banner->GetBoolean("closeable", true));
  ui.Set(kStringPicMd5, PictureMd5(image_url));
  // Runs after the plain image is set, so in the wide style the max image and its md5 replace
  // them.
  ApplyMaxImageForWideStyle(&ui, banner);
  PraseNewBannerData(&ui, banner);
  SetPropValue(kPropBannerShow, ui);

  Variant data = *banner;
  // Storing the copy recomputes the colour states.
  banner_data_->Set(std::move(data));

  // Old banners on UI version 4 still update the UI data but log no exposure.
  if (banner->GetBoolean("is_old_banner") &&
      zorvan_common::utils::IsHomePageUIVersion4()) {
    return;
  }
  base::analytics::LogEventWithProperty("e#main#banner#exposure", "task_id",
                                        std::to_string(id_));
  zorvan_common::utils::business_report::ReportBannerExposure(
      "home_banner",
      zorvan_common::utils::business_report::CommonParams(id_, bm_id_, name_));
}

void OperatingBannerViewModel::ApplyMaxImageForWideStyle(Variant* ui,
                                                         const Variant* banner) {
  if (!ui || !banner) return;
  if (zorvan_common::utils::GetMainUIStyle() != kWideMainUIStyle) return;
  const std::string wide = banner->GetString("image_max_url");
  ui->Set(kStringImgUrl, wide);
  ui->Set(kStringPicMd5, PictureMd5(wide));
}

void OperatingBannerViewModel::PraseNewBannerData(Variant* ui,
                                                  const Variant* banner) {
  if (!ui || !banner) return;
  const bool old_banner = banner->GetBoolean("is_old_banner");
  ui->Set(kBooleanIsOldBanner, old_banner);
  // Old banners get only this flag, and the new-banner keys stay unset.
  if (old_banner) return;
  const bool center_icon = banner->GetBoolean("is_center_icon_banner");
  ui->Set(kBooleanIsCenterIconBanner, center_icon);
  for (const auto& text : kNewBannerTexts)
    ui->Set(text.ui, banner->GetString(text.banner));
  const bool clickable = GetConfigBool(
      "adv_ability", "adv_home_banner_whole_area_clickable", true);
  ADV_LOG(6) << "banner_clickable_config:" << (clickable ? "1" : "0");
  // A centre-icon banner is always wholly clickable; otherwise the config decides, and it counts
  // as true when unset.
  ui->Set(kBooleanWholeBannerClickable, center_icon || clickable);
}

}  // namespace advertisements
