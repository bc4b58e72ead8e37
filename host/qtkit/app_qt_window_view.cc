/*
 * The window view filters its frame's events as AppQTView does.
 */
#include "qtkit/app_qt_window_view.h"

bool AppQTWindowView::eventFilter(QObject* watched, QEvent* event) {
  return AppQTView::eventFilter(watched, event);
}
