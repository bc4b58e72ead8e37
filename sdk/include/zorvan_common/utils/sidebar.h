// The host's meeting sidebar: opening an app of the app box in it.
#ifndef ZORVAN_COMMON_UTILS_SIDEBAR_H_
#define ZORVAN_COMMON_UTILS_SIDEBAR_H_

#include <string>

#include "base/variant/variant.h"

namespace zorvan_common {
namespace utils {

// The app box's data of an app ("open_app_id", "extension_id", "url", ...)
// as the information the sidebar opens an app with.
base::variant::Variant ConvertToIMShareAppInfo(const base::variant::Variant& app);

namespace sidebar {

// Opens the app in the meeting's sidebar. The meaning of the extra maps, the
// flag and the text is the host's; the maps may be null. True when the host
// took it.
bool OpenAppWithAppInfo(const base::variant::Variant& info,
                        const base::variant::Variant* extra, bool flag,
                        const std::string& text,
                        const base::variant::Variant* second_extra);

}  // namespace sidebar
}  // namespace utils
}  // namespace zorvan_common

#endif  // ZORVAN_COMMON_UTILS_SIDEBAR_H_
