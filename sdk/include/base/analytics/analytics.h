// The host's analytics events.
#ifndef BASE_ANALYTICS_ANALYTICS_H_
#define BASE_ANALYTICS_ANALYTICS_H_

#include <map>
#include <string>

#include "base/strings/number_text.h"

namespace base {
namespace analytics {

void LogEvent(const std::string& event);
void LogEventWithProperty(const std::string& event, const std::string& key,
                          const std::string& value);
// The properties are taken by rvalue, so callers pass a temporary map or one they std::move.
void LogEventWithProperties(const std::string& event,
                            std::map<std::string, std::string>&& properties);

// Turns the number into text with NumberToPaddedString(value, 0) and logs it as the string value
// of `key`.
inline void LogEventWithProperty(const std::string& event,
                                 const std::string& key, int value) {
  LogEventWithProperty(event, key, NumberToPaddedString(value, 0));
}

}  // namespace analytics
}  // namespace base

#endif  // BASE_ANALYTICS_ANALYTICS_H_
