#include "host/qtkit/image_frame_widget.h"

#include <QPainter>

#include <deque>
#include <utility>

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
  std::deque<Scaled> entries;
  qint64 bytes = 0;
  int scalings = 0;
};

ScaledCache& TheScaledCache() {
  static auto* cache = new ScaledCache();
  return *cache;
}

void Keep(ScaledCache* cache, Scaled scaled) {
  const qint64 size = scaled.image.sizeInBytes();
  if (size > kScaledPictureBytes) return;
  while (!cache->entries.empty() &&
         (static_cast<int>(cache->entries.size()) >= kScaledPictureEntries ||
          cache->bytes + size > kScaledPictureBytes)) {
    cache->bytes -= cache->entries.front().image.sizeInBytes();
    cache->entries.pop_front();
  }
  cache->bytes += size;
  cache->entries.push_back(std::move(scaled));
}

}  // namespace

ImageFrameWidget::ImageFrameWidget(QWidget* parent) : QWidget(parent) {}

void ImageFrameWidget::SetPicture(const QImage& image, int mode,
                                  const QColor& background) {
  pixmap_ = QPixmap::fromImage(image);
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

QImage ImageFrameWidget::Scaled(const QRect& area, qreal ratio) {
  ScaledCache& cache = TheScaledCache();
  const QSize pixels = (QSizeF(area.size()) * ratio).toSize();
  for (auto it = cache.entries.begin(); it != cache.entries.end(); ++it) {
    if (it->picture != picture_key_ || it->mode != mode_ ||
        it->image.size() != pixels || !qFuzzyCompare(it->ratio, ratio)) {
      continue;
    }
    host::qtkit::Scaled found = std::move(*it);
    cache.entries.erase(it);
    cache.entries.push_back(std::move(found));
    return cache.entries.back().image;
  }
  ++cache.scalings;
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    DrawPicture(&painter, area);
  }
  Keep(&cache, {picture_key_, mode_, ratio, image});
  return image;
}

void ImageFrameWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect area = rect();
  if (background_.isValid() && background_.alpha() > 0)
    painter.fillRect(area, background_);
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

ScaledPictureCacheState ScaledPictureCache() {
  const ScaledCache& cache = TheScaledCache();
  ScaledPictureCacheState state;
  state.entries = static_cast<int>(cache.entries.size());
  state.bytes = cache.bytes;
  state.scalings = cache.scalings;
  return state;
}

}  // namespace qtkit
}  // namespace host
