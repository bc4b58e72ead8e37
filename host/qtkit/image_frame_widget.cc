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
  update();
}

void ImageFrameWidget::SetBackground(const QColor& background) {
  background_ = background;
  update();
}

void ImageFrameWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect area = rect();
  if (background_.isValid() && background_.alpha() > 0)
    painter.fillRect(area, background_);
  if (pixmap_.isNull()) return;
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  const QSize own =
      (QSizeF(pixmap_.size()) / pixmap_.devicePixelRatio()).toSize();
  QSize drawn = own;
  switch (mode_) {
    case QtImageView::kStretch:
      painter.drawPixmap(area, pixmap_);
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
  painter.setClipRect(area);
  painter.drawPixmap(target, pixmap_);
}

}  // namespace qtkit
}  // namespace host
