// Addresses of the backend's signalling requests.
#ifndef ZORVANSDK_UTILS_CGI_H_
#define ZORVANSDK_UTILS_CGI_H_

#include <string>

namespace zorvansdk {
namespace utils {
namespace cgi {

// The full address of a backend path: the host's backend base address
// followed by `path` (a missing leading '/' is supplied).
std::string MakeCgiCommonUrlPath(const std::string& path);

}  // namespace cgi
}  // namespace utils
}  // namespace zorvansdk

#endif  // ZORVANSDK_UTILS_CGI_H_
