#include "qtkit/app_base_qt_view.h"

#include <QPropertyAnimation>

AppBaseQTView::~AppBaseQTView() {
  // A frame the host keeps longer stops reporting to a view that is gone.
  if (frame_widget_) frame_widget_->removeEventFilter(this);
}

void AppBaseQTView::DestroyFrame() {
  QWidget* frame = frame_widget_;
  if (!frame) return;
  // Its last events belong to no view.
  frame->removeEventFilter(this);
  OnFrameDestoryed(frame);
  frame_widget_.clear();
  delete frame;
}

void AppBaseQTView::SetVisible(bool visible) {
  if (frame_widget_) frame_widget_->setVisible(visible);
}

QWidget* AppBaseQTView::frame() { return frame_widget_; }

QWidget* AppBaseQTView::parent_frame() { return parent_frame_widget_; }

bool AppBaseQTView::IsNativeView() { return false; }

bool AppBaseQTView::Create(QWidget* frame) {
  // One frame per view: a second build keeps the first.
  if (frame_created_) return frame_widget_ != nullptr;
  frame_created_ = true;
  parent_frame_widget_ = frame;
  QWidget* created = CreateFrame(frame, params_.get());
  // A frame made without a parent is shown in, and owned by, the widget
  // the host gave. Moving a frame that has a style sheet of its own has Qt
  // style its whole tree again, polished or not, whatever the order of
  // moving, sizing and showing; only a frame built in `frame` is spared it.
  if (created && frame && !created->parentWidget()) created->setParent(frame);
  frame_widget_ = created;
  RegisterLiveView();
  // The view watches the frame it built (shown, hidden, resized) through its
  // eventFilter.
  if (created) created->installEventFilter(this);
  if (created) OnFrameCreated(created);
  return created != nullptr;
}

void AppBaseQTView::ShowTips(const Variant*) { tips_visible_ = true; }

void AppBaseQTView::HideTips() { tips_visible_ = false; }

void AppBaseQTView::UpdateTipsWidgetPos() {}

void AppBaseQTView::DoMoveWidgetAnimation(QWidget* widget, const QPoint& to,
                                          int duration_ms) {
  if (!widget) return;
  auto* animation = new QPropertyAnimation(widget, "pos", this);
  animation->setDuration(duration_ms > 0 ? duration_ms : 0);
  animation->setEndValue(to);
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

bool AppBaseQTView::CaptureViewImage(Variant*) { return false; }

bool AppBaseQTView::AddCaptureToImage(Variant*) { return false; }

void AppBaseQTView::SetLifecycleDetector(QObject* detector) {
  has_lifecycle_detector_ = true;
  lifecycle_detector_ = detector;
}
