/*
 * Loads the module's Qt resources and gives the host a load and an unload callback, which share
 * the file-scope state below. The load callback builds a navigate proxy with its NavigatorManager,
 * and a view loader holding the two view factories. The unload callback releases them all, so the
 * next load starts afresh. Repeated loads build nothing new: they only resend the scheme call and
 * rebind the loader when the runtime has changed.
 */
#include "advertisements/module/qt_ui_registration.h"

#include <memory>

#include "advertisements/easter_egg/advertisements_easter_egg_extension_view.h"
#include "advertisements/module/advertisements_module.h"
#include "advertisements/module/log_writer.h"
#include "advertisements/waiting_room/waiting_room_media_extension_view.h"
#include "base/variant/variant.h"
#include "framework/module/module_manifest.h"
#include "framework/module/module_runtime_base.h"
#include "framework/module/module_service.h"
#include "qtkit/desktop_ui_module_loader.h"
#include "qtkit/navigator_manager.h"
#include "qtkit/zv_qt_ui_util.h"

namespace advertisements {
namespace {

constexpr int kNavigateSchemeCallId = 0;
constexpr char kSchemeQtNone[] = "SCHEME_QT_NONE";

std::shared_ptr<NavigatorManager> g_navigator_manager;
// Owned here: made by CreateNavigateProxyService and released only through
// DeleteNavigateProxyService in the unload callback.
framework::Service* g_navigate_proxy = nullptr;
std::shared_ptr<DesktopUIModuleLoader> g_view_loader;
// The runtime the held loader is bound to.
framework::module::IModuleRuntime* g_loader_runtime = nullptr;

// Null when the runtime has no service provider or it offers no navigate service; the caller
// builds no proxy then.
framework::Service* NavigateServiceOf(
    framework::module::IModuleRuntime* runtime) {
  framework::IServiceProvider* services = runtime->GetServiceProvider();
  return services ? services->GetNavigateService() : nullptr;
}

}  // namespace

std::shared_ptr<AppBaseView> MakeEasterEggExtensionView() {
  return std::make_shared<QtView::AdvertisementsEasterEggExtensionView>();
}

std::shared_ptr<AppBaseView> MakeWaitingRoomMediaExtensionView() {
  return std::make_shared<WaitingRoomMediaExtensionView>();
}

void RegisterQtUiModule() {
  // A missing manifest only skips the resources; the callbacks are still registered below.
  std::shared_ptr<framework::module::ModuleManifest> held = GetModuleManifest();
  if (held) {
    const framework::module::ModuleManifest manifest = *held;
    ZVQtUiUtil::LoadQtModuleResource(manifest.qt_resource_path,
                                     manifest.qt_resource_root);
  } else {
    ADV_LOG(1) << "module manifest missing, qt resources not loaded";
  }
  framework::module::IModuleService* service =
      framework::module::GetModuleService();
  if (!service) {
    ADV_LOG(1) << "module service missing, qt ui not registered";
    return;
  }
  service->RegisterQtUiModule(kModuleName, InitQtRouterManager,
                              UninitQtRouterManager);
}

void InitQtRouterManager(framework::module::IModuleRuntime* runtime) {
  if (!runtime) {
    ADV_LOG(1) << "qt ui load without a module runtime";
    return;
  }
  // Without a navigate service or proxy, the view loader is still set up below, so both views load
  // with no page navigation.
  if (!g_navigator_manager) {
    if (framework::Service* navigate = NavigateServiceOf(runtime))
      g_navigate_proxy = CreateNavigateProxyService(navigate);
    if (g_navigate_proxy) {
      g_navigator_manager = std::make_shared<NavigatorManager>(g_navigate_proxy);
      g_navigator_manager->InitNavigatorManager();
    } else {
      ADV_LOG(1) << "navigate proxy missing, qt page navigation not set up";
    }
  }
  // Sent on every load, also when the proxy was kept from an earlier load.
  if (g_navigate_proxy) {
    const base::variant::Variant scheme(kSchemeQtNone);
    g_navigate_proxy->Call(kNavigateSchemeCallId, &scheme, nullptr);
  }
  // First load since start or since an unload: a new loader is bound to this runtime and given
  // both factories, and each factory call makes a new view.
  if (!g_view_loader) {
    g_view_loader = std::make_shared<DesktopUIModuleLoader>();
    g_view_loader->BindModuleRuntime(runtime);
    g_loader_runtime = runtime;
    g_view_loader->RegisterGetExtensionViewFunc(
        kInmeetingFloatPoint, kEasterEggExtensionId,
        [] { return MakeEasterEggExtensionView(); }, {});
    g_view_loader->RegisterGetExtensionViewFunc(
        kWaitingRoomContainerPoint, kWaitRoomExtensionId,
        [] { return MakeWaitingRoomMediaExtensionView(); }, {});
  } else if (g_loader_runtime != runtime) {
    // A runtime made after Deactivate: the old one is gone.
    g_view_loader->BindModuleRuntime(runtime);
    g_loader_runtime = runtime;
  }
}

// The manager is uninitialised before the proxy it was built on is deleted. The loader and its
// runtime are cleared together, so the next load creates and binds a fresh loader instead of
// rebinding.
void UninitQtRouterManager() {
  if (g_navigator_manager) {
    g_navigator_manager->UninitNavigatorManager();
    g_navigator_manager.reset();
  }
  if (g_navigate_proxy) {
    DeleteNavigateProxyService(g_navigate_proxy);
    g_navigate_proxy = nullptr;
  }
  g_view_loader.reset();
  g_loader_runtime = nullptr;
}

}  // namespace advertisements
