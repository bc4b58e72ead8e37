// Stand-in host controls over the log sink, for tests and the demo.
#ifndef HOST_BASE_LOG_CONTROL_H_
#define HOST_BASE_LOG_CONTROL_H_

#include <functional>
#include <string>

namespace base {
namespace log {

struct LogRecord {
  std::string tag;
  std::string file;
  int line = 0;
  std::string function;
  int level = 0;
  std::string text;
};

using LogSink = std::function<void(LogRecord&&)>;

void SetLogLevel(int level);
void SetCheckLogLength(bool check);
// Replaces the sink; an empty function restores the default (standard error).
void SetLogSink(LogSink sink);

}  // namespace log
}  // namespace base

#endif  // HOST_BASE_LOG_CONTROL_H_
