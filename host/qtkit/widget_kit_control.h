// Stand-in host: the widget kit's host side for tests, the demo and the
// trace layer. UI thread only.
#ifndef HOST_QTKIT_WIDGET_KIT_CONTROL_H_
#define HOST_QTKIT_WIDGET_KIT_CONTROL_H_

#include <functional>
#include <string>
#include <vector>

#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QString>

class QWidget;

namespace host {
namespace qtkit {

// The UI monitor: every widget registered with it, in order, as it is
// registered. Observers are told of new registrations only.
int AddUiMonitorObserver(std::function<void(QWidget* widget)> observer);
void RemoveUiMonitorObserver(int id);
// The registered widgets that still live, oldest first.
std::vector<QWidget*> MonitoredWidgets();

// Every picture the kit's image view was asked to show and what came of it.
struct ImageLoad {
  // The address or path as given.
  std::string source;
  bool ok = false;
  // Why it shows nothing ("refused", "missing", "not a picture", "picture
  // too large", "network", "timed out", ...); empty when ok.
  std::string failure;
};
int AddImageLoadObserver(std::function<void(const ImageLoad&)> observer);
void RemoveImageLoadObserver(int id);

// A visible widget with that object name, else a hidden one, else null.
// Top-level windows are searched in order, each with its children.
QWidget* FindWidgetByName(const QString& name);
// The widget that a click at point (in the named widget's coordinates)
// reaches: the topmost visible child there that takes mouse events, or the
// named widget itself. Null when the named widget is missing or hidden or
// the point lies outside it; *local is the point in the found widget's
// coordinates.
QWidget* FindWidgetAt(const QString& name, const QPoint& point,
                      QPoint* local = nullptr);
// Sends a left press and release at point (in target's coordinates).
// False when target is null or hidden; the click may delete target.
bool ClickWidgetAt(QWidget* target, const QPoint& point);

// The stand-in's pointer moves, with no button held, to point (in target's
// coordinates) from the widget *over held it before: the widgets it leaves
// hear Leave (innermost first), those it enters Enter (outermost first),
// each marked under the mouse or not and told hover events where it asks
// for them, then target a mouse move, as Qt tells them. *over becomes
// target, or null when a handler took target away.
void MovePointer(QWidget* target, const QPointF& point, QPointer<QWidget>* over);
// The pointer leaves the window: every widget under it hears Leave.
void LeavePointer(QPointer<QWidget>* over);
// "arrow", "pointing_hand", "ibeam", ...: the shape's name without
// "Cursor", in lower case with underscores.
std::string CursorShapeName(Qt::CursorShape shape);

}  // namespace qtkit
}  // namespace host

#endif  // HOST_QTKIT_WIDGET_KIT_CONTROL_H_
