/*
 * Loads pictures for widgets at their device pixel ratio and registers module resource files once
 * per process. Raster pictures are decoded through DecodeImageFileOnce, preferring an "@2x"
 * sibling when the ratio exceeds 1. Resource pictures are also kept in QPixmapCache under a key
 * built from their bytes, so an identical file registered again hits and changed bytes miss. SVGs
 * are read, checked and rendered at the asked size times the ratio. Registrations are recorded in
 * KitState, and UnloadModuleResources empties that record.
 */
#include "qtkit/zv_qt_ui_util.h"

#include <QByteArray>
#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QPixmapCache>
#include <QResource>
#include <QString>
#include <QSvgRenderer>
#include <QWidget>

#include <algorithm>
#include <string>
#include <utility>

#include "host/qtkit/decoded_picture_cache.h"
#include "host/qtkit/local_source.h"
#include "host/qtkit/qtkit_control.h"
#include "host/qtkit/qtkit_state.h"
#include "vetting/picture_vetting.h"

namespace {

// "name@2x.ext" beside "name.ext".
QString HighDensityPath(const QString& path) {
  const int slash = path.lastIndexOf(QLatin1Char('/'));
  const int dot = path.lastIndexOf(QLatin1Char('.'));
  if (dot <= slash) return path + QStringLiteral("@2x");
  return path.left(dot) + QStringLiteral("@2x") + path.mid(dot);
}

// A decoded resource picture is found again by the bytes it was decoded
// from: the same resource file registered again (the Qt UI loaded anew)
// finds it, one with other bytes at the path, or none, does not. The
// resources are the module's own files, so a fast hash of their bytes
// tells them apart.
QString ResourceCacheKey(const QString& path, qreal ratio) {
  QString key = QStringLiteral("zv_hdpi:%1@%2").arg(path).arg(ratio);
  // At a ratio of 1 only the path itself is keyed; above 1 the @2x candidate comes first, the same
  // preference LoadHdpiImage uses.
  const QString candidates[] = {ratio > 1.0 ? HighDensityPath(path) : QString(), path};
  for (const QString& candidate : candidates) {
    if (candidate.isEmpty()) continue;
    const QResource resource(candidate);
    if (!resource.isValid() || !resource.data()) {
      // A missing candidate still adds a marker, so an @2x file registered later changes the key.
      key += QStringLiteral(":-");
      continue;
    }
    const size_t size = static_cast<size_t>(resource.size());
    // The size, the compression and two differently seeded hashes of the stored bytes identify the
    // content.
    key += QStringLiteral(":%1.%2.%3.%4")
               .arg(size)
               .arg(int(resource.compressionAlgorithm()))
               .arg(qHashBits(resource.data(), size, 0x9e3779b9u), 0, 16)
               .arg(qHashBits(resource.data(), size, 0x85ebca6bu), 0, 16);
  }
  return key;
}

bool IsResourcePath(const QString& path) {
  return path.startsWith(QLatin1String(":/")) ||
         path.startsWith(QLatin1String("qrc:"));
}

QPixmap LoadHdpiImage(const QString& path, qreal ratio) {
  if (ratio > 1.0) {
    const QString dense = HighDensityPath(path);
    if (QFileInfo(dense).isFile()) {
      QImage image = host::qtkit::DecodeImageFileOnce(dense, nullptr);
      if (!image.isNull()) {
        QPixmap pixmap = QPixmap::fromImage(std::move(image));
        // The @2x file is marked ratio 2 whatever the widget's ratio, so its logical size is half
        // its pixel size.
        pixmap.setDevicePixelRatio(2.0);
        return pixmap;
      }
    }
  }
  QImage image = host::qtkit::DecodeImageFileOnce(path, nullptr);
  if (image.isNull()) return QPixmap();
  return QPixmap::fromImage(std::move(image));
}

}  // namespace

bool ZVQtUiUtil::LoadQtModuleResource(const std::string& path,
                                      const std::string& root) {
  host::qtkit::KitState& state = host::qtkit::State();
  // Qt maps a file again for every registration and keeps each copy: a
  // module activated again finds its file registered already.
  const std::pair<std::string, std::string> file{path, root};
  bool registered = std::find(state.module_resources.begin(),
                              state.module_resources.end(),
                              file) != state.module_resources.end();
  if (!registered && !path.empty() &&
      QResource::registerResource(QString::fromStdString(path),
                                  QString::fromStdString(root))) {
    state.module_resources.push_back(file);
    registered = true;
  }
  // Every call is recorded, including failed and repeated ones, with whether the file is
  // registered afterwards.
  state.resource_loads.push_back({path, root, registered});
  return registered;
}

namespace host {
namespace qtkit {

void UnloadModuleResources() {
  KitState& state = State();
  for (const auto& [path, root] : state.module_resources) {
    QResource::unregisterResource(QString::fromStdString(path),
                                  QString::fromStdString(root));
  }
  state.module_resources.clear();
}

}  // namespace qtkit
}  // namespace host

QPixmap ZVQtUiUtil::GetHdpiImage(QWidget* widget, const QString& path) {
  const host::qtkit::Source source = host::qtkit::ClassifyLocalPath(path);
  if (source.kind != host::qtkit::Source::kLocal) return QPixmap();
  const qreal ratio = widget ? widget->devicePixelRatioF() : 1.0;
  // Plain files bypass QPixmapCache.
  if (!IsResourcePath(path)) return LoadHdpiImage(source.path, ratio);
  const QString key = ResourceCacheKey(source.path, ratio);
  QPixmap pixmap;
  if (QPixmapCache::find(key, &pixmap)) return pixmap;
  pixmap = LoadHdpiImage(source.path, ratio);
  // A null result is not cached, so a failing resource is tried again on each call.
  if (!pixmap.isNull()) QPixmapCache::insert(key, pixmap);
  return pixmap;
}

QPixmap ZVQtUiUtil::GetHdpiImageSvg(QWidget* widget, const QString& path, const QSize& size) {
  const host::qtkit::Source source = host::qtkit::ClassifyLocalPath(path);
  // An empty size, or a side above vetting::kMaxImageSide, gives a null pixmap before the file is
  // read.
  if (source.kind != host::qtkit::Source::kLocal || size.isEmpty() ||
      size.width() > vetting::kMaxImageSide || size.height() > vetting::kMaxImageSide)
    return QPixmap();
  QByteArray bytes;
  if (!host::qtkit::ReadLocalFile(source.path, &bytes, nullptr)) return QPixmap();
  QSvgRenderer renderer(bytes);
  if (!renderer.isValid()) return QPixmap();
  const qreal ratio = widget ? widget->devicePixelRatioF() : 1.0;
  // The pixmap holds size times ratio in pixels, e.g. 16x16 at 1.5 gives 24x24, while rendering
  // uses the logical size.
  QPixmap pixmap(size * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
  return pixmap;
}
