/*
 * Keeps three process-wide registries: the widgets whose rectangles are monitored, observers of
 * newly monitored widgets, and observers of image loads. Each is created on the heap and never
 * destroyed. Widgets are held by QPointer, so deleted ones turn null and are pruned whenever
 * MonitoredWidgets runs. AddMonitorRectWidget registers a widget only once and tells the monitor
 * observers.
 */
#include "qtkit/qt_ui_monitor_helper.h"

#include <algorithm>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "host/qtkit/widget_kit_observers.h"

namespace host {
namespace qtkit {
namespace {

std::vector<QPointer<QWidget>>& Monitored() {
  static auto* widgets = new std::vector<QPointer<QWidget>>();
  return *widgets;
}

}  // namespace

ObserverList<QWidget*>& UiMonitorObservers() {
  static auto* observers = new ObserverList<QWidget*>();
  return *observers;
}

ObserverList<ImageLoad>& ImageLoadObservers() {
  static auto* observers = new ObserverList<ImageLoad>();
  return *observers;
}

int AddUiMonitorObserver(std::function<void(QWidget*)> observer) {
  return UiMonitorObservers().Add(
      [observer = std::move(observer)](QWidget* const& widget) {
        observer(widget);
      });
}

void RemoveUiMonitorObserver(int id) { UiMonitorObservers().Remove(id); }

std::vector<QWidget*> MonitoredWidgets() {
  auto& monitored = Monitored();
  // Nulled pointers of deleted widgets are erased before copying, so callers receive only live
  // widgets.
  monitored.erase(std::remove_if(monitored.begin(), monitored.end(),
                                 [](const QPointer<QWidget>& w) { return !w; }),
                  monitored.end());
  std::vector<QWidget*> live;
  for (const QPointer<QWidget>& widget : monitored) live.push_back(widget);
  return live;
}

int AddImageLoadObserver(std::function<void(const ImageLoad&)> observer) {
  return ImageLoadObservers().Add(std::move(observer));
}

void RemoveImageLoadObserver(int id) { ImageLoadObservers().Remove(id); }

}  // namespace qtkit
}  // namespace host

QTUIMonitorHelper* QTUIMonitorHelper::SharedInstance() {
  static auto* helper = new QTUIMonitorHelper();
  return helper;
}

bool QTUIMonitorHelper::AddMonitorRectWidget(QWidget* widget) {
  if (!widget) return false;
  // Goes through MonitoredWidgets, which prunes deleted widgets first; a widget already listed
  // returns false and notifies nobody.
  for (const QWidget* known : host::qtkit::MonitoredWidgets())
    if (known == widget) return false;
  host::qtkit::Monitored().push_back(widget);
  // Observers are told after the widget is listed, so one that calls MonitoredWidgets already
  // finds it.
  host::qtkit::UiMonitorObservers().Notify(widget);
  return true;
}
