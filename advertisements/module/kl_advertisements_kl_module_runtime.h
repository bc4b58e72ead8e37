// The module's declarative UI runtime: one per process, reachable while the
// library is still being loaded, before any module runtime exists.
#ifndef ADVERTISEMENTS_MODULE_KL_ADVERTISEMENTS_KL_MODULE_RUNTIME_H_
#define ADVERTISEMENTS_MODULE_KL_ADVERTISEMENTS_KL_MODULE_RUNTIME_H_

#include "klui/ext/kl_module_runtime.h"
#include "klui/widget_item.h"

namespace advertisements {

class KLAdvertisementsKLModuleRuntime : public klui::ext::KLModuleRuntimeBase {
 public:
  KLAdvertisementsKLModuleRuntime();
  ~KLAdvertisementsKLModuleRuntime() override;
};

// Created on first use under a spin lock; destroyed by the host's singleton
// scope.
KLAdvertisementsKLModuleRuntime* GetKLModuleRuntime();
void RegisterKLWidget(const klui::WidgetItem& item);
void RegisterKLEntry(const klui::ext::EntryItem& item);

}  // namespace advertisements

#endif  // ADVERTISEMENTS_MODULE_KL_ADVERTISEMENTS_KL_MODULE_RUNTIME_H_
