// A picture drawn once for where it is shown, then laid on the canvas,
// against the same picture drawn there directly: the same pixels, for
// every content scale, box and painter a placing is made for.
#include <gtest/gtest.h>

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QTransform>

#include <functional>
#include <string>
#include <vector>

#include "host/klui/placed_picture.h"
#include "host/testing/gui_application.h"

namespace {

using klui::ContentScale;

// A picture with soft colour and alpha changes, so that its smoothed
// scaling shows in every pixel.
QImage Gradient(int width, int height, bool translucent) {
  QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int alpha = translucent ? 80 + (x * 170) / width : 255;
      picture.setPixel(x, y, qPremultiply(qRgba((x * 255) / width, (y * 255) / height,
                                                ((x + y) * 97) % 256, alpha)));
    }
  }
  return picture;
}

// What was on the canvas before: stripes, so that blending shows.
QImage Canvas() {
  QImage canvas(120, 90, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(QColor(0xEA, 0xF2, 0xFF));
  QPainter painter(&canvas);
  for (int x = 0; x < canvas.width(); x += 6) painter.fillRect(x, 0, 3, 90, QColor(40, 60, 200, 160));
  return canvas;
}

struct Case {
  const char* name;
  QImage picture;
  QRectF box;
  ContentScale scale;
  // The painter's state before the picture: a whole translation, a clip,
  // render hints.
  std::function<void(QPainter*)> set_up;
};

std::vector<Case> Cases() {
  const QImage wide = Gradient(96, 40, false);
  const QImage soft = Gradient(50, 50, true);
  return {
      {"cropped, a little smaller", wide, QRectF(3.5, 10.25, 93.8, 7.2), ContentScale::kCrop, nullptr},
      {"fitted in a fractional box", soft, QRectF(10.4, 5.7, 60.3, 41.9), ContentScale::kFit, nullptr},
      {"filling its bounds", wide, QRectF(0, 0, 117.5, 33.3), ContentScale::kFillBounds, nullptr},
      {"at its own size", soft, QRectF(20.5, 20.5, 30, 30), ContentScale::kNone, nullptr},
      {"inside, by width", wide, QRectF(1, 1, 40.6, 60), ContentScale::kFillWidth, nullptr},
      {"by height, translated", soft, QRectF(-12.3, 4.1, 50, 33.3), ContentScale::kFillHeight,
       [](QPainter* p) { p->translate(27, -3); }},
      {"in a system clip around it", wide, QRectF(5.2, 5.2, 100, 70), ContentScale::kCrop,
       [](QPainter* p) {
         p->paintEngine()->setSystemClip(QRegion(0, 0, 110, 80) + QRegion(0, 80, 60, 10));
       }},
      {"with smooth edges", soft, QRectF(8.3, 2.6, 70.1, 66.6), ContentScale::kInside,
       [](QPainter* p) { p->setRenderHint(QPainter::Antialiasing); }},
  };
}

class PlacedPictureTest : public ::testing::Test {
 protected:
  void SetUp() override { host::testing::EnsureGuiApplication(); }
};

TEST_F(PlacedPictureTest, APlacedPictureLaysThePixelsItsPaintWouldHaveMade) {
  for (const Case& c : Cases()) {
    QImage direct = Canvas();
    {
      QPainter painter(&direct);
      if (c.set_up) c.set_up(&painter);
      klui::DrawPlaced(&painter, c.picture, c.box, c.scale);
    }
    ASSERT_NE(direct, Canvas()) << c.name;
    QImage placed = Canvas();
    {
      QPainter painter(&placed);
      if (c.set_up) c.set_up(&painter);
      const std::optional<klui::Placing> placing = klui::PlacingFor(&painter, c.box, c.scale);
      ASSERT_TRUE(placing) << c.name;
      klui::DrawPlacedPicture(&painter, klui::Place(c.picture, *placing));
    }
    EXPECT_EQ(placed, direct) << c.name;

  }
}

TEST_F(PlacedPictureTest, OnlyAPainterOfWholeDevicePixelsHasAPlacing) {
  const struct {
    const char* name;
    std::function<void(QPainter*)> set_up;
    bool placed;
  } cases[] = {
      {"as it starts", nullptr, true},
      {"a whole translation", [](QPainter* p) { p->translate(-4, 9); }, true},
      {"a part of a pixel", [](QPainter* p) { p->translate(0.5, 0); }, false},
      {"scaled", [](QPainter* p) { p->scale(2, 2); }, false},
      {"turned", [](QPainter* p) { p->rotate(90); }, false},
      {"translucent", [](QPainter* p) { p->setOpacity(0.5); }, false},
      {"replacing what is there", [](QPainter* p) {
         p->setCompositionMode(QPainter::CompositionMode_Source);
       },
       false},
      // Where a clip starts a row moves the smoothing of what follows.
      {"clipped", [](QPainter* p) { p->setClipRect(QRectF(0, 0, 100, 80)); }, false},
      {"in a system clip around the box",
       [](QPainter* p) { p->paintEngine()->setSystemClip(QRegion(0, 0, 30, 30)); }, true},
      {"in a system clip within the box",
       [](QPainter* p) { p->paintEngine()->setSystemClip(QRegion(10, 0, 30, 30)); }, false},
  };
  for (const auto& c : cases) {
    QImage canvas = Canvas();
    QPainter painter(&canvas);
    if (c.set_up) c.set_up(&painter);
    EXPECT_EQ(klui::PlacingFor(&painter, QRectF(1, 1, 20, 20), ContentScale::kFit).has_value(),
              c.placed)
        << c.name;
  }
}

}  // namespace
