// The Qt view base of views that carry a window of their own, such as the
// host's web views.
#ifndef QTKIT_APP_QT_WINDOW_VIEW_H_
#define QTKIT_APP_QT_WINDOW_VIEW_H_

#include <QEvent>
#include <QObject>

#include "qtkit/app_qt_view.h"

class AppQTWindowView : public AppQTView {
 public:
  AppQTWindowView() = default;
  ~AppQTWindowView() override = default;

  // The filter the window views' own filters call last; it filters nothing.
  bool eventFilter(QObject* watched, QEvent* event) override;
};

#endif  // QTKIT_APP_QT_WINDOW_VIEW_H_
