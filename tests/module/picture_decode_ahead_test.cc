// Pictures decoded ahead on the module's own worker: what is taken is what
// the bounded decode of the file gives, whether its decode ahead has ended
// or not, was let go or names another file; the module's end waits for the
// worker, and a module that comes back decodes again.
#include "advertisements/module/picture_decode_ahead.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <thread>

namespace {

using advertisements::DecodePictureAhead;
using advertisements::EndPictureDecodes;
using advertisements::ForgetPictureDecodedAhead;
using advertisements::TakePictureDecodedAhead;

QString WritePng(const QTemporaryDir& dir, const char* name, const QSize& size,
                 const QColor& color) {
  QImage image(size, QImage::Format_ARGB32);
  image.fill(color);
  const QString path = dir.filePath(QString::fromLatin1(name));
  EXPECT_TRUE(image.save(path, "PNG"));
  return path;
}

TEST(PictureDecodeAheadTest, WhatIsTakenIsWhatTheFileDecodesTo) {
  QTemporaryDir dir;
  const QString red = WritePng(dir, "red.png", QSize(40, 30), Qt::red);
  const QString blue = WritePng(dir, "blue.png", QSize(20, 10), Qt::blue);
  const QString text = dir.filePath("text.png");
  {
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
  }
  struct Case {
    const char* name;
    std::function<void()> before;
    QString taken;
    QSize size;  // empty: no picture
    QColor color;
  };
  const Case cases[] = {
      {"decoded ahead", [&] { DecodePictureAhead(red); }, red, QSize(40, 30), Qt::red},
      // The worker's turn, most often its end, before the take.
      {"decoded ahead, a while before",
       [&] {
         DecodePictureAhead(red);
         std::this_thread::sleep_for(std::chrono::milliseconds(100));
       },
       red, QSize(40, 30), Qt::red},
      {"asked twice", [&] { DecodePictureAhead(red); DecodePictureAhead(red); }, red,
       QSize(40, 30), Qt::red},
      {"another file held", [&] { DecodePictureAhead(red); }, blue, QSize(20, 10), Qt::blue},
      {"the held one replaced", [&] { DecodePictureAhead(red); DecodePictureAhead(blue); }, blue,
       QSize(20, 10), Qt::blue},
      {"let go", [&] { DecodePictureAhead(red); ForgetPictureDecodedAhead(); }, red,
       QSize(40, 30), Qt::red},
      {"nothing held", [] {}, red, QSize(40, 30), Qt::red},
      {"not a picture", [&] { DecodePictureAhead(text); }, text, QSize(), QColor()},
      {"no file", [&] { DecodePictureAhead(dir.filePath("none.png")); },
       dir.filePath("none.png"), QSize(), QColor()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.before();
    const QImage picture = TakePictureDecodedAhead(c.taken);
    if (c.size.isEmpty()) {
      EXPECT_TRUE(picture.isNull());
    } else {
      ASSERT_EQ(picture.size(), c.size);
      EXPECT_EQ(picture.pixelColor(0, 0), c.color);
    }
    // Taken once: the next take decodes the file again, to the same.
    EXPECT_EQ(TakePictureDecodedAhead(c.taken).size(), picture.size());
  }
  EndPictureDecodes();
}

TEST(PictureDecodeAheadTest, TheEndWaitsForTheWorkerAndTheNextLifeDecodesAgain) {
  QTemporaryDir dir;
  // Large enough that the end comes while it is being decoded.
  const QString large = WritePng(dir, "large.png", QSize(2000, 2000), Qt::green);
  DecodePictureAhead(large);
  EndPictureDecodes();
  EXPECT_EQ(TakePictureDecodedAhead(large).size(), QSize(2000, 2000));
  for (int life = 0; life < 2; ++life) {
    SCOPED_TRACE(life);
    DecodePictureAhead(large);
    const QImage picture = TakePictureDecodedAhead(large);
    ASSERT_EQ(picture.size(), QSize(2000, 2000));
    EXPECT_EQ(picture.pixelColor(1999, 1999), QColor(Qt::green));
    EndPictureDecodes();
  }
}

}  // namespace
