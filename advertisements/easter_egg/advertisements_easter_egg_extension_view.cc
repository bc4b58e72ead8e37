#include "advertisements/easter_egg/advertisements_easter_egg_extension_view.h"

namespace QtView {

AdvertisementsEasterEggExtensionView::AdvertisementsEasterEggExtensionView() =
    default;

AdvertisementsEasterEggExtensionView::~AdvertisementsEasterEggExtensionView() =
    default;

QWidget* AdvertisementsEasterEggExtensionView::CreateFrame(
    QWidget* parent, base::variant::Variant*) {
  if (!frame_) frame_ = new QWidget(parent, Qt::WindowFlags());
  return frame_;
}

}  // namespace QtView
