/*
 * A QLabel that takes plain text only and runs a registered callback when a left click is released
 * inside it. It also speeds up measuring and painting. A single-line plain text's size hint is
 * measured once through the shared text-bounds cache and kept until its inputs change. A scaled
 * still picture comes from the shared scaled-picture cache.
 */
#include "qtkit/qf_label.h"

#include <utility>

#include <QChar>
#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStyle>
#include <QStyleOption>

#include "host/qtkit/scaled_picture_cache.h"
#include "host/qtkit/text_bounds_cache.h"

QFLabel::QFLabel(QWidget* parent, Qt::WindowFlags flags)
    : QLabel(parent, flags) {
  // Texts come from outside: markup is shown, never interpreted.
  setTextFormat(Qt::PlainText);
}

QFLabel::~QFLabel() = default;

void QFLabel::SetTextAlignment(Qt::Alignment alignment) {
  setAlignment(alignment);
}

void QFLabel::RegisterClickCallback(QFClickCallback callback,
                                    QObject* context) {
  click_.Set(std::move(callback), context);
}

void QFLabel::mousePressEvent(QMouseEvent* event) {
  if (!click_.armed() || event->button() != Qt::LeftButton) {
    QLabel::mousePressEvent(event);
    return;
  }
  // The press is marked so that only a release following it can count as a click.
  pressed_ = true;
  event->accept();
}

void QFLabel::mouseReleaseEvent(QMouseEvent* event) {
  if (!pressed_ || event->button() != Qt::LeftButton) {
    QLabel::mouseReleaseEvent(event);
    return;
  }
  pressed_ = false;
  event->accept();
  // Dragging out before release cancels the click, as on a button.
  if (rect().contains(event->pos())) click_.Run(this);
}

QSize QFLabel::sizeHint() const {
  const QSize* hint = SingleLineHint();
  // sizeHint and minimumSizeHint share one hint, since an unwrapped line cannot shrink.
  return hint ? *hint : QLabel::sizeHint();
}

QSize QFLabel::minimumSizeHint() const {
  const QSize* hint = SingleLineHint();
  return hint ? *hint : QLabel::minimumSizeHint();
}

// Returns a pointer into text_hint_ that stays valid until the next call; null sends the caller to
// QLabel's own measure.
const QSize* QFLabel::SingleLineHint() const {
  const QString shown = text();
  // Wrapped, selectable, mnemonic or multi-variant texts and pictures keep
  // QLabel's own measure.
  if (shown.isEmpty() || wordWrap() || textFormat() != Qt::PlainText ||
      buddy() || shown.contains(QLatin1Char('&')) ||
      shown.contains(QChar(0x9c)) ||
      (textInteractionFlags() &
       (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard))) {
    // A "&" marks a mnemonic and U+009C separates length variants; QLabel measures both of these
    // itself.
    return nullptr;
  }
  // The style sheet gives the font and the frame.
  ensurePolished();
  const int align = QStyle::visualAlignment(
      shown.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight, alignment());
  // Centring is left out as QLabel leaves it out: only the size counts.
  const int flags = (align | Qt::TextExpandTabs) &
                    ~(Qt::AlignVCenter | Qt::AlignHCenter);
  TextHint key;
  key.text = shown;
  key.font = font();
  key.flags = flags;
  key.margin = margin();
  key.indent = indent();
  key.frame_width = frameWidth();
  key.contents_margins = contentsMargins();
  key.minimum = minimumSize();
  // Every input of the measure is compared, so a new font, margin or minimum from a style sheet
  // leads to a new measurement.
  if (text_hint_.valid && text_hint_.text == key.text &&
      text_hint_.font == key.font && text_hint_.flags == key.flags &&
      text_hint_.margin == key.margin && text_hint_.indent == key.indent &&
      text_hint_.frame_width == key.frame_width &&
      text_hint_.contents_margins == key.contents_margins &&
      text_hint_.minimum == key.minimum) {
    return &text_hint_.hint;
  }
  // QLabel's measure of a text label, for any of the widths it tries: an
  // unwrapped line has one size whatever the width.
  const QFontMetrics metrics = fontMetrics();
  int hextra = 2 * key.margin;
  int vextra = hextra;
  int indented = key.indent;
  if (indented < 0 && key.frame_width)
    indented = metrics.horizontalAdvance(QLatin1Char('x')) - key.margin * 2;
  if (indented > 0) {
    if (align & (Qt::AlignLeft | Qt::AlignRight)) hextra += indented;
    // Example: margin 2, indent -1, frame 1, an x 7 px wide and left alignment give indented 3,
    // hextra 7 and vextra 4.
    if (align & (Qt::AlignTop | Qt::AlignBottom)) vextra += indented;
  }
  const QSize margins(
      key.contents_margins.left() + key.contents_margins.right(),
      key.contents_margins.top() + key.contents_margins.bottom());
  int width = 2000;
  if (key.minimum.width() > 0) width = qMax(width, key.minimum.width());
  // The text is offered a width of 2000, or the minimum width if larger, less the horizontal
  // extras.
  width -= hextra + margins.width();
  const QRect box = host::qtkit::TextBoundsCache::Shared().Bounds(
      shown, key.font, logicalDpiY(), width, 2000, flags);
  // Contents margins are added after the extras, and then the minimum size wins wherever it is
  // larger.
  key.hint = (QSize(box.width() + hextra, box.height() + vextra) + margins)
                 .expandedTo(key.minimum);
  key.valid = true;
  text_hint_ = std::move(key);
  return &text_hint_.hint;
}

void QFLabel::paintEvent(QPaintEvent* event) {
  // Only a still picture with scaled contents takes the cached path; movies and texts paint as in
  // QLabel.
  const QPixmap source =
      hasScaledContents() && !movie() ? pixmap(Qt::ReturnByValue) : QPixmap();
  if (source.isNull()) {
    QLabel::paintEvent(event);
    return;
  }
  // QLabel's own steps for a still picture with scaled contents, with the
  // scaled picture from the shared cache instead of one per label.
  QPainter painter(this);
  drawFrame(&painter);
  QRect area = contentsRect();
  const int inset = margin();
  area.adjust(inset, inset, -inset, -inset);
  const qreal ratio = devicePixelRatioF();
  QPixmap shown = host::qtkit::ScaledPictureCache::Shared().Scaled(
      source, area.size() * ratio, ratio);
  QStyle* const widget_style = style();
  if (!isEnabled()) {
    QStyleOption option;
    option.initFrom(this);
    // A disabled label greys its picture through the style, as QLabel does.
    shown = widget_style->generatedIconPixmap(QIcon::Disabled, shown, &option);
  }
  widget_style->drawItemPixmap(
      &painter, area, QStyle::visualAlignment(layoutDirection(), alignment()),
      shown);
}
