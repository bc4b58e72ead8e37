// The host's checks of web addresses.
#ifndef ZORVAN_COMMON_UTILS_WEB_H_
#define ZORVAN_COMMON_UTILS_WEB_H_

#include <string>

namespace zorvan_common {
namespace utils {
namespace web {

// True for an absolute http or https address with a host, and nothing
// else: no other scheme, no whitespace or control characters, no malformed
// escapes or ports.
bool IsUrlValid(const std::string& url);

}  // namespace web
}  // namespace utils
}  // namespace zorvan_common

#endif  // ZORVAN_COMMON_UTILS_WEB_H_
