// The host's clocks.
#ifndef UTIL_TIME_H_
#define UTIL_TIME_H_

#include <cstdint>

namespace util {
namespace time {

enum class ClockType : int {
  kServerSeconds = 1,
  kServerMilliseconds = 2,
};

// The server's time since the epoch in the unit of `type`; 0 for a type the
// host does not know. The server clock may step back.
uint64_t GetServerTimestamp(ClockType type);

}  // namespace time
}  // namespace util

#endif  // UTIL_TIME_H_
