/*
 * Paints a view tree with QPainter depth first: each view's background, then its text or picture,
 * then its children, under the opacity and clip its simple-layer element asks for. A rounded clip
 * is drawn by painting the subtree into an offscreen image and filling the rounded outline with
 * that image as a brush, so the edges come out antialiased. LayerCache keeps one such image per
 * view; an image whose frame and ratio still match is reused, otherwise it is repainted in place,
 * and Clear only marks them stale. The device pixel ratio is worked out once per PaintTree and
 * carried in Paint, together with the optional picture loader, text metrics and cache.
 */
#include "host/klui/canvas_painter.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "host/klui/content_measure.h"
#include "host/klui/picture_loader.h"
#include "host/klui/placed_picture.h"
#include "host/klui/text_metrics.h"
#include "host/qtkit/laid_out_text.h"
#include "klui/background.h"
#include "klui/color.h"
#include "klui/dimension.h"
#include "klui/drawable.h"
#include "klui/layout_values.h"
#include "klui/render_layer_properties.h"
#include "klui/text_values.h"

namespace klui {

namespace {

using base::variant::Variant;
using Kind = ModifierElement::Kind;

// Opaque black in ARGB.
constexpr uint32_t kDefaultTextColor = 0xFF000000u;

// What one paint draws with; any of the pointers may be null.
struct Paint {
  PictureLoader* pictures;
  TextMetrics* texts;
  LayerCache* layers;
  // Device pixels per logical pixel of what the painter draws on.
  qreal ratio;
};
// A rounded clip over a larger view, in device pixels, is cut straight,
// without a layer.
constexpr double kMaxLayerPixels = 4096.0 * 4096.0;

// The device the painter's pixels land on: a widget rendered into a picture
// of another ratio paints on that picture, while its painter still names
// the widget.
qreal DeviceRatio(QPainter* painter) {
  // The engine's device wins over the painter's; the ratio is never below 1.
  const QPaintEngine* engine = painter->paintEngine();
  const QPaintDevice* device = engine && engine->paintDevice() ? engine->paintDevice()
                                                                : painter->device();
  return device ? std::max<qreal>(1.0, device->devicePixelRatioF()) : 1.0;
}

QColor ToQColor(Color color) { return QColor::fromRgba(color.argb()); }

// An empty variant when the element is missing or has no values, so the From() parsers always get
// an input.
const Variant& FirstValue(const ModifierElement* element) {
  return element && !element->values().empty() ? element->values().front().current()
                                               : framework::GetEmptyVariant();
}

// The frame less every padding of the view: where its own content goes.
QRectF ContentRect(const View* view) {
  // Edges are summed over every padding element, skipping non-finite and non-positive values:
  // paddings with start 4 and 6 give 10. A frame 20 wide with start 15 and end 10 keeps x + 15 but
  // width 0.
  double start = 0, top = 0, end = 0, bottom = 0;
  const ModifierBase& modifier = view->modifier();
  for (size_t i = 0; i < modifier.ElementCount(); ++i) {
    const ModifierElement* element = modifier.ElementAt(i);
    if (element->kind() != Kind::kPadding) continue;
    const KLPadding p = KLPadding::From(FirstValue(element));
    auto add = [](double* sum, double value) {
      if (std::isfinite(value) && value > 0) *sum += value;
    };
    add(&start, p.start);
    add(&top, p.top);
    add(&end, p.end);
    add(&bottom, p.bottom);
  }
  const QRectF frame = FrameRect(view);
  return QRectF(frame.x() + start, frame.y() + top, std::max(0.0, frame.width() - start - end),
                std::max(0.0, frame.height() - top - bottom));
}

QPainterPath ShapePath(const Shape& shape, const QRectF& rect) {
  QPainterPath path;
  if (shape.kind() == Shape::kRoundedRect && shape.radius() > 0) {
    // The radius is capped at half the shorter side: radius 30 on a 40 by 20 rect becomes 10.
    const double r = std::min({shape.radius(), rect.width() / 2, rect.height() / 2});
    path.addRoundedRect(rect, r, r);
  } else {
    path.addRect(rect);
  }
  return path;
}

void PaintBackground(QPainter* painter, const View* view) {
  const ModifierBase& modifier = view->modifier();
  for (size_t i = 0; i < modifier.ElementCount(); ++i) {
    const ModifierElement* element = modifier.ElementAt(i);
    if (element->kind() != Kind::kBackground) continue;
    const Background background = Background::From(FirstValue(element));
    // Fully transparent backgrounds are skipped; each remaining element fills in modifier order,
    // later ones over earlier.
    if (background.color().alpha() == 0) continue;
    const QRectF rect = FrameRect(view);
    painter->save();
    // Antialiasing only for an explicit shape, so the default rectangle fill stays crisp on pixel
    // edges.
    painter->setRenderHint(QPainter::Antialiasing, background.shape().has_value());
    painter->fillPath(ShapePath(background.shape().value_or(Shape::Rectangle()), rect),
                      ToQColor(background.color()));
    painter->restore();
  }
}

void PaintText(QPainter* painter, const View* view, const Paint& paint) {
  const QString text = QString::fromStdString(view->Property("text").AsStr());
  if (text.isEmpty()) return;
  // Size 0 and weight 400 stand unless the modifier context sets them.
  double pixel_size = 0.0;
  int weight = 400;
  Color color(kDefaultTextColor);
  if (const ModifierContext* context = view->modifier().modifier_context()) {
    if (!context->font_size.IsEmpty()) pixel_size = context->font_size.Get().value;
    if (!context->font_weight.IsEmpty()) weight = context->font_weight.Get().weight;
    if (!context->text_color.IsEmpty()) color = context->text_color.Get();
  }
  // Transparent text draws nothing.
  if (color.alpha() == 0) return;
  const QRectF box = ContentRect(view);
  const QFont font = TextFont(pixel_size, weight);
  const auto overflow = static_cast<TextOverflow>(view->PropertyElementValue("overflow").AsInteger());
  // One line: what does not fit is cut off, or ends in an ellipsis.
  QString line = text;
  // Newlines become spaces so the text is a single line.
  line.replace(QLatin1Char('\n'), QLatin1Char(' '));
  if (overflow == TextOverflow::kEllipsis) {
    // Elided to the box width plus half a pixel of tolerance, through TextMetrics when present,
    // else Qt's font metrics.
    line = paint.texts ? paint.texts->Elided(line, pixel_size, weight, box.width() + 0.5)
                       : QFontMetricsF(font).elidedText(line, Qt::ElideRight, box.width() + 0.5);
  }
  painter->save();
  painter->setFont(font);
  painter->setPen(ToQColor(color));
  // Every overflow except kVisible cuts at the content box.
  if (overflow != TextOverflow::kVisible) painter->setClipRect(box, Qt::IntersectClip);
  // The layout width is widened to at least 1e6 so the single line is never wrapped or cut by
  // layout; only the clip and the elision decide what shows.
  host::qtkit::DrawLaidOutText(
      painter, QRectF(box.x(), box.y(), std::max(box.width(), 1e6), box.height()),
      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
  painter->restore();
}

void PaintPicture(QPainter* painter, const View* view, PictureLoader* pictures) {
  // Without a loader no picture is drawn.
  if (!pictures) return;
  const QImage* picture = nullptr;
  std::string source;
  std::string placeholder;
  if (view->kind() == ViewKind::kComponentImage) {
    source = view->Property("url").AsStr();
    placeholder = Drawable::From(view->Property("placeholder")).source();
  } else {
    source = Drawable::From(view->Property("drawable")).source();
  }
  picture = pictures->Picture(source);
  const QRectF box = ContentRect(view);
  const Variant& scale_value = view->PropertyElementValue("content_scale");
  // No content_scale element means kFit.
  const ContentScale scale =
      scale_value.IsNull() ? ContentScale::kFit : static_cast<ContentScale>(scale_value.AsInteger());
  const Variant& filter = view->PropertyElementValue("color_filter");
  // Drawn for where it is shown while it is on its way.
  const std::optional<Placing> placing =
      filter.IsNull() && !box.isEmpty() ? PlacingFor(painter, box, scale) : std::nullopt;
  // The placed version is requested for the main source, even when the placeholder is drawn this
  // time.
  if (!picture && placing) pictures->WantPlaced(source, *placing);
  if (!picture && !placeholder.empty()) {
    source = placeholder;
    picture = pictures->Picture(source);
  }
  // Nothing is drawn when neither source has a usable picture or the box is empty.
  if (!picture || picture->isNull() || box.isEmpty()) return;
  if (filter.IsNull()) {
    // A prepared picture for this exact placing is used when the loader has one; otherwise the
    // picture is scaled while drawing.
    const PlacedPicture* placed = placing ? pictures->Placed(source, *placing) : nullptr;
    if (placed) {
      DrawPlacedPicture(painter, *placed);
    } else {
      DrawPlaced(painter, *picture, box, scale);
    }
    return;
  }
  // The tint keeps the picture's shape (its alpha) in the filter colour.
  QImage tinted = picture->convertToFormat(QImage::Format_ARGB32_Premultiplied);
  // SourceIn replaces every pixel's colour while keeping its alpha; the painter is ended before
  // the image is drawn.
  QPainter tint(&tinted);
  tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
  tint.fillRect(tinted.rect(), ToQColor(Color::From(filter)));
  tint.end();
  DrawPlaced(painter, tinted, box, scale);
}

void PaintOwn(QPainter* painter, const View* view, const Paint& paint) {
  PaintBackground(painter, view);
  // Only text and image views have content of their own beyond the background.
  switch (view->kind()) {
    case ViewKind::kText:
      PaintText(painter, view, paint);
      break;
    case ViewKind::kImage:
    case ViewKind::kComponentImage:
      PaintPicture(painter, view, paint.pictures);
      break;
    default:
      break;
  }
}

// Declared ahead because layers and children recurse back into it.
void PaintSubtree(QPainter* painter, const View* view, const Paint& paint);

// Own content first, so children draw on top of it.
void PaintContentAndChildren(QPainter* painter, const View* view, const Paint& paint) {
  PaintOwn(painter, view, paint);
  for (const std::unique_ptr<View>& child : view->children())
    PaintSubtree(painter, child.get(), paint);
}

// The subtree painted apart, in an image of the frame's size in device
// pixels, so that it is as sharp as what is painted directly.
QImage PaintLayer(const View* view, const QRectF& frame, const Paint& paint) {
  // Rounded up: a frame 100.5 by 50 at ratio 2 gives a 201 by 100 image.
  const QSize size(static_cast<int>(std::ceil(frame.width() * paint.ratio)),
                   static_cast<int>(std::ceil(frame.height() * paint.ratio)));
  QImage own;
  // With a cache, its image is cleared and reused; otherwise a local transparent image of the same
  // size is made.
  QImage* layer_image =
      paint.layers ? paint.layers->Repaint(view, frame, paint.ratio, size) : nullptr;
  if (!layer_image) {
    own = QImage(size, QImage::Format_ARGB32_Premultiplied);
    own.setDevicePixelRatio(paint.ratio);
    own.fill(Qt::transparent);
    layer_image = &own;
  }
  {
    QPainter inner(layer_image);
    // Shifts the view's frame to the image origin; the inner painter ends at the closing brace,
    // before the image is returned.
    inner.translate(-frame.topLeft());
    PaintContentAndChildren(&inner, view, paint);
  }
  return *layer_image;
}

void PaintSubtree(QPainter* painter, const View* view, const Paint& paint) {
  // A hidden visibility node hides its whole subtree.
  if (view->kind() == ViewKind::kVisibility && !view->Property("visible").AsBoolean()) return;
  const ModifierElement* layer = view->FindElement(Kind::kSimpleLayer);
  const RenderLayerProperties properties =
      layer ? RenderLayerProperties::From(FirstValue(layer)) : RenderLayerProperties();
  if (properties.alpha <= 0.0) return;
  painter->save();
  // Opacity multiplies into what the ancestors set; a subtree whose alpha is 0 or below was
  // skipped above.
  if (properties.alpha < 1.0) painter->setOpacity(painter->opacity() * properties.alpha);
  const QRectF frame = FrameRect(view);
  // Area in device pixels: 2000 by 2000 at ratio 3 is 36 million, above 4096 squared (about 16.8
  // million), so that view takes the clip-path branch.
  const bool layer_fits =
      frame.width() * frame.height() * paint.ratio * paint.ratio <= kMaxLayerPixels;
  if (properties.clip && properties.shape.kind() == Shape::kRoundedRect &&
      properties.shape.radius() > 0 && !frame.isEmpty() && layer_fits) {
    // Painted apart, then laid through the rounded outline with smooth
    // edges (a clip path would cut them jagged).
    const QImage* kept = paint.layers ? paint.layers->Find(view, frame, paint.ratio) : nullptr;
    QBrush brush(kept ? *kept : PaintLayer(view, frame, paint));
    // The brush image starts at the frame's top left, matching the translation used when it was
    // painted.
    brush.setTransform(QTransform::fromTranslate(frame.x(), frame.y()));
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(ShapePath(properties.shape, frame), brush);
  } else if (properties.clip && properties.shape.kind() == Shape::kRoundedRect) {
    painter->setClipPath(ShapePath(properties.shape, frame), Qt::IntersectClip);
    PaintContentAndChildren(painter, view, paint);
  } else {
    // Any other shape clips to the frame rectangle; without clip nothing is cut.
    if (properties.clip) painter->setClipRect(frame, Qt::IntersectClip);
    PaintContentAndChildren(painter, view, paint);
  }
  // Undoes this view's opacity and clip before its siblings paint.
  painter->restore();
}

}  // namespace

QRectF FrameRect(const View* view) {
  const Rect& f = view->frame();
  return QRectF(f.x, f.y, f.width, f.height);
}

// An empty path when the view has no layer element or does not clip; otherwise the same outline
// the painter uses.
QPainterPath ClipPath(const View* view) {
  const ModifierElement* layer = view->FindElement(Kind::kSimpleLayer);
  if (!layer) return QPainterPath();
  const RenderLayerProperties properties = RenderLayerProperties::From(FirstValue(layer));
  if (!properties.clip) return QPainterPath();
  return ShapePath(properties.shape, FrameRect(view));
}

// The same test PaintSubtree uses to skip a hidden subtree.
bool ShownHere(const View* view) {
  return !(view->kind() == ViewKind::kVisibility && !view->Property("visible").AsBoolean());
}

void LayerCache::Clear() {
  // Images are kept for in-place reuse; only their freshness is dropped, so Find misses until
  // Repaint.
  for (auto& [view, layer] : layers_) layer.fresh = false;
}

// Frame and ratio must match exactly; any change counts as a miss.
const QImage* LayerCache::Find(const View* view, const QRectF& frame, qreal ratio) const {
  auto it = layers_.find(view);
  if (it == layers_.end() || !it->second.fresh || it->second.frame != frame ||
      it->second.image.devicePixelRatioF() != ratio)
    return nullptr;
  return &it->second.image;
}

QImage* LayerCache::Repaint(const View* view, const QRectF& frame, qreal ratio,
                            const QSize& size) {
  // The entry is created on the view's first repaint.
  Layer& layer = layers_[view];
  // Painted in place: a new image of this size would be a fresh allocation
  // the system zeroes page by page.
  if (layer.image.size() != size || layer.image.format() != QImage::Format_ARGB32_Premultiplied)
    layer.image = QImage(size, QImage::Format_ARGB32_Premultiplied);
  layer.image.setDevicePixelRatio(ratio);
  layer.image.fill(Qt::transparent);
  layer.frame = frame;
  layer.fresh = true;
  return &layer.image;
}

void PaintTree(QPainter* painter, const View* root, PictureLoader* pictures, TextMetrics* texts,
               LayerCache* layers) {
  // A null painter or root paints nothing.
  if (painter && root)
    PaintSubtree(painter, root, Paint{pictures, texts, layers, DeviceRatio(painter)});
}

}  // namespace klui
