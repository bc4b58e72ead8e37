#include "host/qtkit/page_label.h"

#include <QPainter>
#include <QPen>
#include <QStyle>
#include <QStyleOption>

#include "host/qtkit/laid_out_text.h"

namespace host {
namespace qtkit {

PageLabel::PageLabel(QWidget* parent) : QLabel(parent) {}

bool PageLabel::PaintsPlainText() const {
  // A label holds a text or a picture or a movie: a text means neither.
  return textFormat() == Qt::PlainText && !text().isEmpty() && isEnabled() &&
         frameWidth() == 0 && indent() < 0 && !buddy() &&
         !(textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard));
}

void PageLabel::paintEvent(QPaintEvent* event) {
  if (!PaintsPlainText()) {
    QLabel::paintEvent(event);
    return;
  }
  // QLabel's own steps for plain text, its drawText left to the kept lines.
  QPainter painter(this);
  drawFrame(&painter);
  const Qt::LayoutDirection direction =
      text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
  int flags = QStyle::visualAlignment(direction, alignment()) | Qt::TextExpandTabs |
              (direction == Qt::LeftToRight ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft);
  if (wordWrap()) flags |= Qt::TextWordWrap;
  const QRect box = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  QStyleOption option;
  option.initFrom(this);
  painter.setPen(QPen(option.palette.brush(foregroundRole()), painter.pen().widthF()));
  DrawLaidOutText(&painter, QRectF(box), flags, text());
}

}  // namespace qtkit
}  // namespace host
