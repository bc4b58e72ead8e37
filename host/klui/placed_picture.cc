/*
 * Computes where a picture lands in a box and draws it there, and supports drawing it ahead of
 * time. PlacingFor decides whether the painter's state allows a pixel-exact copy. Place renders
 * the picture into an image covering the box's device pixels. DrawPlacedPicture lays that image
 * back unscaled.
 */
#include "host/klui/placed_picture.h"

#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace klui {

// For own 100x50 in box 200x200, sx=2 and sy=4. Fit takes 2, giving 200x100 centred at (0,50).
// Crop takes 4, giving 400x200 at (-100,0). Inside takes min(1,2)=1, giving 100x50 at (50,75).
QRectF PlacedRect(const QSizeF& own, const QRectF& box, ContentScale scale) {
  const double sx = box.width() / own.width();
  const double sy = box.height() / own.height();
  double s = std::min(sx, sy);
  switch (scale) {
    case ContentScale::kNone: s = 1.0; break;
    case ContentScale::kCrop: s = std::max(sx, sy); break;
    case ContentScale::kFillBounds: return box;
    case ContentScale::kFillWidth: s = sx; break;
    case ContentScale::kFillHeight: s = sy; break;
    case ContentScale::kInside: s = std::min(1.0, s); break;
    case ContentScale::kFit: break;
  }
  const QSizeF size(own.width() * s, own.height() * s);
  return QRectF(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2,
                size.width(), size.height());
}

void DrawPlaced(QPainter* painter, const QImage& picture, const QRectF& box,
                ContentScale scale) {
  painter->save();
  // IntersectClip keeps any clip already set and also cuts what a crop or kNone lets overflow the
  // box.
  painter->setClipRect(box, Qt::IntersectClip);
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  painter->drawImage(PlacedRect(QSizeF(picture.size()), box, scale), picture);
  painter->restore();
}

namespace {

// Every device pixel the box's clip lets through.
QRect DevicePixels(const QRectF& box, const QPoint& device_offset) {
  // toAlignedRect takes the smallest whole-pixel rect holding the box: box x 0.5 width 10 gives x
  // 0 width 11.
  return box.translated(device_offset).toAlignedRect();
}

}  // namespace

std::optional<Placing> PlacingFor(QPainter* painter, const QRectF& box, ContentScale scale) {
  const QTransform device = painter->deviceTransform();
  // Scaling, turning or a fractional translation changes the pixel grid. Opacity or another
  // composition mode would blend differently from drawing over transparency. Either way, a copy
  // would not match.
  if (device.type() > QTransform::TxTranslate || device.dx() != std::round(device.dx()) ||
      device.dy() != std::round(device.dy()) || painter->opacity() != 1.0 ||
      painter->compositionMode() != QPainter::CompositionMode_SourceOver) {
    return std::nullopt;
  }
  const QPoint offset(static_cast<int>(device.dx()), static_cast<int>(device.dy()));
  // A smoothed picture's pixels depend on where the clip starts each row,
  // so no clip but the box's may cut into it.
  if (painter->hasClipping()) return std::nullopt;
  const QPaintEngine* engine = painter->paintEngine();
  const QRegion system = engine ? engine->systemClip() : QRegion();
  const QRect pixels = DevicePixels(box, offset);
  // A system clip that cuts into the box's pixels would also change them, so no placing is given.
  if (!system.isEmpty() && system.intersected(pixels) != QRegion(pixels)) return std::nullopt;
  // The render hints are recorded so Place draws with the same ones.
  return Placing{box, scale, offset, static_cast<int>(painter->renderHints())};
}

PlacedPicture Place(const QImage& picture, const Placing& placing) {
  const QRect pixels = DevicePixels(placing.box, placing.device_offset);
  PlacedPicture placed{placing, QImage(pixels.size(), QImage::Format_ARGB32_Premultiplied),
                       pixels.topLeft()};
  placed.image.fill(Qt::transparent);
  QPainter painter(&placed.image);
  // All hints are cleared, then the placing's are set, so the image's painter filters exactly like
  // the canvas painter.
  painter.setRenderHints(painter.renderHints(), false);
  painter.setRenderHints(QPainter::RenderHints(placing.render_hints), true);
  // The box's coordinates map to image pixels: with offset (10,20) and box at (5,5), pixels start
  // at (15,25), so the translation is (-5,-5) and the box lands at (0,0).
  painter.translate(placing.device_offset - pixels.topLeft());
  DrawPlaced(&painter, picture, placing.box, placing.scale);
  return placed;
}

void DrawPlacedPicture(QPainter* painter, const PlacedPicture& placed) {
  // In the painter's coordinates, device_at minus the offset lands at device_at once the painter's
  // own translation applies.
  painter->drawImage(QPointF(placed.device_at - placed.placing.device_offset), placed.image);
}

}  // namespace klui
