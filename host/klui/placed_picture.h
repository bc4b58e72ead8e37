// A picture as a canvas draws it in the box it is shown in: placed by its
// content scale, cut to the box, filtered smoothly. Drawn thus it is scaled
// at every paint; drawn once off the UI thread, alone on a transparent
// image of the box, it is laid on the canvas at a whole device pixel with
// no scaling, and those are the very pixels the paint would have made: a
// picture over nothing is the picture itself.
#ifndef HOST_KLUI_PLACED_PICTURE_H_
#define HOST_KLUI_PLACED_PICTURE_H_

#include <optional>

#include <QImage>
#include <QPoint>
#include <QRectF>
#include <QSizeF>

#include "klui/layout_values.h"

class QPainter;

namespace klui {

// Where a picture of `own` size lands in `box` for its content scale.
QRectF PlacedRect(const QSizeF& own, const QRectF& box, ContentScale scale);

// Draws the picture placed in the box and cut to it.
void DrawPlaced(QPainter* painter, const QImage& picture, const QRectF& box,
                ContentScale scale);

// The placing of a picture in a painter that draws whole device pixels of
// its own coordinates: at most a whole translation away from the device,
// fully opaque, blending over what is there, cut by no clip of its own and
// by no system clip within the box.
struct Placing {
  QRectF box;
  ContentScale scale = ContentScale::kFit;
  // The painter's translation to device pixels.
  QPoint device_offset;
  int render_hints = 0;

  bool operator==(const Placing& other) const {
    return box == other.box && scale == other.scale && device_offset == other.device_offset &&
           render_hints == other.render_hints;
  }
};

// The placing for the painter as it is; none when it is scaled, turned,
// translated by a part of a pixel, translucent, not blending over or
// clipped within the box.
std::optional<Placing> PlacingFor(QPainter* painter, const QRectF& box, ContentScale scale);

// The picture drawn for a placing, and the device pixel of its top left.
struct PlacedPicture {
  Placing placing;
  QImage image;
  QPoint device_at;
};

// DrawPlaced's pixels for the placing on a transparent image of the box.
// Any thread.
PlacedPicture Place(const QImage& picture, const Placing& placing);

// Lays the placed picture in a painter the placing was made for.
void DrawPlacedPicture(QPainter* painter, const PlacedPicture& placed);

}  // namespace klui

#endif  // HOST_KLUI_PLACED_PICTURE_H_
