/*
 * Plugs the easter egg into the module framework: it hands back the advertisements module's
 * runtime, names the in-meeting advertisements view model type for its view, and keeps its item
 * hidden.
 */
#include "advertisements/easter_egg/advertisements_easter_egg_extension.h"

#include "advertisements/easter_egg/inmeeting_advertisements_view_model.h"
#include "advertisements/module/advertisements_module.h"

namespace advertisements {

AdvertisementsEasterEggExtension::AdvertisementsEasterEggExtension() = default;

AdvertisementsEasterEggExtension::~AdvertisementsEasterEggExtension() = default;

void AdvertisementsEasterEggExtension::GetItemVisible(
    base::variant::Variant* item) {
  // A null item is skipped; otherwise the item starts hidden, and the view shows its frame itself
  // when a toast arrives.
  if (item) item->Set("visible", false);
}

framework::module::IModuleRuntime*
AdvertisementsEasterEggExtension::GetModuleRuntime() {
  return GetAdvertisementsModuleRuntime();
}

void AdvertisementsEasterEggExtension::OnInit(const base::variant::Variant*) {}

void AdvertisementsEasterEggExtension::OnUninit() {
  zorvan::ModuleExtension::OnUninit();
}

int AdvertisementsEasterEggExtension::GetViewModelType() {
  return kInmeetingAdvertisementsViewModelType;
}

}  // namespace advertisements
