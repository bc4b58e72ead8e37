#include "qtkit/qf_label.h"

#include <utility>

#include <QIcon>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStyle>
#include <QStyleOption>

namespace {

// The picture at size (device pixels) as QLabel scales it for its scaled
// contents. A pixmap's cache key changes with its pixels, so a picture set
// again (the default picture of every toast and pendant) is found.
QPixmap ScaledPicture(const QPixmap& source, const QSize& size, qreal ratio) {
  const QString key = QStringLiteral("qf_label_scaled:%1:%2x%3@%4")
                          .arg(source.cacheKey())
                          .arg(size.width())
                          .arg(size.height())
                          .arg(ratio);
  QPixmap scaled;
  if (QPixmapCache::find(key, &scaled)) return scaled;
  scaled = QPixmap::fromImage(source.toImage().scaled(
      size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  scaled.setDevicePixelRatio(ratio);
  if (!scaled.isNull()) QPixmapCache::insert(key, scaled);
  return scaled;
}

}  // namespace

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
  if (rect().contains(event->pos())) click_.Run(this);
}

void QFLabel::paintEvent(QPaintEvent* event) {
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
  QPixmap shown = ScaledPicture(source, area.size() * ratio, ratio);
  QStyle* const widget_style = style();
  if (!isEnabled()) {
    QStyleOption option;
    option.initFrom(this);
    shown = widget_style->generatedIconPixmap(QIcon::Disabled, shown, &option);
  }
  widget_style->drawItemPixmap(
      &painter, area, QStyle::visualAlignment(layoutDirection(), alignment()),
      shown);
}
