#include "advertisements/home_banner/operating_banner_view_model.h"

namespace advertisements {

OperatingBannerViewModel::OperatingBannerViewModel()
    : is_dark_(CreateState(false)),
      banner_data_(CreateState(base::variant::Variant())) {}

OperatingBannerViewModel::~OperatingBannerViewModel() = default;

}  // namespace advertisements
