// The view model of one home-banner slot: the slot's banner data for the
// declarative layout, and the colour and theme states that follow the
// client's theme.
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

class OperatingBannerViewModel
    : public zorvan::ExtensionViewModelT<framework::StatefulViewModel> {
 public:
  OperatingBannerViewModel();
  ~OperatingBannerViewModel() override;

 private:
  // Fields marked maybe_unused are read once the banner data and the
  // actions are handled.
  [[maybe_unused]] int bm_id_ = -1;
  [[maybe_unused]] int id_ = -1;
  std::string name_;
  [[maybe_unused]] int scheme_type_ = -1;
  std::string scheme_;
  [[maybe_unused]] bool enable_browser_resize_ = false;
  [[maybe_unused]] uint32_t browser_size_type_ = 0;
  [[maybe_unused]] bool closed_ = false;
  // The inputs of the colour and theme states.
  std::shared_ptr<framework::KLMutableValue<bool>> is_dark_;
  std::shared_ptr<framework::KLMutableValue<base::variant::Variant>> banner_data_;
};

}  // namespace advertisements

#endif  // ADVERTISEMENTS_HOME_BANNER_OPERATING_BANNER_VIEW_MODEL_H_
