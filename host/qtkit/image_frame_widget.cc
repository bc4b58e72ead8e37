#include "host/qtkit/image_frame_widget.h"

#include <QPainter>

#include "qtkit/qt_image_view.h"

namespace host {
namespace qtkit {

ImageFrameWidget::ImageFrameWidget(QWidget* parent) : QWidget(parent) {}

void ImageFrameWidget::SetPicture(const QPixmap& pixmap, int mode,
                                  const QColor& background) {
  pixmap_ = pixmap;
  mode_ = mode;
  background_ = background;
  scaled_ = QImage();
  update();
}

void ImageFrameWidget::SetBackground(const QColor& background) {
  background_ = background;
  update();
}

void ImageFrameWidget::DrawPicture(QPainter* painter, const QRect& area) const {
  painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
  const QSize own =
      (QSizeF(pixmap_.size()) / pixmap_.devicePixelRatio()).toSize();
  QSize drawn = own;
  switch (mode_) {
    case QtImageView::kStretch:
      painter->drawPixmap(area, pixmap_);
      return;
    case QtImageView::kOriginal:
      break;
    case QtImageView::kFill:
      drawn.scale(area.size(), Qt::KeepAspectRatioByExpanding);
      break;
    default:
      drawn.scale(area.size(), Qt::KeepAspectRatio);
      break;
  }
  QRect target(QPoint(0, 0), drawn);
  target.moveCenter(area.center());
  painter->setClipRect(area);
  painter->drawPixmap(target, pixmap_);
}

const QImage& ImageFrameWidget::Scaled(const QRect& area, qreal ratio) {
  const QSize pixels = (QSizeF(area.size()) * ratio).toSize();
  if (!scaled_.isNull() && scaled_key_ == pixmap_.cacheKey() &&
      scaled_mode_ == mode_ && scaled_.size() == pixels &&
      qFuzzyCompare(scaled_.devicePixelRatio(), ratio)) {
    return scaled_;
  }
  scaled_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
  scaled_.setDevicePixelRatio(ratio);
  scaled_.fill(Qt::transparent);
  QPainter painter(&scaled_);
  DrawPicture(&painter, area);
  scaled_key_ = pixmap_.cacheKey();
  scaled_mode_ = mode_;
  return scaled_;
}

void ImageFrameWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect area = rect();
  if (background_.isValid() && background_.alpha() > 0)
    painter.fillRect(area, background_);
  if (pixmap_.isNull() || area.isEmpty()) return;
  // Scaling a picture smoothly costs more than the rest of the window's
  // paint: it is scaled once and then only copied.
  const qreal ratio = painter.device()->devicePixelRatioF();
  if (mode_ == QtImageView::kOriginal &&
      qFuzzyCompare(pixmap_.devicePixelRatio(), ratio)) {
    DrawPicture(&painter, area);
    return;
  }
  painter.drawImage(QPoint(0, 0), Scaled(area, ratio));
}

}  // namespace qtkit
}  // namespace host
