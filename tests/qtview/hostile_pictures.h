// Pictures a hostile server could hand the client, written into a folder of
// the test's own: what each one names or holds is what a picture from
// outside must never make the client read, wait on or decode. A few
// allowed pictures under another name come with them, to be shown as ever.
#ifndef TESTS_QTVIEW_HOSTILE_PICTURES_H_
#define TESTS_QTVIEW_HOSTILE_PICTURES_H_

#include <sys/stat.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSize>
#include <QString>
#include <QtEndian>

#include "tests/qtview/kit_test_support.h"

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
  // A named pipe: it cannot be served, only named.
  bool pipe = false;

  QByteArray Bytes() const {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
};

// A zlib stream (a gzip one when `gzip`) of prefix, `repeats` times chunk,
// then suffix. The chunk is compressed once: after a full flush the
// compressor starts afresh, so every copy of the chunk compresses to the
// same bytes, and the check value is combined from the chunk's own.
inline QByteArray Deflated(const QByteArray& prefix, const QByteArray& chunk, int repeats,
                           const QByteArray& suffix, bool gzip) {
  z_stream z{};
  if (deflateInit2(&z, 9, Z_DEFLATED, gzip ? 31 : 15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
    return QByteArray();
  const auto run = [&z](const QByteArray& in, int flush) {
    QByteArray out;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
    z.avail_in = static_cast<uInt>(in.size());
    char buffer[65536];
    do {
      z.next_out = reinterpret_cast<Bytef*>(buffer);
      z.avail_out = sizeof(buffer);
      deflate(&z, flush);
      out.append(buffer, static_cast<int>(sizeof(buffer) - z.avail_out));
    } while (z.avail_out == 0);
    return out;
  };
  QByteArray stream = run(prefix, Z_FULL_FLUSH);
  const QByteArray copy = run(chunk, Z_FULL_FLUSH);
  QByteArray tail = run(suffix, Z_FINISH);
  deflateEnd(&z);
  // The trailer zlib wrote checks only what it was given.
  tail.chop(gzip ? 8 : 4);
  for (int i = 0; i < repeats; ++i) stream.append(copy);
  stream.append(tail);

  const auto* chunk_bytes = reinterpret_cast<const Bytef*>(chunk.constData());
  const auto check = [&](uLong (*sum)(uLong, const Bytef*, uInt),
                         uLong (*combine)(uLong, uLong, z_off_t), uLong start) {
    uLong value = sum(start, reinterpret_cast<const Bytef*>(prefix.constData()),
                      static_cast<uInt>(prefix.size()));
    const uLong of_chunk = sum(start, chunk_bytes, static_cast<uInt>(chunk.size()));
    for (int i = 0; i < repeats; ++i) value = combine(value, of_chunk, chunk.size());
    const uLong of_suffix = sum(start, reinterpret_cast<const Bytef*>(suffix.constData()),
                                static_cast<uInt>(suffix.size()));
    return combine(value, of_suffix, suffix.size());
  };
  char trailer[8];
  if (gzip) {
    const uint64_t size =
        prefix.size() + static_cast<uint64_t>(chunk.size()) * repeats + suffix.size();
    qToLittleEndian(static_cast<uint32_t>(check(crc32, crc32_combine, crc32(0, nullptr, 0))),
                    trailer);
    qToLittleEndian(static_cast<uint32_t>(size), trailer + 4);
    stream.append(trailer, 8);
  } else {
    qToBigEndian(
        static_cast<uint32_t>(check(adler32, adler32_combine, adler32(0, nullptr, 0))),
        trailer);
    stream.append(trailer, 4);
  }
  return stream;
}

inline QByteArray PngChunk(const char* type, const QByteArray& data) {
  QByteArray chunk(4, '\0');
  qToBigEndian(static_cast<uint32_t>(data.size()), chunk.data());
  const QByteArray body = QByteArray(type, 4) + data;
  chunk.append(body);
  char crc[4];
  qToBigEndian(static_cast<uint32_t>(
                   crc32(0, reinterpret_cast<const Bytef*>(body.constData()), body.size())),
               crc);
  return chunk.append(crc, 4);
}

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
inline std::vector<Picture> Write(const QString& folder) {
  const QDir dir(folder);
  const QString local = dir.filePath("local.png");
  kit_test::WriteBytes(local, kit_test::PngBytes(QSize(64, 64), QColor::fromRgba(kLocalColour)));
  const QString pipe = dir.filePath("pipe");
  ::mkfifo(pipe.toLocal8Bit().constData(), 0600);
  std::vector<Picture> pictures;
  const auto add = [&](const char* name, const char* file, const QByteArray& bytes,
                       Kind kind = Kind::kRefused) {
    const QString path = dir.filePath(file);
    kit_test::WriteBytes(path, bytes);
    pictures.push_back({name, path, kind, false});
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
  pictures.push_back({"named pipe", pipe, Kind::kRefused, true});

  add("png named gif", "png.gif", kit_test::PngBytes(QSize(40, 30), Qt::green), Kind::kPng);
  add("gif named png", "gif.png", kit_test::Gif(4), Kind::kGif);
  QImage photo(40, 30, QImage::Format_RGB32);
  photo.fill(Qt::green);
  photo.save(dir.filePath("jpeg.png"), "JPEG");
  pictures.push_back({"jpeg named png", dir.filePath("jpeg.png"), Kind::kJpeg, false});
  return pictures;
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
