// The waiting-room advertisement's media view: a picture or the video page.
#ifndef ADVERTISEMENTS_WAITING_ROOM_WAITING_ROOM_MEDIA_EXTENSION_VIEW_H_
#define ADVERTISEMENTS_WAITING_ROOM_WAITING_ROOM_MEDIA_EXTENSION_VIEW_H_

#include <memory>

#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include "advertisements/waiting_room/media_view_delegate.h"
#include "base/variant/variant.h"
#include "qtkit/app_qt_view.h"

class QFImagePushButton;
class QFPlainLabel;
class QtImageView;
namespace QtView {
class WaitingRoomAdView;
}  // namespace QtView

class WaitingRoomMediaExtensionView : public AppQTView, public MediaViewDelegate {
 public:
  WaitingRoomMediaExtensionView();
  ~WaitingRoomMediaExtensionView() override;

  QWidget* CreateFrame(QWidget* parent, base::variant::Variant* params) override;

 private:
  // Containers are owned by their Qt parents and the root by the host that
  // shows it; they are only reached while they exist.
  QPointer<QWidget> web_container_;
  QPointer<QWidget> ad_widget_;
  QPointer<QWidget> mask_widget_;
  std::shared_ptr<QtView::WaitingRoomAdView> web_view_;
  QPointer<QPushButton> check_button_;
  std::shared_ptr<QtImageView> image_view_;
  QPointer<QWidget> image_frame_;
  QPointer<QWidget> close_widget_;
  QPointer<QFPlainLabel> logo_label_;
  QPointer<QFImagePushButton> close_button_;
  QPointer<QFPlainLabel> error_label_;
  [[maybe_unused]] bool media_loaded_ = false;
};

#endif  // ADVERTISEMENTS_WAITING_ROOM_WAITING_ROOM_MEDIA_EXTENSION_VIEW_H_
