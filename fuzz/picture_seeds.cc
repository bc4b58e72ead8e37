// Writes the picture fuzzer's seeds into the folder it is given: a few
// small PNG, JPEG and GIF files, made here so that nothing is fetched, and
// a few small ones that would cost their reader far more than their size
// (the vetting's work budget refuses each).
#include <zlib.h>

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

QByteArray Written(const QImage& image, const char* format, bool progressive) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  writer.setProgressiveScanWrite(progressive);
  writer.write(image);
  return buffer.data();
}

// Two 2 x 2 frames on a 4 x 4 screen, each one colour, 100 ms apart.
QByteArray Gif() {
  QByteArray gif("GIF89a\x04\x00\x04\x00\x80\x00\x00", 13);
  gif.append("\xFF\x00\x00\x00\x00\xFF", 6);
  gif.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
  for (int i = 0; i < 2; ++i) {
    gif.append("\x21\xF9\x04\x00\x0A\x00\x00\x00", 8);
    gif.append(i ? "\x2C\x02\x00\x02\x00\x02\x00\x02\x00\x00"
                 : "\x2C\x00\x00\x00\x00\x02\x00\x02\x00\x00",
               10);
    // Four pixels of colour i, coded with 2-bit codes.
    gif.append(i ? "\x02\x02\x8C\x53\x00" : "\x02\x02\x84\x51\x00", 5);
  }
  gif.append('\x3B');
  return gif;
}

// A GIF's image data: the codes, each `width` bits, least significant
// first, in sub-blocks of at most 255 bytes.
QByteArray GifData(const std::vector<std::pair<int, int>>& codes) {
  QByteArray packed;
  uint32_t bits = 0;
  int count = 0;
  for (const auto& code : codes) {
    bits |= static_cast<uint32_t>(code.first) << count;
    count += code.second;
    for (; count >= 8; count -= 8, bits >>= 8) packed.append(static_cast<char>(bits & 0xFF));
  }
  if (count > 0) packed.append(static_cast<char>(bits & 0xFF));
  QByteArray blocks;
  for (int at = 0; at < packed.size(); at += 255) {
    const QByteArray block = packed.mid(at, 255);
    blocks.append(static_cast<char>(block.size())).append(block);
  }
  return blocks.append('\0');
}

// A 16 x 16 frame whose codes give over 8 million pixels: after the clear
// code and a 0, every new code once (each names the string before it and
// one more pixel), then the longest repeated.
QByteArray LzwHeavyGif() {
  QByteArray gif("GIF89a\x10\x00\x10\x00\x81\x00\x00", 13);
  gif.append(QByteArray(12, '\0'));                                  // 4 colours
  gif.append("\x2C\x00\x00\x00\x00\x10\x00\x10\x00\x00\x02", 11);  // 2-bit pixels
  constexpr int kClear = 4;
  constexpr int kEnd = 5;
  std::vector<std::pair<int, int>> codes = {{kClear, 3}, {0, 3}};
  int width = 3;
  for (int next = kEnd + 1; next < 4096; ++next) {
    codes.push_back({next, width});
    // The table's next free entry after this code is next + 1.
    if (next + 1 == (1 << width) && width < 12) ++width;
  }
  for (int i = 0; i < 100; ++i) codes.push_back({4095, 12});
  codes.push_back({kEnd, 12});
  return gif.append(GifData(codes)).append('\x3B');
}

QByteArray PngChunk(const char* type, const QByteArray& data) {
  QByteArray chunk;
  const uint32_t length = static_cast<uint32_t>(data.size());
  for (int shift = 24; shift >= 0; shift -= 8) chunk.append(static_cast<char>(length >> shift));
  const QByteArray body = QByteArray(type, 4) + data;
  chunk.append(body);
  const uint32_t crc = static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(body.constData()), static_cast<uInt>(body.size())));
  for (int shift = 24; shift >= 0; shift -= 8) chunk.append(static_cast<char>(crc >> shift));
  return chunk;
}

// A 16 x 16 grey PNG whose one image data stream runs on for a MB of rows
// it does not have.
QByteArray PngDataPastItsRows() {
  const QByteArray header("\x00\x00\x00\x10\x00\x00\x00\x10\x08\x00\x00\x00\x00", 13);
  const QByteArray rows((1 + 16) * 16 + 1024 * 1024, '\0');
  QByteArray data(static_cast<int>(compressBound(static_cast<uLong>(rows.size()))), '\0');
  uLongf size = static_cast<uLongf>(data.size());
  if (compress2(reinterpret_cast<Bytef*>(data.data()), &size,
                reinterpret_cast<const Bytef*>(rows.constData()), static_cast<uLong>(rows.size()),
                9) != Z_OK) {
    return QByteArray();
  }
  data.resize(static_cast<int>(size));
  return QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) + PngChunk("IDAT", data) +
         PngChunk("IEND", QByteArray());
}

// `progressive` coded arithmetically (SOF10) instead: its Huffman tables
// go, and the reader takes its scans' bytes as arithmetic codes, which any
// bytes are.
QByteArray ArithmeticJpeg(const QByteArray& progressive) {
  QByteArray jpeg = progressive.left(2);
  int at = 2;
  while (at + 4 <= progressive.size()) {
    const auto byte = [&progressive](int i) { return static_cast<unsigned char>(progressive[i]); };
    const int code = byte(at + 1);
    if (code == 0xD9) break;
    int next = at + 2 + (byte(at + 2) << 8 | byte(at + 3));
    // A scan's data runs to the next marker; Qt's writer stuffs every 0xFF.
    while (code == 0xDA && next + 1 < progressive.size() &&
           !(byte(next) == 0xFF && byte(next + 1) != 0)) {
      ++next;
    }
    if (code != 0xC4) {
      QByteArray segment = progressive.mid(at, next - at);
      if (code == 0xC2) segment[1] = '\xCA';
      jpeg.append(segment);
    }
    at = next;
  }
  return jpeg.append("\xFF\xD9", 2);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: picture_seeds FOLDER\n");
    return 2;
  }
  const QDir dir(QString::fromLocal8Bit(argv[1]));
  if (!dir.mkpath(".")) return 1;
  QImage image(12, 8, QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgba(x * 20, y * 30, 90, 200));
  }
  QImage text = image;
  text.setText("Comment", "a text kept beside the picture");
  const struct {
    const char* name;
    QByteArray bytes;
  } seeds[] = {
      {"rgba.png", Written(image, "png", false)},
      {"text.png", Written(text, "png", false)},
      {"baseline.jpg", Written(image.convertToFormat(QImage::Format_RGB32), "jpeg", false)},
      {"progressive.jpg", Written(image.convertToFormat(QImage::Format_Grayscale8), "jpeg", true)},
      {"frames.gif", Gif()},
      {"lzw_heavy.gif", LzwHeavyGif()},
      {"data_past_rows.png", PngDataPastItsRows()},
      {"arithmetic.jpg",
       ArithmeticJpeg(Written(image.convertToFormat(QImage::Format_Grayscale8), "jpeg", true))},
  };
  for (const auto& seed : seeds) {
    QFile file(dir.filePath(seed.name));
    if (seed.bytes.isEmpty() || !file.open(QIODevice::WriteOnly) ||
        file.write(seed.bytes) != seed.bytes.size()) {
      return 1;
    }
  }
  return 0;
}
