/*
 * Bridges a declarative view to its QWidget: it reparents and stacks child widgets by index, sets
 * rounded pixel geometry, and forwards events, measuring and content updates to the view's hooks.
 * PaintWithContentHook replaces the widget's own painting with PaintContent through an event
 * filter, installed at most once per view.
 */
#include "klui/kl_qt_abstract_view.h"

#include <cmath>

#include <QEvent>
#include <QObject>
#include <QPainter>
#include <QWidget>

namespace klui {
namespace {

// Paints the widget it filters through the view's content hook. A child
// of the widget, so it goes with it.
class ContentPaintFilter : public QObject {
 public:
  ContentPaintFilter(QWidget* widget, KLQtAbstractView* view) : QObject(widget), view_(view) {}

  // Only paint events of the filtered widget are taken. Returning true stops the widget's own
  // paintEvent, so PaintContent alone draws it.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint || watched != parent()) return false;
    QPainter painter(static_cast<QWidget*>(watched));
    view_->PaintContent(&painter);
    return true;
  }

 private:
  KLQtAbstractView* view_;
};

}  // namespace

KLQtAbstractView::KLQtAbstractView() = default;
KLQtAbstractView::~KLQtAbstractView() = default;

KLQtAbstractView* KLQtAbstractView::AsQtAbstractView() { return this; }

void KLQtAbstractView::AddSubView(QWidget* widget, int index) {
  QWidget* own = AsQWidget();
  if (!widget || !own || widget == own) return;
  widget->setParent(own);
  // Widgets stack in index order: a later index lies above.
  const QObjectList& siblings = own->children();
  QWidget* above = nullptr;
  int position = 0;
  for (QObject* child : siblings) {
    QWidget* sibling = child->isWidgetType() ? static_cast<QWidget*>(child) : nullptr;
    if (!sibling || sibling == widget) continue;
    if (position++ == index) {
      above = sibling;
      break;
    }
  }
  if (above) widget->stackUnder(above);
  // setParent hides a widget, so it must be shown again.
  widget->show();
}

void KLQtAbstractView::PaintWithContentHook() {
  QWidget* widget = AsQWidget();
  if (!widget || paints_with_content_hook_) return;
  paints_with_content_hook_ = true;
  widget->installEventFilter(new ContentPaintFilter(widget, this));
}

void KLQtAbstractView::NotifyContentUpdate() {
  if (QWidget* widget = AsQWidget()) widget->update();
  DeliverContentUpdate();
}

void KLQtAbstractView::DispatchEvent(long id, const base::variant::Variant& args,
                                     base::variant::Variant& result) {
  DeliverEvent(id, args, result);
}

void KLQtAbstractView::Measure(uint32_t mode, const KLDSize& min_size, const KLDSize& max_size,
                               KLDSize& out_size) {
  MeasureContent(mode, min_size, max_size, out_size);
}

void KLQtAbstractView::Place(double x, double y, double width, double height) {
  QWidget* widget = AsQWidget();
  if (!widget) return;
  // Non-finite values become 0 and the rest round to the nearest pixel, so 10.6 gives 11. A size
  // that rounds to zero or below is set to 0.
  auto px = [](double v) { return std::isfinite(v) ? static_cast<int>(std::lround(v)) : 0; };
  widget->setGeometry(px(x), px(y), px(width) > 0 ? px(width) : 0, px(height) > 0 ? px(height) : 0);
}

}  // namespace klui
