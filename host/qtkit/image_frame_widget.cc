/*
 * Paints one picture over an optional background in a display mode. In original mode at a matching
 * pixel ratio, the pixmap is drawn straight away. Otherwise the picture is drawn once into a
 * transparent image of the widget's device-pixel size and later paints only copy it. That image is
 * kept in a small cache shared by all frames, keyed by the picture's identity, mode, size and
 * ratio.
 */
#include "host/qtkit/image_frame_widget.h"

#include <QPainter>

#include <utility>

#include "host/qtkit/recent_cache.h"
#include "qtkit/qt_image_view.h"

namespace host {
namespace qtkit {
namespace {

struct Scaled {
  qint64 picture = 0;
  int mode = 0;
  qreal ratio = 1;
  QImage image;
};

struct ScaledCache {
  RecentCache<Scaled> entries{kScaledPictureEntries, kScaledPictureBytes};
  int scalings = 0;
};

ScaledCache& TheScaledCache() {
  static auto* cache = new ScaledCache();
  return *cache;
}

}  // namespace

ImageFrameWidget::ImageFrameWidget(QWidget* parent) : QWidget(parent) {}

void ImageFrameWidget::SetPicture(const QImage& image, int mode,
                                  const QColor& background) {
  pixmap_ = QPixmap::fromImage(image);
  // Copies of one decoded QImage share a cacheKey, so they hit the same scaled entry; 0 means no
  // picture.
  picture_key_ = image.isNull() ? 0 : image.cacheKey();
  mode_ = mode;
  background_ = background;
  update();
}

void ImageFrameWidget::SetBackground(const QColor& background) {
  background_ = background;
  update();
}

void ImageFrameWidget::DrawPicture(QPainter* painter, const QRect& area) const {
  painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
  // Logical size: a 200x100 pixmap at ratio 2 gives 100x50.
  const QSize own =
      (QSizeF(pixmap_.size()) / pixmap_.devicePixelRatio()).toSize();
  QSize drawn = own;
  switch (mode_) {
    case QtImageView::kStretch:
      // The picture fills the area regardless of aspect, so it needs no centring and no clip.
      painter->drawPixmap(area, pixmap_);
      return;
    case QtImageView::kOriginal:
      break;
    case QtImageView::kFill:
      // Covers the whole area and overflows one side; for example, 100x50 into 80x80 gives 160x80,
      // and the clip below cuts the excess.
      drawn.scale(area.size(), Qt::KeepAspectRatioByExpanding);
      break;
    default:
      // Fits inside the area; for example, 100x50 into 80x80 gives 80x40, centred with 20 free
      // above and below.
      drawn.scale(area.size(), Qt::KeepAspectRatio);
      break;
  }
  QRect target(QPoint(0, 0), drawn);
  target.moveCenter(area.center());
  painter->setClipRect(area);
  painter->drawPixmap(target, pixmap_);
}

QImage ImageFrameWidget::Scaled(const QRect& area, qreal ratio) {
  ScaledCache& cache = TheScaledCache();
  // For example, a 100x50 area at ratio 1.5 needs 150x75 pixels.
  const QSize pixels = (QSizeF(area.size()) * ratio).toSize();
  if (const host::qtkit::Scaled* kept = cache.entries.Find([&](const host::qtkit::Scaled& entry) {
        return entry.picture == picture_key_ && entry.mode == mode_ &&
               entry.image.size() == pixels && qFuzzyCompare(entry.ratio, ratio);
      })) {
    return kept->image;
  }
  ++cache.scalings;
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  // With the ratio set, the painter works in logical coordinates, so DrawPicture's area covers the
  // full pixel size.
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    DrawPicture(&painter, area);
  }
  cache.entries.Keep({picture_key_, mode_, ratio, image}, image.sizeInBytes());
  return image;
}

void ImageFrameWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect area = rect();
  if (background_.isValid() && background_.alpha() > 0)
    painter.fillRect(area, background_);
  // The background is painted even when there is nothing else to draw.
  if (pixmap_.isNull() || area.isEmpty()) return;
  const qreal ratio = painter.device()->devicePixelRatioF();
  if (mode_ == QtImageView::kOriginal &&
      qFuzzyCompare(pixmap_.devicePixelRatio(), ratio)) {
    DrawPicture(&painter, area);
    return;
  }
  // Scaling a picture smoothly costs more than the rest of the window's
  // paint: it is scaled once and then only copied.
  painter.drawImage(QPoint(0, 0), Scaled(area, ratio));
}

FramePictureCacheState FramePictureCache() {
  const ScaledCache& cache = TheScaledCache();
  FramePictureCacheState state;
  state.entries = static_cast<int>(cache.entries.size());
  state.bytes = cache.entries.bytes();
  state.scalings = cache.scalings;
  return state;
}

}  // namespace qtkit
}  // namespace host
