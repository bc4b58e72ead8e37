// The easter egg's contribution to the meeting window; hidden until the view
// model shows it for a toast.
#ifndef ADVERTISEMENTS_EASTER_EGG_ADVERTISEMENTS_EASTER_EGG_EXTENSION_H_
#define ADVERTISEMENTS_EASTER_EGG_ADVERTISEMENTS_EASTER_EGG_EXTENSION_H_

#include "base/variant/variant.h"
#include "framework/extension/extension.h"

namespace advertisements {

class AdvertisementsEasterEggExtension : public zorvan::ModuleExtension {
 public:
  AdvertisementsEasterEggExtension();
  ~AdvertisementsEasterEggExtension() override;

  void GetItemVisible(base::variant::Variant* item) override;
  framework::module::IModuleRuntime* GetModuleRuntime() override;
  void OnInit(const base::variant::Variant* params) override;
  void OnUninit() override;
  int GetViewModelType() override;
};

}  // namespace advertisements

#endif  // ADVERTISEMENTS_EASTER_EGG_ADVERTISEMENTS_EASTER_EGG_EXTENSION_H_
