/*
 * Builds a property map of the task id and the reason code, turned to text by
 * NumberToPaddedString, and logs it as one kNoShowEvent analytics event.
 */
#include "advertisements/inmeeting_model/no_easter_egg_show_reason.h"

#include <map>
#include <utility>

#include "base/analytics/analytics.h"
#include "base/strings/number_text.h"

namespace advertisements {

void ReportNoEasterEggShowReason(int reason, const std::string& task_id) {
  std::map<std::string, std::string> properties;
  properties["task_id"] = task_id;
  properties["no_easteregg_show_reason"] = base::NumberToPaddedString(reason, 0);
  base::analytics::LogEventWithProperties(kNoShowEvent, std::move(properties));
}

}  // namespace advertisements
