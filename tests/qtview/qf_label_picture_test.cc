// A kit label that shows a still picture scaled to its size draws exactly
// what a plain QLabel draws, while the scaled picture is shared between
// labels.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QColor>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QMovie>
#include <QPixmap>
#include <QPixmapCache>
#include <QSize>

#include "qtkit/qf_animation_label.h"
#include "qtkit/qf_label.h"

namespace {

// Every pixel differs from its neighbours, so any other scaling shows.
QPixmap Pattern(const QSize& size, int seed) {
  QImage image(size, QImage::Format_ARGB32);
  for (int y = 0; y < size.height(); ++y) {
    for (int x = 0; x < size.width(); ++x) {
      image.setPixelColor(x, y,
                          QColor((x * 37 + seed) % 256, (y * 53 + seed) % 256,
                                 (x * y + seed) % 256, 128 + (x + y) % 128));
    }
  }
  return QPixmap::fromImage(image);
}

void ShowPicture(QLabel* label, const QPixmap& picture, const QSize& size) {
  label->setScaledContents(true);
  label->setPixmap(picture);
  label->resize(size);
}

QImage Drawn(QLabel* label) { return label->grab().toImage(); }

TEST(QFLabelPictureTest, ScaledPictureIsDrawnAsAPlainLabelDrawsIt) {
  struct Case {
    std::string name;
    QSize picture;
    QSize label;
    std::function<void(QLabel*)> setup;
  };
  const std::vector<Case> cases = {
      {"shrunk", {120, 100}, {60, 50}, [](QLabel*) {}},
      {"enlarged", {7, 5}, {60, 50}, [](QLabel*) {}},
      {"margin, frame and alignment", {120, 100}, {61, 47},
       [](QLabel* label) {
         label->setMargin(3);
         label->setFrameStyle(QFrame::Box | QFrame::Plain);
         label->setLineWidth(2);
         label->setAlignment(Qt::AlignRight | Qt::AlignBottom);
       }},
      {"disabled", {120, 100}, {60, 50},
       [](QLabel* label) { label->setEnabled(false); }},
      {"style sheet border, padding and background", {120, 100}, {60, 50},
       [](QLabel* label) {
         label->setStyleSheet(
             "border: 2px solid #FF0000; padding: 4px; background: #00FF00");
       }},
      {"right to left", {120, 100}, {60, 50},
       [](QLabel* label) { label->setLayoutDirection(Qt::RightToLeft); }},
      {"no room left", {120, 100}, {6, 6},
       [](QLabel* label) { label->setMargin(4); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QPixmap picture = Pattern(c.picture, 7);
    QLabel plain;
    QFLabel kit;
    QFAnimationLabel animated;
    QLabel* labels[] = {&plain, &kit, &animated};
    for (QLabel* label : labels) {
      c.setup(label);
      ShowPicture(label, picture, c.label);
    }
    const QImage expected = Drawn(&plain);
    EXPECT_EQ(Drawn(&kit), expected);
    EXPECT_EQ(Drawn(&animated), expected);
  }
}

TEST(QFLabelPictureTest, SharedScaledPictureFollowsThePictureAndTheSize) {
  const QSize size(60, 50);
  const QPixmap first = Pattern(QSize(120, 100), 1);
  const QPixmap second = Pattern(QSize(120, 100), 2);
  QLabel plain;
  QFLabel kit;
  QFLabel other;
  ShowPicture(&plain, first, size);
  ShowPicture(&kit, first, size);
  ShowPicture(&other, first, size);
  // A second label with the same picture draws it the same.
  EXPECT_EQ(Drawn(&kit), Drawn(&plain));
  EXPECT_EQ(Drawn(&other), Drawn(&plain));

  // Another picture of the same size replaces the first one.
  plain.setPixmap(second);
  kit.setPixmap(second);
  EXPECT_EQ(Drawn(&kit), Drawn(&plain));
  EXPECT_NE(Drawn(&kit), Drawn(&other));

  // A resized label scales the picture to its new size.
  plain.resize(40, 70);
  kit.resize(40, 70);
  EXPECT_EQ(Drawn(&kit), Drawn(&plain));

  // A cache emptied in between (a resource file registered) costs a new
  // scaling only.
  QPixmapCache::clear();
  EXPECT_EQ(Drawn(&kit), Drawn(&plain));

  // Without scaled contents, or once the picture is gone, the label draws
  // as QLabel does.
  plain.setScaledContents(false);
  kit.setScaledContents(false);
  EXPECT_EQ(Drawn(&kit), Drawn(&plain));
  plain.setScaledContents(true);
  kit.setScaledContents(true);
  plain.setText("text");
  kit.setText("text");
  EXPECT_EQ(Drawn(&kit), Drawn(&plain));
}

}  // namespace
