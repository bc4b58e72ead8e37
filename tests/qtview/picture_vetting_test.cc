// The vetting of pictures from outside, the one library the host's kit and
// the module each link.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QRect>
#include <QSize>
#include <QtEndian>

#include "tests/qtview/hostile_pictures.h"
#include "tests/qtview/kit_test_support.h"
#include "vetting/picture_vetting.h"

namespace {

struct Vetted {
  bool passed = false;
  QByteArray format;
  QByteArray bytes;
  QSize size;
};

Vetted Vet(const QByteArray& bytes) {
  vetting::VettedPicture picture;
  Vetted vetted;
  vetted.passed = vetting::VetPicture(bytes, &picture, nullptr);
  vetted.format = picture.format;
  vetted.bytes = picture.bytes;
  vetted.size = picture.size;
  return vetted;
}

QByteArray Png(const QSize& size) { return kit_test::PngBytes(size, Qt::green); }

// A PNG of nothing but its header, pixels and end: no ancillary chunk of
// its own.
QByteArray BarePng(const QSize& size) {
  QByteArray header(13, '\0');
  qToBigEndian(static_cast<quint32>(size.width()), reinterpret_cast<uchar*>(header.data()));
  qToBigEndian(static_cast<quint32>(size.height()), reinterpret_cast<uchar*>(header.data()) + 4);
  header[8] = 8;  // bits per sample
  header[9] = 2;  // RGB
  const QByteArray rows((1 + 3 * size.width()) * size.height(), '\0');
  return QByteArray("\x89PNG\r\n\x1a\n", 8) + hostile::PngChunk("IHDR", header) +
         hostile::PngChunk("IDAT", hostile::Deflated(QByteArray(), rows, 1, QByteArray(), false)) +
         hostile::PngChunk("IEND", QByteArray());
}

QByteArray Repeated(const QByteArray& chunk, int times) {
  QByteArray all;
  for (int i = 0; i < times; ++i) all.append(chunk);
  return all;
}

// A baseline JPEG whose frame header claims width x height.
QByteArray JpegClaiming(int width, int height) {
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(Qt::green);
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG");
  QByteArray jpeg = buffer.data();
  // The marker, its length, the precision, then height and width.
  const int frame = jpeg.indexOf("\xFF\xC0");
  qToBigEndian(static_cast<quint16>(height), reinterpret_cast<uchar*>(jpeg.data()) + frame + 5);
  qToBigEndian(static_cast<quint16>(width), reinterpret_cast<uchar*>(jpeg.data()) + frame + 7);
  return jpeg;
}

QByteArray Gif(const QSize& screen, const std::vector<QRect>& frames) {
  return hostile::GifOf(screen, frames);
}

// Every number of the rule on each side of its edge.
TEST(PictureVettingTest, PassesAndRefusesByTheRule) {
  const QByteArray png = Png(QSize(40, 30));
  const QByteArray bare = BarePng(QSize(40, 30));
  const QByteArray own_chunk = hostile::PngChunk("prVt", "x");
  const QByteArray frame_chunks = hostile::PngChunk("acTL", QByteArray(8, '\0')) +
                                  Repeated(hostile::PngChunk("fcTL", QByteArray(26, '\0')) +
                                               hostile::PngChunk("fdAT", QByteArray(8, '\0')),
                                           100);
  const QByteArray texts = Repeated(hostile::PngChunk("tEXt", QByteArray("k\0v", 3)), 100);
  const QByteArray jpeg = JpegClaiming(8, 8);
  const QSize full(4096, 4096);
  const QRect whole(QPoint(0, 0), full);
  const QByteArray gif_full = Gif(full, std::vector<QRect>(8, whole));
  struct Row {
    const char* name;
    QByteArray bytes;
    bool passes;
    // What the reader is handed when it passes; null: the bytes as given.
    QByteArray handed;
  };
  const std::vector<Row> rows = {
      {"png", png, true, {}},
      {"png 5000 x 100", kit_test::PngClaiming(5000, 100), true, {}},
      {"png 16384 x 1", kit_test::PngClaiming(16384, 1), true, {}},
      {"png 16385 x 1", kit_test::PngClaiming(16385, 1), false, {}},
      {"png 4096 x 4096", kit_test::PngClaiming(4096, 4096), true, {}},
      {"png 4096 x 4097", kit_test::PngClaiming(4096, 4097), false, {}},
      {"png 0 x 16", kit_test::PngClaiming(0, 16), false, {}},
      {"png of its signature only", png.left(8), false, {}},
      {"png whose header is not first",
       png.left(8) + own_chunk + png.mid(8), false, {}},
      // Signature, header length and type: its 13 bytes follow.
      {"png led by another chunk holding a header's bytes",
       png.left(8) + hostile::PngChunk("prVt", png.mid(16, 13)) + png.mid(8), false, {}},
      {"png whose chunk runs past the end", png.left(png.size() - 1), false, {}},
      {"png cut inside its pixel data", png.left(png.size() - 20), false, {}},
      {"png with bytes after its end", png + "more", true, png},
      {"png with 64 ancillary chunks, texts and animation",
       hostile::PngWith(bare, Repeated(own_chunk, 64) + texts + frame_chunks), true,
       hostile::PngWith(bare, Repeated(own_chunk, 64) + frame_chunks)},
      {"png with 65 ancillary chunks", hostile::PngWith(bare, Repeated(own_chunk, 65)), false, {}},
      {"jpeg", jpeg, true, {}},
      {"jpeg 5000 x 100", JpegClaiming(5000, 100), true, {}},
      {"jpeg 16385 x 1", JpegClaiming(16385, 1), false, {}},
      {"jpeg 0 x 8", JpegClaiming(0, 8), false, {}},
      {"jpeg with bytes after its end", jpeg + "more", true, jpeg},
      {"jpeg whose segment runs past the end", jpeg.left(jpeg.indexOf("\xFF\xC0") + 6), false,
       {}},
      {"jpeg whose comment after its scan runs past the end",
       jpeg.left(jpeg.size() - 2) + QByteArray("\xFF\xFE\x10\x00x", 5), false, {}},
      {"jpeg without a frame", QByteArray("\xFF\xD8\xFF\xD9", 4), false, {}},
      {"progressive jpeg of 100 scans", hostile::ProgressiveJpeg(QSize(16, 16), 100), true, {}},
      {"progressive jpeg of 101 scans", hostile::ProgressiveJpeg(QSize(16, 16), 101), false, {}},
      {"gif 5000 x 100", Gif(QSize(5000, 100), {QRect(0, 0, 5000, 100)}), true, {}},
      {"gif with a 0 x 0 screen", Gif(QSize(0, 0), {}), false, {}},
      {"gif with a 16385 x 1 screen", Gif(QSize(16385, 1), {QRect(0, 0, 1, 1)}), false, {}},
      {"gif with a 4097 x 4096 screen", Gif(QSize(4097, 4096), {QRect(0, 0, 1, 1)}), false, {}},
      {"gif frame at the screen's corner", Gif(QSize(16, 16), {QRect(15, 15, 1, 1)}), true, {}},
      {"gif frame a pixel past the screen", Gif(QSize(16, 16), {QRect(15, 0, 2, 1)}), false, {}},
      {"gif frame larger than its screen", Gif(QSize(16, 16), {QRect(0, 0, 64, 64)}), false, {}},
      {"gif frame that is empty", Gif(QSize(16, 16), {QRect(0, 0, 0, 1)}), false, {}},
      {"gif frames of the whole budget", gif_full, true, {}},
      {"gif frames a pixel past the budget",
       Gif(full, [&] {
         std::vector<QRect> frames(8, whole);
         frames.push_back(QRect(0, 0, 1, 1));
         return frames;
       }()),
       false, {}},
      {"gif of nine 1 x 1 frames on a 4096 x 4096 screen",
       Gif(full, std::vector<QRect>(9, QRect(0, 0, 1, 1))), false, {}},
      {"gif of 2048 frames on a 64 x 64 screen",
       Gif(QSize(64, 64), std::vector<QRect>(2048, QRect(0, 0, 1, 1))), true, {}},
      {"gif with bytes after its end", gif_full + "more", true, gif_full},
      {"gif whose data runs past the end", gif_full.left(gif_full.size() - 2), false, {}},
      {"svg", hostile::SvgImage("x.png"), false, {}},
      {"nothing", QByteArray(), false, {}},
      {"png over 8 MB", png + QByteArray(8 * 1024 * 1024, '\0'), false, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Vetted vetted = Vet(row.bytes);
    EXPECT_EQ(vetted.passed, row.passes);
    if (!row.passes) continue;
    EXPECT_EQ(vetted.bytes, row.handed.isNull() ? row.bytes : row.handed);
  }
}

// Texts are inflated and kept by the reader as its header is read: none
// reaches it, and the picture still shows as it is.
TEST(PictureVettingTest, APngReachesItsReaderWithoutItsTextChunks) {
  const QByteArray png = Png(QSize(40, 30));
  const QByteArray texts = hostile::CompressedText("zTXt", QByteArray(4096, 'z')) +
                           hostile::CompressedText("iTXt", QByteArray(4096, 'i')) +
                           hostile::PngChunk("tEXt", QByteArray("Title\0t", 7));
  // Texts may stand after the pixel data too.
  const int end = png.size() - 12;
  const QByteArray with_texts = hostile::PngWith(png.left(end) + texts + png.mid(end), texts);
  const auto keys = [](const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // What the reader keeps of the texts as it reads the header.
    return QImageReader(&buffer, "png").textKeys();
  };
  ASSERT_FALSE(keys(with_texts).isEmpty());
  const Vetted vetted = Vet(with_texts);
  ASSERT_TRUE(vetted.passed);
  EXPECT_EQ(vetted.format, "png");
  EXPECT_EQ(vetted.size, QSize(40, 30));
  EXPECT_EQ(vetted.bytes, png);
  EXPECT_TRUE(keys(vetted.bytes).isEmpty());
}

}  // namespace
