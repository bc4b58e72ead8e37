// The host's text conversions.
#ifndef UTIL_CONVERT_H_
#define UTIL_CONVERT_H_

#include <string>

namespace util {
namespace convert {

// ASCII letters lower-cased, every other byte kept; null gives "".
std::string ToLower(const char* text);

}  // namespace convert
}  // namespace util

#endif  // UTIL_CONVERT_H_
