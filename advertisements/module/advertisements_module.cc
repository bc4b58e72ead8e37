/*
 * Entry points the host calls when it loads and unloads the module library. Activate fetches the
 * module's manifest, stamps the build-time module constant into it, registers the Qt UI, then
 * registers the runtime creator and the three extensions at their contribution points. The creator
 * makes one runtime, held in g_runtime until Deactivate deletes it. Deactivate also drops the
 * notices still waiting in the advertisement service, if that service exists.
 */
#include "advertisements/module/advertisements_module.h"

#include "advertisements/inmeeting_model/advertisements_service.h"
#include "advertisements/module/advertisements_module_runtime.h"
#include "advertisements/module/log_writer.h"
#include "advertisements/module/qt_ui_registration.h"
#include "framework/extension/extension.h"
#include "framework/module/module_service.h"

#ifndef ADV_MODULE_CONSTANT
#error "ADV_MODULE_CONSTANT must be set by the build"
#endif

namespace advertisements {
namespace {

constexpr char kModuleConstant[] = ADV_MODULE_CONSTANT;
// The size counts the terminating zero, so the build must define exactly 32 characters.
static_assert(sizeof(kModuleConstant) == 33, "32 hexadecimal characters");

struct ExtensionRow {
  const char* extension_id;
  const char* contribution_point;
};

// Pairs each extension id with the contribution point it is registered under; RegisterModule walks
// this table in order.
constexpr ExtensionRow kExtensions[] = {
    {kEasterEggExtensionId, kInmeetingFloatPoint},
    {kWaitRoomExtensionId, kWaitingRoomContainerPoint},
    {kHomeBannerExtensionId, kHomeBannerPoint},
};

// A function-local static is built on its first call, so it does not depend on the order in which
// files' statics are initialised.
std::shared_ptr<framework::module::ModuleManifest>& ManifestHolder() {
  static std::shared_ptr<framework::module::ModuleManifest> holder;
  return holder;
}

AdvertisementsModuleRuntime* g_runtime = nullptr;

}  // namespace

std::shared_ptr<framework::module::ModuleManifest> GetModuleManifest() {
  return ManifestHolder();
}

framework::module::IModuleRuntime* CreateAdvertisementsModuleRuntime() {
  // Creates the runtime only once; later calls return the same one until UnregisterModule clears
  // it.
  if (!g_runtime) g_runtime = new AdvertisementsModuleRuntime();
  return g_runtime;
}

framework::module::IModuleRuntime* GetAdvertisementsModuleRuntime() {
  return g_runtime;
}

framework::module::IModuleRuntime* GetAppModuleRuntime() {
  framework::module::IModuleService* service =
      framework::module::GetModuleService();
  return service ? service->GetHostModuleRuntime() : nullptr;
}

void RegisterModule() {
  framework::module::GetModuleService()->RegisterModuleRuntimeCreator(
      kModuleName, &CreateAdvertisementsModuleRuntime);
  for (const ExtensionRow& row : kExtensions) {
    framework::extension::IExtensionService* service =
        framework::extension::GetExtensionService();
    framework::ExtensionInfo info(row.extension_id, kModuleName);
    service->RegisterExtension(row.contribution_point, info);
  }
}

void UnregisterModule() {
  framework::module::GetModuleService()->UnregisterModule(kModuleName);
  if (g_runtime) {
    // Out of the singleton first: code running during the runtime's
    // destruction must not find it.
    AdvertisementsModuleRuntime* runtime = g_runtime;
    g_runtime = nullptr;
    delete runtime;
  }
  // The host unloads the module next: nothing more is sent. What waits is
  // dropped; the pending notice still ends when the layer answers it or
  // lets it go.
  if (AdvertisementsService* service =
          AdvertisementsService::GetExistingInstance()) {
    service->DropWaitingNotices();
  }
}

}  // namespace advertisements

extern "C" {

void Activate() {
  using namespace advertisements;
  // Replaces any manifest held from an earlier activation. The result is null when the host has no
  // configuration under this name.
  ManifestHolder() = zorvan::GetModuleConfigByName(kModuleName);
  if (ManifestHolder()) {
    ManifestHolder()->module_constant = kModuleConstant;
  } else {
    ADV_LOG(1) << "no manifest for module " << kModuleName;
  }
  RegisterQtUiModule();
  RegisterModule();
}

void Deactivate() { advertisements::UnregisterModule(); }

}  // extern "C"
