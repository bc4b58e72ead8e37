/*
 * Finds widgets by object name or by a point, and drives clicks and pointer crossings by sending
 * Qt events directly with QApplication::sendEvent, so each handler runs before the call returns.
 * MovePointer builds the ancestor chains of the old and new widgets under the pointer, lets
 * CrossOver send Leave and Enter for the parts they do not share, then sends a move. QPointer
 * guards are checked after sends because a handler may delete widgets.
 */
#include <QApplication>
#include <QEnterEvent>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QVector>
#include <QWidget>

#include "host/qtkit/widget_kit_control.h"

namespace host {
namespace qtkit {

// Visibility wins over window order: a visible match in a later window beats a hidden one in an
// earlier window, and the first hidden match seen is the fallback. An empty name finds nothing.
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
  // The release point is mapped again from the global point, since the press handler may have
  // moved the widget; the buttons read NoButton because the left button is no longer held.
  QMouseEvent release(QEvent::MouseButtonRelease, guard->mapFromGlobal(global),
                      global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(guard, &release);
  return true;
}

namespace {

// The widget and its ancestors up to its window, outermost first.
QVector<QPointer<QWidget>> Chain(QWidget* widget) {
  QVector<QPointer<QWidget>> chain;
  // A window ends the chain, so a chain never reaches the parents of another top-level window.
  for (QWidget* w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
    chain.prepend(w);
  }
  return chain;
}

// Qt 5 maps whole points only.
QPointF FromGlobal(const QWidget* widget, const QPointF& global) {
  // Subtracting the widget's global origin keeps fractions, e.g. global (10.5, 4) over a widget
  // whose origin is at (8, 0) gives (2.5, 4).
  return global - QPointF(widget->mapToGlobal(QPoint(0, 0)));
}

void Leave(QWidget* widget, const QPointF& global) {
  widget->setAttribute(Qt::WA_UnderMouse, false);
  if (widget->testAttribute(Qt::WA_Hover)) {
    QHoverEvent hover(QEvent::HoverLeave, QPointF(-1, -1), FromGlobal(widget, global));
    QApplication::sendEvent(widget, &hover);
  }
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(widget, &leave);
}

void Enter(QWidget* widget, const QPointF& global) {
  const QPointF at = FromGlobal(widget, global);
  widget->setAttribute(Qt::WA_UnderMouse, true);
  QEnterEvent enter(at, FromGlobal(widget->window(), global), global);
  QApplication::sendEvent(widget, &enter);
  if (widget->testAttribute(Qt::WA_Hover)) {
    QHoverEvent hover(QEvent::HoverEnter, at, QPointF(-1, -1));
    QApplication::sendEvent(widget, &hover);
  }
}

// Leave for what only `from` holds, then Enter for what only `to` holds;
// any handler may take widgets away.
void CrossOver(const QVector<QPointer<QWidget>>& from, const QVector<QPointer<QWidget>>& to,
               const QPointF& global) {
  int common = 0;
  while (common < from.size() && common < to.size() && from[common] == to[common]) ++common;
  for (int i = from.size() - 1; i >= common; --i) {
    if (from[i]) Leave(from[i], global);
  }
  for (int i = common; i < to.size(); ++i) {
    if (to[i]) Enter(to[i], global);
  }
}

}  // namespace

void MovePointer(QWidget* target, const QPointF& point, QPointer<QWidget>* over) {
  QPointer<QWidget> guard = target;
  const QPointF global = point + QPointF(target->mapToGlobal(QPoint(0, 0)));
  CrossOver(Chain(over->data()), Chain(target), global);
  *over = guard;
  if (!guard) return;
  QMouseEvent move(QEvent::MouseMove, FromGlobal(guard, global), global, Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(guard, &move);
}

void LeavePointer(QPointer<QWidget>* over) {
  QWidget* was = over->data();
  *over = nullptr;
  // The point is the widget's (-1, -1) mapped to global, just outside its top-left corner.
  if (was) CrossOver(Chain(was), {}, QPointF(was->mapToGlobal(QPoint(-1, -1))));
}

std::string CursorShapeName(Qt::CursorShape shape) {
  static const char* const kNames[] = {
      "arrow",     "up_arrow",    "cross",       "wait",         "ibeam",
      "size_ver",  "size_hor",    "size_b_diag", "size_f_diag",  "size_all",
      "blank",     "split_v",     "split_h",     "pointing_hand", "forbidden",
      "whats_this", "busy",       "open_hand",   "closed_hand",  "drag_copy",
      "drag_move", "drag_link"};
  // Table order follows the Qt::CursorShape values, e.g. Qt::PointingHandCursor (13) gives
  // "pointing_hand"; a value past the table is "bitmap" for BitmapCursor and "custom" for anything
  // else.
  const int index = static_cast<int>(shape);
  if (index >= 0 && index < static_cast<int>(sizeof(kNames) / sizeof(kNames[0])))
    return kNames[index];
  return shape == Qt::BitmapCursor ? "bitmap" : "custom";
}

}  // namespace qtkit
}  // namespace host
