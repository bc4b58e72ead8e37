// The view model of one home-banner slot: the slot's banner data for the
// declarative layout, the colour and theme states that follow the client's
// theme, and what a click or a close on the banner does.
#ifndef ADVERTISEMENTS_HOME_BANNER_OPERATING_BANNER_VIEW_MODEL_H_
#define ADVERTISEMENTS_HOME_BANNER_OPERATING_BANNER_VIEW_MODEL_H_

#include <cstdint>
#include <memory>
#include <string>

#include "base/variant/variant.h"
#include "framework/observable/mutable_observable.h"
#include "framework/view_model/view_model.h"
#include "zorvan/extension_view_model.h"

namespace advertisements {

inline constexpr int kOperatingBannerViewModelType = 0x1c472727;

inline constexpr int kPropBannerShow = 0xfcbda;
inline constexpr int kStateBannerBgColor = 0x33539;
inline constexpr int kStateBannerTitleColor = 0x5fc1f;
inline constexpr int kStateBannerContentColor = 0xc7538;
inline constexpr int kStateBannerDetailColor = 0xa7b66;
inline constexpr int kStateBannerIsLightTheme = 0xd0801;

inline constexpr int kActionBannerClick = 0x9ac77;
inline constexpr int kActionBannerClose = 0x896df;
inline constexpr int kActionBannerImageLoaded = 0x267b2;

class OperatingBannerViewModel
    : public zorvan::ExtensionViewModelT<framework::StatefulViewModel> {
 public:
  using Variant = base::variant::Variant;

  OperatingBannerViewModel();
  ~OperatingBannerViewModel() override;

  void LifecycleStateChanged(framework::ViewLifecycle old_state,
                             framework::ViewLifecycle new_state) override;
  void OnViewCreated(const Variant* params) override;
  void OnViewAttached(const Variant* params) override;
  void OnViewDetached() override;
  void HandleAction(int action, const Variant* params) override;
  void InitState() override;

  void OnEventBannerAvailable(const Variant* banner);
  void OnEventThemeChanged(const Variant* payload);
  void ApplyMaxImageForWideStyle(Variant* ui, const Variant* banner);
  void PraseNewBannerData(Variant* ui, const Variant* banner);
  // The banner's colour text for `key` in the given theme: the "_dark" key
  // wins in the dark theme when the banner has it; transparent when the
  // colour is missing or empty. Text that is no colour is passed on.
  static std::string ResolveThemeColor(const std::string& key, bool is_dark,
                                       const Variant& data);

 private:
  void HandleClick(const Variant* params);
  void HandleClose(const Variant* params);
  void HandleImageLoaded(const Variant* params);
  bool TryRouteCompanyContactInvite(const std::string& scheme);
  // Opens scheme_ in the in-client browser; true when the click is to be
  // reported.
  bool OpenInWebBrowser();
  void ReportClick(bool close);

  int bm_id_ = -1;
  int id_ = -1;
  std::string name_;
  int scheme_type_ = -1;
  std::string scheme_;
  bool enable_browser_resize_ = false;
  uint32_t browser_size_type_ = 0;
  bool closed_ = false;
  // The inputs of the colour and theme states.
  std::shared_ptr<framework::KLMutableValue<bool>> is_dark_;
  std::shared_ptr<framework::KLMutableValue<base::variant::Variant>> banner_data_;
};

}  // namespace advertisements

#endif  // ADVERTISEMENTS_HOME_BANNER_OPERATING_BANNER_VIEW_MODEL_H_
