// Stand-in host record of the business reports
// (zorvan_common/utils/business_report.h), for tests and the demo trace.
#ifndef HOST_COMMON_BUSINESS_REPORT_CONTROL_H_
#define HOST_COMMON_BUSINESS_REPORT_CONTROL_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/base/observer_list.h"

#include "zorvan_common/utils/business_report_params.h"

namespace host {
namespace business_report {

enum class ReportKind { kDataArrived, kBannerExposure, kBannerClick };

// "data_arrived", "banner_exposure", "banner_click".
const char* ReportKindName(ReportKind kind);

struct RecordedReport {
  ReportKind kind = ReportKind::kDataArrived;
  std::string type;
  zorvan_common::utils::business_report::CommonParams params;
  // The click type's value for kBannerClick, else 0.
  int32_t click_type = 0;
};

// Every report, in order.
std::vector<RecordedReport> RecordedReports();
std::vector<RecordedReport> RecordedReportsOf(ReportKind kind);
void ClearRecordedReports();
// Called with each report as it is recorded, every observer in the order
// added.
host::ObserverId AddReportObserver(std::function<void(const RecordedReport&)> observer);
void RemoveReportObserver(host::ObserverId id);
// One more observer, replacing the one the last SetReportObserver gave;
// empty removes it.
void SetReportObserver(std::function<void(const RecordedReport&)> observer);

// Empty record, no observers.
void Reset();

}  // namespace business_report
}  // namespace host

#endif  // HOST_COMMON_BUSINESS_REPORT_CONTROL_H_
