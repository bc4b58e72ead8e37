// The host's log sink. The host decides whether and how a line is written.
#ifndef BASE_LOG_LOG_H_
#define BASE_LOG_LOG_H_

#include <string>

namespace base {
namespace log {

// The host's current level; read afresh by every log site.
int GetLogLevel();
// True when an over-long line is to be treated as a programming error.
bool GetCheckLogLength();
void PrintLog(std::string&& tag, std::string&& file, int line,
              std::string&& function, int level, std::string&& text);

}  // namespace log
}  // namespace base

#endif  // BASE_LOG_LOG_H_
