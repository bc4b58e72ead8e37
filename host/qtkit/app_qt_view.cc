/*
 * Qt view hooks: they keep the last toast, bind alerts to the frame and toasts to the frame's
 * window, and filter no events.
 */
#include "qtkit/app_qt_view.h"

void AppQTView::OnViewModelBound(framework::StatefulViewModel* view_model) {
  AppBaseQTView::OnViewModelBound(view_model);
}

void AppQTView::OnFrameCreated(QWidget*) {}

void AppQTView::OnFrameDestoryed(QWidget*) {}

void AppQTView::OnViewBuildToast(const Variant* data) {
  ++toast_count_;
  // A null payload is kept as an empty Variant, so last_toast_ is set after every toast.
  last_toast_ = std::make_shared<Variant>(data ? *data : Variant());
}

QWidget* AppQTView::GetAlertBindView() { return frame(); }

QWidget* AppQTView::GetToastTargetWin() {
  QWidget* widget = frame();
  return widget ? widget->window() : nullptr;
}

bool AppQTView::eventFilter(QObject*, QEvent*) { return false; }
