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

#include "host/qtkit/scaled_picture_cache.h"
#include "host/testing/host_reset.h"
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

// The host's reset leaves none of the scaled pictures the labels drew, as
// a fresh process has none.
TEST(QFLabelPictureTest, TheHostsResetForgetsTheScaledPictures) {
  QFLabel kit;
  ShowPicture(&kit, Pattern(QSize(120, 100), 1), QSize(60, 50));
  Drawn(&kit);
  ASSERT_GT(host::qtkit::ScaledPictureCache::Shared().size(), 0u);
  host::testing::ResetHost();
  EXPECT_EQ(host::qtkit::ScaledPictureCache::Shared().size(), 0u);
}

TEST(ScaledPictureCacheTest, KeepsWhatIsStillShownAndDropsWhatCannotBeFound) {
  using host::qtkit::ScaledPictureCache;
  const QSize size(60, 50);
  ScaledPictureCache cache;
  // A picture held elsewhere (the default picture in the resource cache) is
  // scaled once for every label that shows it.
  const QPixmap kept = Pattern(QSize(120, 100), 1);
  const QPixmap scaled = cache.Scaled(kept, size, 1.0);
  EXPECT_EQ(scaled.size(), size);
  EXPECT_EQ(cache.Scaled(kept, size, 1.0).cacheKey(), scaled.cacheKey());
  EXPECT_NE(cache.Scaled(kept, QSize(40, 70), 1.0).cacheKey(), scaled.cacheKey());
  EXPECT_NE(cache.Scaled(kept, size * 2, 2.0).cacheKey(), scaled.cacheKey());
  EXPECT_EQ(cache.size(), 3u);

  // Every meeting's downloaded picture is a new pixmap: once nobody holds
  // it, its entry goes at the next scaling instead of piling up.
  for (int meeting = 0; meeting < 50; ++meeting) {
    const QPixmap downloaded = Pattern(QSize(120, 100), 10 + meeting);
    cache.Scaled(downloaded, size, 1.0);
  }
  EXPECT_LE(cache.size(), 4u);
  EXPECT_EQ(cache.Scaled(kept, size, 1.0).cacheKey(), scaled.cacheKey());

  // A picture changed in place has new pixels and a new key.
  QPixmap changed = Pattern(QSize(120, 100), 2);
  const qint64 before = cache.Scaled(changed, size, 1.0).cacheKey();
  changed.fill(Qt::red);
  EXPECT_NE(cache.Scaled(changed, size, 1.0).cacheKey(), before);
  EXPECT_EQ(cache.Scaled(changed, size, 1.0).toImage().pixelColor(3, 3),
            QColor(Qt::red));

  // Many pictures shown at once are bounded too, the oldest going first.
  std::vector<QPixmap> shown;
  for (size_t i = 0; i < ScaledPictureCache::kMaxEntries + 5; ++i) {
    shown.push_back(Pattern(QSize(12, 10), 100 + static_cast<int>(i)));
    cache.Scaled(shown.back(), size, 1.0);
  }
  EXPECT_EQ(cache.size(), ScaledPictureCache::kMaxEntries);
  EXPECT_NE(cache.Scaled(kept, size, 1.0).cacheKey(), scaled.cacheKey());
}

}  // namespace
