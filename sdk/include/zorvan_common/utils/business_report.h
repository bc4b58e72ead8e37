// The host's business reports: what the client shows and what users do with
// it, reported per business type ("home_banner", "wait_room_ad", ...).
#ifndef ZORVAN_COMMON_UTILS_BUSINESS_REPORT_H_
#define ZORVAN_COMMON_UTILS_BUSINESS_REPORT_H_

#include <cstdint>
#include <string>

#include "zorvan_common/utils/business_report_params.h"

namespace zorvan_common {
namespace utils {
namespace business_report {

enum ClickType : int32_t {
  // The item itself or its link was opened.
  kClickTypeClick = 1,
  // A banner was closed.
  kClickTypeClose = 2,
  // An advertisement was closed.
  kClickTypeAdClose = 3,
};

// The item's data reached the client.
void ReportDataArrived(const std::string& type, const CommonParams& params);
// The item was shown.
void ReportBannerExposure(const std::string& type, const CommonParams& params);
void ReportBannerClick(const std::string& type, const CommonParams& params,
                       ClickType click_type);

}  // namespace business_report
}  // namespace utils
}  // namespace zorvan_common

#endif  // ZORVAN_COMMON_UTILS_BUSINESS_REPORT_H_
