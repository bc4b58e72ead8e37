// The host's UI monitor: the widgets whose on-screen area the host watches.
#ifndef QTKIT_QT_UI_MONITOR_HELPER_H_
#define QTKIT_QT_UI_MONITOR_HELPER_H_

class QWidget;

class QTUIMonitorHelper {
 public:
  static QTUIMonitorHelper* SharedInstance();

  // A widget is watched while it lives; a second registration is a no-op.
  // False for null or a widget already watched.
  bool AddMonitorRectWidget(QWidget* widget);

 private:
  QTUIMonitorHelper() = default;
};

#endif  // QTKIT_QT_UI_MONITOR_HELPER_H_
