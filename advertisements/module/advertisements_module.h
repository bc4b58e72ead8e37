// The module's entry points and its two process-wide anchors: the manifest
// holder and the runtime singleton.
#ifndef ADVERTISEMENTS_MODULE_ADVERTISEMENTS_MODULE_H_
#define ADVERTISEMENTS_MODULE_ADVERTISEMENTS_MODULE_H_

#include <memory>

#include "framework/module/module_manifest.h"
#include "framework/module/module_runtime.h"

#define ADVERTISEMENTS_EXPORT __attribute__((visibility("default")))

extern "C" {
ADVERTISEMENTS_EXPORT void Activate();
ADVERTISEMENTS_EXPORT void Deactivate();
}

namespace advertisements {

inline constexpr char kModuleName[] = "advertisements";

inline constexpr char kEasterEggExtensionId[] = "extension:advertisements.easter_egg";
inline constexpr char kWaitRoomExtensionId[] = "extension:advertisements.wait_room";
inline constexpr char kHomeBannerExtensionId[] = "advertisements:extension:home_banner";

inline constexpr char kInmeetingFloatPoint[] = "contributes:app.inmeeting_float";
inline constexpr char kWaitingRoomContainerPoint[] = "contributes:waiting_room.container";
inline constexpr char kHomeBannerPoint[] = "contributes:app.home_banner";

// The held manifest (shared), empty before the first Activate.
std::shared_ptr<framework::module::ModuleManifest> GetModuleManifest();

// The runtime creator handed to the host: one runtime until Deactivate.
framework::module::IModuleRuntime* CreateAdvertisementsModuleRuntime();
// The runtime, or null; never creates one.
framework::module::IModuleRuntime* GetAdvertisementsModuleRuntime();
// The host application's module runtime.
framework::module::IModuleRuntime* GetAppModuleRuntime();

void RegisterModule();
void UnregisterModule();

}  // namespace advertisements

#endif  // ADVERTISEMENTS_MODULE_ADVERTISEMENTS_MODULE_H_
