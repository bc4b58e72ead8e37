// The easter egg drawn over the meeting window: a toast that collapses into
// a pendant.
#ifndef ADVERTISEMENTS_EASTER_EGG_ADVERTISEMENTS_EASTER_EGG_EXTENSION_VIEW_H_
#define ADVERTISEMENTS_EASTER_EGG_ADVERTISEMENTS_EASTER_EGG_EXTENSION_VIEW_H_

#include <cstdint>

#include <QPointer>
#include <QWidget>

#include "base/variant/variant.h"
#include "qtkit/app_qt_view.h"

class QFAnimationLabel;
class QFImagePushButton;
class QFLabel;
class QFWidget;

namespace QtView {

class AdvertisementsEasterEggExtensionView : public AppQTView {
 public:
  AdvertisementsEasterEggExtensionView();
  ~AdvertisementsEasterEggExtensionView() override;

  QWidget* CreateFrame(QWidget* parent, base::variant::Variant* params) override;

 private:
  // The widgets live in the frame, which the host's container owns; they
  // are only reached while they exist.
  QPointer<QWidget> frame_;
  QPointer<QFWidget> bubble_container_;
  QPointer<QFWidget> bubble_body_;
  QPointer<QFImagePushButton> close_button_;
  QPointer<QFLabel> content_label_;
  QPointer<QFLabel> link_label_;
  QPointer<QFAnimationLabel> image_label_;
  QPointer<QFLabel> logo_label_;
  // 1 toast, 2 pendant.
  [[maybe_unused]] int32_t ui_type_ = 1;
};

}  // namespace QtView

#endif  // ADVERTISEMENTS_EASTER_EGG_ADVERTISEMENTS_EASTER_EGG_EXTENSION_VIEW_H_
