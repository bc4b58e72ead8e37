/*
 * Forwards events to base::analytics::RecordEvent as records that start with "common", then the
 * event name, then its properties: none, one key/value pair, or a whole map.
 */
#include "zorvan_common/utils/analytics.h"

#include "host/base/analytics_recorder.h"

namespace zorvan_common {
namespace utils {
namespace analytics {

using base::analytics::RecordEvent;

void LogEvent(const std::string& event) { RecordEvent({"common", event, {}}); }

void LogEventWithProperty(const std::string& event, const std::string& key,
                          const std::string& value) {
  RecordEvent({"common", event, {{key, value}}});
}

void LogEventWithProperties(const std::string& event,
                            std::map<std::string, std::string>&& properties) {
  // The map is moved into the record, so the caller's map is left moved-from.
  RecordEvent({"common", event, std::move(properties)});
}

}  // namespace analytics
}  // namespace utils
}  // namespace zorvan_common
