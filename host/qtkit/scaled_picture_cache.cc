#include "host/qtkit/scaled_picture_cache.h"

#include <QImage>

namespace host {
namespace qtkit {

ScaledPictureCache& ScaledPictureCache::Shared() {
  // Never destroyed: its pixmaps would outlive the application at exit.
  static ScaledPictureCache* const cache = new ScaledPictureCache;
  return *cache;
}

QPixmap ScaledPictureCache::Scaled(const QPixmap& source, const QSize& size,
                                   qreal ratio) {
  // A pixmap's cache key changes with its pixels, so a picture set again
  // (the default picture of every toast and pendant) is found.
  const qint64 key = source.cacheKey();
  if (const Entry* kept = entries_.Find([&](const Entry& entry) {
        return entry.source.cacheKey() == key && entry.size == size &&
               entry.ratio == ratio;
      })) {
    return kept->scaled;
  }
  QPixmap scaled = QPixmap::fromImage(source.toImage().scaled(
      size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  scaled.setDevicePixelRatio(ratio);
  if (scaled.isNull()) return scaled;
  // Every meeting brings a new downloaded picture, a new pixmap with a new
  // key: its entry goes once its label lets the picture go.
  entries_.RemoveIf([](const Entry& entry) { return entry.source.isDetached(); });
  entries_.Keep(Entry{source, size, ratio, scaled});
  return scaled;
}

}  // namespace qtkit
}  // namespace host
