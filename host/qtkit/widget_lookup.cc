#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include "host/qtkit/widget_kit_control.h"

namespace host {
namespace qtkit {

QWidget* FindWidgetByName(const QString& name) {
  if (name.isEmpty()) return nullptr;
  QWidget* hidden = nullptr;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    QList<QWidget*> candidates = window->findChildren<QWidget*>(name);
    if (window->objectName() == name) candidates.prepend(window);
    for (QWidget* widget : candidates) {
      if (widget->isVisible()) return widget;
      if (!hidden) hidden = widget;
    }
  }
  return hidden;
}

QWidget* FindWidgetAt(const QString& name, const QPoint& point, QPoint* local) {
  QWidget* named = FindWidgetByName(name);
  if (!named || !named->isVisible() || !named->rect().contains(point))
    return nullptr;
  // childAt skips hidden children and those transparent for the mouse.
  QWidget* target = named->childAt(point);
  if (!target) target = named;
  if (local) *local = target->mapFrom(named, point);
  return target;
}

bool ClickWidgetAt(QWidget* target, const QPoint& point) {
  if (!target || !target->isVisible()) return false;
  QPointer<QWidget> guard = target;
  const QPoint global = target->mapToGlobal(point);
  QMouseEvent press(QEvent::MouseButtonPress, point, global, Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  // The press may have taken the widget away.
  if (!guard) return true;
  QMouseEvent release(QEvent::MouseButtonRelease, guard->mapFromGlobal(global),
                      global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(guard, &release);
  return true;
}

}  // namespace qtkit
}  // namespace host
