#include "advertisements/waiting_room/waiting_room_media_extension_view.h"

WaitingRoomMediaExtensionView::WaitingRoomMediaExtensionView() = default;

WaitingRoomMediaExtensionView::~WaitingRoomMediaExtensionView() = default;

// The root has no parent of its own: the host places it as the frame.
QWidget* WaitingRoomMediaExtensionView::CreateFrame(QWidget*,
                                                    base::variant::Variant*) {
  if (!ad_widget_) ad_widget_ = new QWidget(nullptr, Qt::WindowFlags());
  return ad_widget_;
}
