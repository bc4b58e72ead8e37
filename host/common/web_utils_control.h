// Stand-in host control over its web address check, for tests. UI thread
// only. A fresh process checks as a careful host does: http and https with
// a host only.
#ifndef HOST_COMMON_WEB_UTILS_CONTROL_H_
#define HOST_COMMON_WEB_UTILS_CONTROL_H_

namespace host {
namespace web_utils {

// On: zorvan_common::utils::web::IsUrlValid accepts any well-formed
// absolute address whatever its scheme (file:, javascript:, ftp:, ...), as
// a host's own check may; off: the careful check again.
void SetAcceptsAnyWellFormedUrl(bool accepts);

}  // namespace web_utils
}  // namespace host

#endif  // HOST_COMMON_WEB_UTILS_CONTROL_H_
