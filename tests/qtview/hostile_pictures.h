// Pictures a hostile server could hand the client, written into a folder of
// the test's own: what each one names or holds is what a picture from
// outside must never make the client read, wait on or decode, nor its
// reader work through. A few allowed pictures come with them (under another
// name, carrying texts, wider than 4096), to be shown as ever.
#ifndef TESTS_QTVIEW_HOSTILE_PICTURES_H_
#define TESTS_QTVIEW_HOSTILE_PICTURES_H_

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QRect>
#include <QSize>
#include <QString>
#include <QtEndian>

#include "tests/qtview/kit_test_support.h"
#include "tests/qtview/picture_bytes.h"

namespace hostile {

// The colour of the machine's own picture that the SVGs name: seen on a
// surface, a local file was drawn there.
inline constexpr QRgb kLocalColour = 0xFFFF00FFu;
// Bombs decode to this many pixels a side.
inline constexpr uint32_t kBombSide = 16000;

enum class Kind {
  kRefused,
  // Allowed pictures under another name, decoded by their content.
  kPng,
  kGif,
  kJpeg,
};

struct Picture {
  std::string name;
  QString path;
  Kind kind = Kind::kRefused;
  // What shows of an allowed picture (a GIF's logical screen).
  QSize size;
  // A named pipe: it cannot be served, only named.
  bool pipe = false;
  // Larger than a download may be: it never arrives as one.
  bool over_limit = false;

  QByteArray Bytes() const {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
};

// A PNG of side x side transparent pixels, 8-bit RGBA: a GB of pixels in
// about a MB of file.
inline QByteArray PngBomb(uint32_t side) {
  QByteArray header(13, '\0');
  qToBigEndian(side, header.data());
  qToBigEndian(side, header.data() + 4);
  header[8] = 8;  // bits per sample
  header[9] = 6;  // RGBA
  constexpr int kRowsPerChunk = 16;
  const QByteArray rows((1 + 4 * static_cast<int>(side)) * kRowsPerChunk, '\0');
  const QByteArray pixels =
      Deflated(QByteArray(), rows, static_cast<int>(side) / kRowsPerChunk, QByteArray(), false);
  return QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) +
         PngChunk("IDAT", pixels) + PngChunk("IEND", QByteArray());
}

// `png` with `chunks` put right after its header.
inline QByteArray PngWith(const QByteArray& png, const QByteArray& chunks) {
  // Signature (8), then the header chunk: length, type, 13 bytes, check.
  constexpr int kAfterHeader = 8 + 12 + 13;
  return png.left(kAfterHeader) + chunks + png.mid(kAfterHeader);
}

// A compressed text chunk, zTXt or (compressed) iTXt, of `text`.
inline QByteArray CompressedText(const char* type, const QByteArray& text) {
  const QByteArray keyword("Comment\0", 8);
  const QByteArray head = QByteArray(type) == "iTXt" ? keyword + QByteArray("\1\0\0\0", 4)
                                                      : keyword + QByteArray("\0", 1);
  return PngChunk(type, head + Deflated(QByteArray(), text, 1, QByteArray(), false));
}

// A progressive JPEG of `size` grey whose last scan is repeated until it
// has `scans` scans: each repeat walks every block of the picture again.
inline QByteArray ProgressiveJpeg(const QSize& size, int scans) {
  QImage grey(size, QImage::Format_Grayscale8);
  grey.fill(128);
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setProgressiveScanWrite(true);
  writer.write(grey);
  const QByteArray written = buffer.data();
  // Stuffing keeps a marker's bytes out of scan data.
  const int last = written.lastIndexOf("\xFF\xDA");
  const QByteArray scan = written.mid(last, written.size() - 2 - last);
  QByteArray jpeg = written.left(written.size() - 2);
  for (int i = written.count("\xFF\xDA"); i < scans; ++i) jpeg.append(scan);
  return jpeg.append("\xFF\xD9", 2);
}

// ProgressiveJpeg's picture coded arithmetically (SOF10) instead: its
// Huffman tables go, and its scans' bytes are read as arithmetic codes,
// which any bytes are, so the reader decodes it, walking every block of
// the picture once per scan whatever the scan holds.
inline QByteArray ArithmeticJpeg(const QSize& size, int scans) {
  const QByteArray huffman = ProgressiveJpeg(size, scans);
  QByteArray jpeg = huffman.left(2);
  int at = 2;
  // Each segment by its length; a scan's data runs to the next marker.
  while (at + 4 <= huffman.size()) {
    const auto byte = [&huffman](int i) { return static_cast<uchar>(huffman[i]); };
    const uchar code = byte(at + 1);
    if (code == 0xD9) break;
    const int length = byte(at + 2) << 8 | byte(at + 3);
    int next = at + 2 + length;
    // Qt's writer puts no restart marker in a scan, and stuffs every 0xFF.
    while (code == 0xDA && next + 1 < huffman.size() &&
           !(byte(next) == 0xFF && byte(next + 1) != 0)) {
      ++next;
    }
    if (code == 0xC2) {
      jpeg.append(JpegSegment(0xCA, huffman.mid(at + 4, length - 2)));
    } else if (code != 0xC4) {
      jpeg.append(huffman.mid(at, next - at));
    }
    at = next;
  }
  return jpeg.append("\xFF\xD9", 2);
}

// An icon whose directory says 16 x 16 and whose one picture is `png`.
inline QByteArray Ico(const QByteArray& png) {
  QByteArray ico("\0\0\1\0\1\0", 6);
  char entry[16] = {16, 16, 0, 0};
  qToLittleEndian(static_cast<uint16_t>(1), entry + 4);   // planes
  qToLittleEndian(static_cast<uint16_t>(32), entry + 6);  // bits per pixel
  qToLittleEndian(static_cast<uint32_t>(png.size()), entry + 8);
  qToLittleEndian(static_cast<uint32_t>(6 + 16), entry + 12);
  ico.append(entry, 16);
  return ico.append(png);
}

// A 16 x 16 SVG showing what `href` names over its whole area.
inline QByteArray SvgImage(const QString& href, const QString& more = QString()) {
  return QStringLiteral(
             "<svg xmlns=\"http://www.w3.org/2000/svg\" "
             "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"16\" height=\"16\">"
             "<image x=\"0\" y=\"0\" width=\"16\" height=\"16\" xlink:href=\"%1\"/>%2</svg>")
      .arg(href, more)
      .toUtf8();
}

// Every picture of the table, written into the folder, with the machine's
// own picture (kLocalColour) at local.png beside them.
inline void Write(const QString& folder, std::vector<Picture>* pictures) {
  const QDir dir(folder);
  const QString local = dir.filePath("local.png");
  kit_test::WriteBytes(local, kit_test::PngBytes(QSize(64, 64), QColor::fromRgba(kLocalColour)));
  const QString pipe = dir.filePath("pipe");
  ASSERT_EQ(::mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
  const auto add = [&](const char* name, const char* file, const QByteArray& bytes,
                       Kind kind = Kind::kRefused, QSize size = QSize()) {
    const QString path = dir.filePath(file);
    kit_test::WriteBytes(path, bytes);
    pictures->push_back({name, path, kind, size, false, false});
  };
  add("svg naming itself", "self.png", SvgImage(dir.filePath("self.png")));
  QString descriptors;
  for (int fd = 4; fd < 64; ++fd) {
    descriptors += QStringLiteral("<image width=\"16\" height=\"16\" xlink:href=\"/proc/self/fd/%1\"/>")
                       .arg(fd);
  }
  add("svg naming itself through its descriptor", "fd.png",
      SvgImage(QStringLiteral("/proc/self/fd/3"), descriptors));
  add("svg naming a local picture", "local_svg.png", SvgImage(local));
  add("svg naming a named pipe", "pipe_svg.png", SvgImage(pipe));
  const QByteArray bomb = PngBomb(kBombSide);
  add("ico of 16 x 16 holding a bomb", "bomb_ico.png", Ico(bomb));
  add("svg holding a data bomb", "data_svg.png",
      SvgImage(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bomb.toBase64())));
  // 200 MB of comment behind a 16 x 16 square.
  add("svgz bomb", "bomb_svgz.png",
      Deflated(SvgImage(local).replace("</svg>", "<!--"), QByteArray(1 << 20, ' '), 200,
               "--></svg>", true));
  const QByteArray whole = kit_test::PngBytes(QSize(64, 64), Qt::green);
  add("truncated png", "truncated.png", whole.left(whole.size() - 20));
  pictures->push_back({"named pipe", pipe, Kind::kRefused, QSize(), true, false});
  add("progressive jpeg of 300 empty scans", "scans.jpg", ProgressiveJpeg(QSize(64, 64), 300));
  add("arithmetic-coded progressive jpeg", "arithmetic.jpg", ArithmeticJpeg(QSize(64, 64), 10));
  add("gif whose frame is larger than its screen", "frame.gif",
      GifOf(QSize(16, 16), {QRect(0, 0, 64, 64)}));
  add("gif whose frames pass the pixel budget", "frames.gif",
      GifOf(QSize(4096, 4096), std::vector<QRect>(9, QRect(0, 0, 4096, 4096))));
  add("gif of nine 1 x 1 frames on a 4096 x 4096 screen", "tiny_frames.gif",
      GifOf(QSize(4096, 4096), std::vector<QRect>(9, QRect(0, 0, 1, 1))));
  add("gif with a 0 x 0 screen", "empty_screen.gif", GifOf(QSize(0, 0), {QRect(0, 0, 1, 1)}));
  add("1 x 1 frame on a 16000 x 16000 screen", "screen.gif",
      GifOf(QSize(16000, 16000), {QRect(0, 0, 1, 1)}));
  add("png signature followed by an svg", "svg_body.png",
      QByteArray("\x89PNG\r\n\x1a\n", 8) + SvgImage(local));
  add("gif header followed by an svg", "svg_body.gif", QByteArray("GIF89a") + SvgImage(local));
  add("file over 8 MB", "large.png", kit_test::PngBytes(QSize(40, 30), Qt::green));
  // Sparse: the size is what counts, not what is written.
  ASSERT_TRUE(QFile::resize(pictures->back().path, 8 * 1024 * 1024 + 1));
  pictures->back().over_limit = true;

  const QSize small(40, 30);
  add("png named gif", "png.gif", kit_test::PngBytes(small, Qt::green), Kind::kPng, small);
  add("gif named png", "gif.png", kit_test::Gif(4), Kind::kGif, QSize(1, 1));
  QImage photo(small, QImage::Format_RGB32);
  photo.fill(Qt::green);
  photo.save(dir.filePath("jpeg.png"), "JPEG");
  pictures->push_back({"jpeg named png", dir.filePath("jpeg.png"), Kind::kJpeg, small, false, false});
  QBuffer photo_bytes;
  photo_bytes.open(QIODevice::WriteOnly);
  photo.save(&photo_bytes, "JPEG");
  const QByteArray comment = JpegSegment(0xFE, QByteArray(60000, 'c'));
  add("jpeg with comments", "comments.jpg",
      photo_bytes.data().left(2) + comment + comment + photo_bytes.data().mid(2), Kind::kJpeg,
      small);
  const QByteArray green = kit_test::PngBytes(small, Qt::green);
  add("png with compressed texts", "ztxt.png",
      PngWith(green, CompressedText("zTXt", QByteArray(64 * 1024, 'z')) +
                         CompressedText("iTXt", QByteArray(64 * 1024, 'i')) +
                         CompressedText("zTXt", QByteArray(64 * 1024, 'z'))),
      Kind::kPng, small);
  add("png with a text chunk", "text.png",
      PngWith(green, PngChunk("tEXt", QByteArray("Comment\0a text", 14))), Kind::kPng, small);
  add("5000 x 100 png", "wide.png", kit_test::PngBytes(QSize(5000, 100), Qt::green), Kind::kPng,
      QSize(5000, 100));
}

// Whether any pixel of image is near colour (a scaled or blended edge
// included).
inline bool Holds(const QImage& image, QRgb colour) {
  const QColor wanted = QColor::fromRgba(colour);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor seen = image.pixelColor(x, y);
      if (std::abs(seen.red() - wanted.red()) < 24 && std::abs(seen.green() - wanted.green()) < 24 &&
          std::abs(seen.blue() - wanted.blue()) < 24 && seen.alpha() > 128)
        return true;
    }
  }
  return false;
}

}  // namespace hostile

#endif  // TESTS_QTVIEW_HOSTILE_PICTURES_H_
