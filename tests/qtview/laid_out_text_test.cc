// Text drawn from its kept layout against QPainter::drawText, pixel for
// pixel, and the cache that keeps the layouts.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>

#include "host/qtkit/laid_out_text.h"

namespace {

using host::qtkit::DrawLaidOutText;
using host::qtkit::LaidOutTextCache;

// Each image is kSide by kSide logical pixels, scaled by the case's ratio into device pixels.
constexpr int kSide = 160;

QFont PixelFont(int pixels, int weight) {
  QFont font;
  font.setPixelSize(pixels);
  font.setWeight(weight);
  return font;
}

// A Hebrew word first: with the direction taken from the text, it comes
// last.
const QString kHebrewFirst = QStringLiteral("\u05E9\u05DC\u05D5\u05DD, world 42");

// One drawText call's arguments together with the painter state it is drawn under, so that
// drawText and the code under test can be fed identical input.
struct Case {
  const char* name;
  QString text;
  QRectF rect;
  int flags;
  QFont font;
  // Applied to the painter before the text: a translation, a device
  // pixel ratio, an opacity, a clip.
  std::function<void(QPainter*)> set_up;
  // This is the image's device pixel ratio; for example, 2 gives a 320 × 320 image that the
  // painter still addresses as 160 × 160.
  qreal ratio;
};

// What the case draws, on a background, with `draw`.
QImage Drawn(const Case& c,
             const std::function<void(QPainter*, const QRectF&, int, const QString&)>& draw) {
  // The image size is multiplied by the ratio, and the ratio is set on the image, so that rects
  // and translations stay in logical pixels for every ratio.
  QImage image(QSize(kSide, kSide) * c.ratio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(c.ratio);
  // An opaque background, identical for every draw, makes two images equal only when the text's
  // pixels are equal. It also lets an empty draw be told apart from a drawn one.
  image.fill(QColor(0xEA, 0xF2, 0xFF));
  QPainter painter(&image);
  if (c.set_up) c.set_up(&painter);
  painter.setFont(c.font);
  painter.setPen(QColor(0x1F, 0x23, 0x29));
  // The draw function runs after set_up, the font and the pen, so each way of drawing sees the
  // same transform, clip, opacity and direction.
  draw(&painter, c.rect, c.flags, c.text);
  // Painting is ended before the image is returned, so the returned copy holds everything drawn.
  painter.end();
  return image;
}

// The cases cover single-line, clipped, wrapped, unclipped and multi-line text, as well as painter
// transforms, pixel ratios, opacity, clips, layout direction and flags such as mnemonics and tab
// expansion. Cases()[2], the centred word-wrapped paragraph, is reused by the cache tests.
std::vector<Case> Cases() {
  const QString paragraph = QStringLiteral(
      "Two months of the team plan free for every new workspace, and a third one "
      "for those who ask before the end of spring");
  return {
      {"one line centred vertically", QStringLiteral("Meet better with the new whiteboard"),
       QRectF(12, 20, 1e6, 20), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
       PixelFont(14, 400), nullptr, 1},
      {"cut at the bounds", QStringLiteral("Details of a line too long for its bounds"),
       QRectF(4.5, 8.25, 60, 12), Qt::AlignLeft | Qt::AlignVCenter, PixelFont(12, 400), nullptr, 1},
      {"words wrapped and centred", paragraph, QRectF(8, 4, 140, 150),
       Qt::AlignCenter | Qt::TextWordWrap, PixelFont(13, 400), nullptr, 1},
      {"wrapped lines past the bottom", paragraph, QRectF(8, 4, 100, 40),
       Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, PixelFont(12, 700), nullptr, 1},
      {"anywhere wrapped, at the bottom", paragraph, QRectF(0, 0, 90, 150),
       Qt::AlignLeft | Qt::AlignBottom | Qt::TextWrapAnywhere, PixelFont(11, 400), nullptr, 1},
      {"not clipped", QStringLiteral("Overflowing text that is never cut"), QRectF(10, 10, 30, 8),
       Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, PixelFont(12, 400), nullptr, 1},
      {"line feeds, returns and tabs", QStringLiteral("one\ttwo\rthree\nfour\nfive"),
       QRectF(2, 2, 150, 150), Qt::AlignLeft | Qt::AlignTop, PixelFont(12, 400), nullptr, 1},
      {"line feeds in one line", QStringLiteral("one\ntwo\nthree"), QRectF(2, 40, 150, 20),
       Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, PixelFont(12, 400), nullptr, 1},
      {"on a fractional translation", QStringLiteral("Collect now"), QRectF(3, 3, 100, 20),
       Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, PixelFont(12, 400),
       [](QPainter* p) { p->translate(-0.35, 17.6); }, 1},
      {"at twice the pixels", QStringLiteral("Spring offer"), QRectF(6, 6, 120, 24),
       Qt::AlignHCenter | Qt::AlignVCenter, PixelFont(14, 400), nullptr, 2},
      {"half opaque inside a clip", paragraph, QRectF(0, 0, 150, 150),
       Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, PixelFont(12, 400),
       [](QPainter* p) {
         // Half opacity and a clip with a fractional width check that the kept layout is blended
         // and cut the way drawText does it.
         p->setOpacity(0.5);
         p->setClipRect(QRectF(20, 10, 70.5, 40));
       },
       1},
      {"a point-sized font", QStringLiteral("Ad"), QRectF(10, 10, 50, 20),
       Qt::AlignCenter, QFont(QStringLiteral("Sans"), 9), nullptr, 1},
      {"direction from the text", kHebrewFirst, QRectF(4, 4, 150, 40),
       Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, PixelFont(13, 400),
       [](QPainter* p) { p->setLayoutDirection(Qt::LayoutDirectionAuto); }, 1},
      {"trailing spaces kept, shaping bypassed", QStringLiteral("AVAWAY to the office    "),
       QRectF(4, 4, 150, 40),
       Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextIncludeTrailingSpaces | Qt::TextBypassShaping,
       PixelFont(15, 400), nullptr, 1},
      {"what drawText alone lays out", QStringLiteral("&Right\taligned"), QRectF(0, 0, 150, 30),
       Qt::AlignRight | Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextExpandTabs,
       PixelFont(12, 400), nullptr, 1},
  };
}

TEST(LaidOutTextTest, DrawsThePixelsDrawTextDraws) {
  for (const Case& c : Cases()) {
    // drawText gives the reference pixels for each case.
    const QImage expected = Drawn(c, [](QPainter* p, const QRectF& r, int f, const QString& t) {
      p->drawText(r, f, t);
    });
    // If a case drew nothing visible, the image would equal the background and every comparison
    // below would pass trivially.
    ASSERT_NE(expected, Drawn(c, [](QPainter*, const QRectF&, int, const QString&) {})) << c.name;
    // Twice: once laid out, once from the kept layout.
    for (int round = 0; round < 2; ++round) {
      EXPECT_EQ(Drawn(c, DrawLaidOutText), expected) << c.name << ", draw " << round + 1;
    }
  }
}

// Only the position changes between draws. Moving the rect by (7, 3) reuses the layout, so after
// three draws the cache holds one entry and counts two hits.
TEST(LaidOutTextTest, ATextIsLaidOutOnceForTheSameFontFlagsAndBounds) {
  LaidOutTextCache cache;
  const Case c = Cases()[2];
  auto draw = [&](const Case& drawn) {
    Drawn(drawn, [&](QPainter* p, const QRectF& r, int f, const QString& t) {
      cache.Draw(p, r, f, t);
    });
  };
  draw(c);
  // The first draw lays out the text and stores it, without a hit.
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_EQ(cache.hits(), 0u);
  draw(c);
  Case moved = c;
  moved.rect.translate(7, 3);
  draw(moved);
  EXPECT_EQ(cache.hits(), 2u);
  EXPECT_EQ(cache.size(), 1u);
}

TEST(LaidOutTextTest, AnotherTextFontWidthOrClippingHeightIsLaidOutAnew) {
  struct Change {
    const char* name;
    std::function<void(Case*)> apply;
    bool reused;
  };
  // Each change is tested against a fresh cache: one draw, the change, then a second draw. Only
  // the pixel ratio change is expected to reuse the first layout and count one hit.
  const std::vector<Change> changes = {
      {"text", [](Case* c) { c->text += QStringLiteral(" again"); }, false},
      {"font", [](Case* c) { c->font = PixelFont(15, 400); }, false},
      {"weight", [](Case* c) { c->font = PixelFont(13, 700); }, false},
      {"wrapping width", [](Case* c) { c->rect.setWidth(120); }, false},
      {"clipping height", [](Case* c) { c->rect.setHeight(60); }, false},
      {"flags", [](Case* c) { c->flags |= Qt::TextWrapAnywhere; }, false},
      {"dpi", [](Case* c) { c->ratio = 2; }, true},
  };
  for (const Change& change : changes) {
    LaidOutTextCache cache;
    Case c = Cases()[2];
    auto draw = [&](const Case& drawn) {
      return Drawn(drawn, [&](QPainter* p, const QRectF& r, int f, const QString& t) {
        cache.Draw(p, r, f, t);
      });
    };
    draw(c);
    // The change is applied to a copy of the case; only the second draw sees it.
    change.apply(&c);
    const QImage changed = draw(c);
    EXPECT_EQ(cache.hits(), change.reused ? 1u : 0u) << change.name;
    // Whether or not the layout was reused, the second draw must match drawText under the changed
    // case.
    EXPECT_EQ(changed, Drawn(c, [](QPainter* p, const QRectF& r, int f, const QString& t) {
                p->drawText(r, f, t);
              }))
        << change.name;
  }
}

// The same text, font, flags and rect are drawn under both layout directions in both orders. The
// second draw must give no hit and must match drawText under its own direction.
TEST(LaidOutTextTest, ALayoutIsNotReusedUnderAnotherLayoutDirection) {
  const auto set_direction = [](Qt::LayoutDirection direction) {
    return [direction](QPainter* p) { p->setLayoutDirection(direction); };
  };
  for (const Qt::LayoutDirection first : {Qt::LeftToRight, Qt::LayoutDirectionAuto}) {
    const Qt::LayoutDirection second =
        first == Qt::LeftToRight ? Qt::LayoutDirectionAuto : Qt::LeftToRight;
    LaidOutTextCache cache;
    // The text starts with a Hebrew word, so its placement depends on whether the direction is
    // left to right or taken from the text.
    Case c{"", kHebrewFirst, QRectF(4, 4, 150, 40),
           Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, PixelFont(13, 400),
           set_direction(first), 1};
    auto cached = [&](QPainter* p, const QRectF& r, int f, const QString& t) {
      cache.Draw(p, r, f, t);
    };
    Drawn(c, cached);
    // Only the painter's layout direction changes between the cached draw and the second one.
    c.set_up = set_direction(second);
    const QImage expected = Drawn(c, [](QPainter* p, const QRectF& r, int f, const QString& t) {
      p->drawText(r, f, t);
    });
    const char* const after = first == Qt::LeftToRight ? "after left to right" : "after auto";
    EXPECT_EQ(Drawn(c, cached), expected) << after;
    EXPECT_EQ(cache.hits(), 0u) << after;
  }
}

}  // namespace
