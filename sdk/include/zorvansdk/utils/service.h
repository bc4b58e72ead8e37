// Lookups of the host's SDK services; each answers null when the host offers
// no such service at the moment, so callers ask anew each time.
#ifndef ZORVANSDK_UTILS_SERVICE_H_
#define ZORVANSDK_UTILS_SERVICE_H_

#include "zorvansdk/ability_config_service.h"
#include "zorvansdk/dynamic_res_service.h"
#include "zorvansdk/image_download_service.h"
#include "zorvansdk/server_push_service.h"

namespace zorvansdk {
namespace utils {
namespace service {

IServerPushService* GetServerPushService();
IImageDownloadService* GetImageDownloadService();
DynamicResService* GetDynamicResService();
AbilityConfigService* GetAbilityConfigService();

}  // namespace service
}  // namespace utils
}  // namespace zorvansdk

#endif  // ZORVANSDK_UTILS_SERVICE_H_
