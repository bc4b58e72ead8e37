// SDK services the stand-in host does not offer yet: callers take the
// documented "no service" path.
#include "zorvansdk/utils/service.h"

namespace zorvansdk {
namespace utils {
namespace service {

IImageDownloadService* GetImageDownloadService() { return nullptr; }

DynamicResService* GetDynamicResService() { return nullptr; }

}  // namespace service
}  // namespace utils
}  // namespace zorvansdk
