/*
 * Records business reports in a process-wide, mutex-guarded list and tells observers about each
 * one as it is recorded. The three zorvan_common report functions each build a RecordedReport from
 * a kind, a type and params, plus a click value that is only set for banner clicks, and hand it to
 * Record. Readers get copies of the list, either whole or filtered by kind. Reset empties both the
 * list and the observers.
 */
#include "zorvan_common/utils/business_report.h"

#include <mutex>
#include <utility>

#include "host/base/observer_list.h"
#include "host/common/business_report_control.h"

namespace host {
namespace business_report {
namespace {

struct State {
  std::mutex mutex;
  std::vector<RecordedReport> reports;
  host::ObserverList<RecordedReport> observers;
};

State& GetState() {
  static auto* state = new State();
  return *state;
}

void Record(RecordedReport report) {
  {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    // The report is copied in rather than moved, because the notice below still needs it.
    GetState().reports.push_back(report);
  }
  // Outside the lock: an observer may read the record.
  GetState().observers.Notify(report);
}

}  // namespace

const char* ReportKindName(ReportKind kind) {
  switch (kind) {
    case ReportKind::kDataArrived:
      return "data_arrived";
    case ReportKind::kBannerExposure:
      return "banner_exposure";
    case ReportKind::kBannerClick:
      return "banner_click";
  }
  // Reached only for a value outside the three enumerators, which gets an empty name.
  return "";
}

std::vector<RecordedReport> RecordedReports() {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  return GetState().reports;
}

std::vector<RecordedReport> RecordedReportsOf(ReportKind kind) {
  std::vector<RecordedReport> of_kind;
  // RecordedReports returns a copy taken under the lock, so moving elements out of it leaves the
  // stored list untouched.
  for (RecordedReport& report : RecordedReports()) {
    if (report.kind == kind) of_kind.push_back(std::move(report));
  }
  return of_kind;
}

void ClearRecordedReports() {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  GetState().reports.clear();
}

void SetReportObserver(std::function<void(const RecordedReport&)> observer) {
  GetState().observers.Set(std::move(observer));
}

host::ObserverId AddReportObserver(std::function<void(const RecordedReport&)> observer) {
  return GetState().observers.Add(std::move(observer));
}

void RemoveReportObserver(host::ObserverId id) { GetState().observers.Remove(id); }

void Reset() {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  GetState().reports.clear();
  GetState().observers.Clear();
}

}  // namespace business_report
}  // namespace host

namespace zorvan_common {
namespace utils {
namespace business_report {

using host::business_report::RecordedReport;
using host::business_report::ReportKind;

void ReportDataArrived(const std::string& type, const CommonParams& params) {
  host::business_report::Record({ReportKind::kDataArrived, type, params, 0});
}

void ReportBannerExposure(const std::string& type, const CommonParams& params) {
  host::business_report::Record(
      {ReportKind::kBannerExposure, type, params, 0});
}

void ReportBannerClick(const std::string& type, const CommonParams& params,
                       ClickType click_type) {
  // The click type is stored as its integer value; the other two kinds store 0.
  host::business_report::Record({ReportKind::kBannerClick, type, params,
                                 static_cast<int32_t>(click_type)});
}

}  // namespace business_report
}  // namespace utils
}  // namespace zorvan_common
