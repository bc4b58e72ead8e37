// The common utilities' analytics calls; they reach the same recorder as
// base::analytics.
#ifndef ZORVAN_COMMON_UTILS_ANALYTICS_H_
#define ZORVAN_COMMON_UTILS_ANALYTICS_H_

#include <map>
#include <string>

namespace zorvan_common {
namespace utils {
namespace analytics {

void LogEvent(const std::string& event);
void LogEventWithProperty(const std::string& event, const std::string& key,
                          const std::string& value);
void LogEventWithProperties(const std::string& event,
                            std::map<std::string, std::string>&& properties);

}  // namespace analytics
}  // namespace utils
}  // namespace zorvan_common

#endif  // ZORVAN_COMMON_UTILS_ANALYTICS_H_
