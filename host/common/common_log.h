// Log lines of the stand-in host's common services, through the host sink.
#ifndef HOST_COMMON_COMMON_LOG_H_
#define HOST_COMMON_COMMON_LOG_H_

#include <string>
#include <utility>

#include "base/log/log.h"

namespace host {
namespace common_log {

inline void Write(int level, const char* file, int line, const char* function,
                  std::string text) {
  if (level > base::log::GetLogLevel()) return;
  base::log::PrintLog("zv_host", file, line, function, level, std::move(text));
}

}  // namespace common_log
}  // namespace host

// The text is composed only when the line would be kept.
#define ZV_HOST_LOG(level, text)                                        \
  do {                                                                  \
    if ((level) <= ::base::log::GetLogLevel()) {                        \
      ::host::common_log::Write((level), __FILE__, __LINE__, __func__, \
                                (text));                                \
    }                                                                   \
  } while (false)

#endif  // HOST_COMMON_COMMON_LOG_H_
