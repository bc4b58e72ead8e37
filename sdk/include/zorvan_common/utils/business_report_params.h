// Parameters of a business report.
#ifndef ZORVAN_COMMON_UTILS_BUSINESS_REPORT_PARAMS_H_
#define ZORVAN_COMMON_UTILS_BUSINESS_REPORT_PARAMS_H_

#include <string>

namespace zorvan_common {
namespace utils {
namespace business_report {

struct CommonParams {
  CommonParams() = default;
  // Note the order: the business id comes before the name here, after it in
  // the fields.
  CommonParams(int id, int business_id, const std::string& name)
      : id(std::to_string(id)),
        name(name),
        business_id(std::to_string(business_id)) {}

  std::string id;
  std::string name;
  std::string business_id;
};

}  // namespace business_report
}  // namespace utils
}  // namespace zorvan_common

#endif  // ZORVAN_COMMON_UTILS_BUSINESS_REPORT_PARAMS_H_
