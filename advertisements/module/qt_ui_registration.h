// The module's Qt UI part: its resources, and the host's load and unload
// callbacks that set up navigation for the module's Qt pages and the view
// loader with the module's two Qt views.
#ifndef ADVERTISEMENTS_MODULE_QT_UI_REGISTRATION_H_
#define ADVERTISEMENTS_MODULE_QT_UI_REGISTRATION_H_

#include <memory>

#include "framework/module/module_runtime.h"

class AppBaseView;

namespace advertisements {

// Loads the Qt resources the manifest names and registers the callbacks.
void RegisterQtUiModule();

// The load callback: repeated loads create nothing new.
void InitQtRouterManager(framework::module::IModuleRuntime* runtime);
// The unload callback: releases what the load callback made.
void UninitQtRouterManager();

// The view factories the loader is given, each call a new view.
std::shared_ptr<AppBaseView> MakeEasterEggExtensionView();
std::shared_ptr<AppBaseView> MakeWaitingRoomMediaExtensionView();

}  // namespace advertisements

#endif  // ADVERTISEMENTS_MODULE_QT_UI_REGISTRATION_H_
