/*
 * Builds the extension object the host asks for by id. Each of the three extension ids the module
 * registers maps to a new instance of its class, and any other id is logged and yields null.
 */
#include "advertisements/module/advertisements_extension_provider.h"

#include "advertisements/easter_egg/advertisements_easter_egg_extension.h"
#include "advertisements/home_banner/operating_banner_extension.h"
#include "advertisements/module/advertisements_module.h"
#include "advertisements/module/log_writer.h"
#include "advertisements/waiting_room/advertisements_wait_room_extension.h"

namespace advertisements {

AdvertisementsExtensionProvider::AdvertisementsExtensionProvider() = default;
AdvertisementsExtensionProvider::~AdvertisementsExtensionProvider() = default;

std::shared_ptr<framework::IExtensionInterface>
AdvertisementsExtensionProvider::InnerBuild(
    const framework::ExtensionBuilderParam& param) {
  const std::string& id = param.extension_id;
  // Ids are compared as whole strings, so an id must match its registered constant exactly.
  if (id == kEasterEggExtensionId)
    return std::make_shared<AdvertisementsEasterEggExtension>();
  if (id == kHomeBannerExtensionId)
    return std::make_shared<OperatingBannerExtension>();
  if (id == kWaitRoomExtensionId)
    return std::make_shared<AdvertisementsWaitRoomExtension>();
  ADV_LOG(1) << "extension_id: " << id;
  return nullptr;
}

}  // namespace advertisements
