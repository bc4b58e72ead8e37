// The vetting of pictures from outside, the one library the host's kit and
// the module each link.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include <QBuffer>
#include <QByteArray>
#include <QColorSpace>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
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
  // Given in a buffer of exactly their size, so that a read past the end is
  // one the sanitizer sees (a QByteArray keeps a zero and more past it).
  const std::vector<char> exact(bytes.begin(), bytes.end());
  const QByteArray given =
      exact.empty() ? bytes : QByteArray::fromRawData(exact.data(), bytes.size());
  vetting::VettedPicture picture;
  Vetted vetted;
  vetted.passed = vetting::VetPicture(given, &picture, nullptr);
  vetted.format = picture.format;
  vetted.bytes = QByteArray(picture.bytes.constData(), picture.bytes.size());
  vetted.size = picture.size;
  return vetted;
}

QByteArray Png(const QSize& size) { return kit_test::PngBytes(size, Qt::green); }

// A PNG of 16-bit samples, as Qt writes one.
QByteArray DeepPng(const QSize& size) {
  QImage image(size, QImage::Format_RGBA64);
  image.fill(Qt::green);
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return buffer.data();
}

// A PNG of nothing but its header, pixels and end: no ancillary chunk of
// its own, its image data `rows` zero bytes (by default its rows' own).
QByteArray BarePng(const QSize& size, int depth = 8, int colour_type = 2, bool interlaced = false,
                   qint64 rows = -1) {
  if (rows < 0) rows = static_cast<qint64>(1 + 3 * size.width()) * size.height();
  return hostile::PngOfImageData(hostile::PngHeader(size, depth, colour_type, interlaced),
                                 hostile::ZeroStream(rows));
}

// A buffer of exactly the bytes given, nothing readable past them (so the
// sanitizer pass sees a read past the end).
struct Exact {
  explicit Exact(const QByteArray& bytes) : held(bytes.begin(), bytes.end()) {}
  QByteArray bytes() const {
    return QByteArray::fromRawData(held.data(), static_cast<int>(held.size()));
  }
  std::vector<char> held;
};

QByteArray Repeated(const QByteArray& chunk, int times) {
  QByteArray all;
  for (int i = 0; i < times; ++i) all.append(chunk);
  return all;
}

// Where the frame header of a JPEG as Qt writes it starts.
int JpegFrameAt(const QByteArray& jpeg) {
  const int baseline = jpeg.indexOf("\xFF\xC0");
  return baseline >= 0 ? baseline : jpeg.indexOf("\xFF\xC2");
}

// A JPEG as Qt writes it (grey, or colour at 4:2:0, whatever the quality),
// of a small picture, whose frame header claims width x height: the
// vetting counts what the headers say.
QByteArray JpegClaiming(int width, int height, QImage::Format format = QImage::Format_RGB32,
                        bool progressive = false) {
  QImage image(8, 8, format);
  image.fill(Qt::green);
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setProgressiveScanWrite(progressive);
  writer.write(image);
  QByteArray jpeg = buffer.data();
  // The marker, its length, the precision, then height and width.
  const int frame = JpegFrameAt(jpeg);
  qToBigEndian(static_cast<quint16>(height), reinterpret_cast<uchar*>(jpeg.data()) + frame + 5);
  qToBigEndian(static_cast<quint16>(width), reinterpret_cast<uchar*>(jpeg.data()) + frame + 7);
  return jpeg;
}

// `jpeg` with its first component sampled as `sampling` (across in the high
// four bits, down in the low): Qt's 4:2:0 picture as libjpeg writes it at
// 4:4:4 (0x11), the same scans over other blocks.
QByteArray JpegSampled(QByteArray jpeg, char sampling) {
  // The marker, length, precision, height, width, count, then the first
  // component's id and sampling.
  jpeg[JpegFrameAt(jpeg) + 11] = sampling;
  return jpeg;
}

// `jpeg` with its frame header's marker turned into `code`.
QByteArray JpegFramedAs(QByteArray jpeg, char code) {
  jpeg[JpegFrameAt(jpeg) + 1] = code;
  return jpeg;
}

QByteArray BigEndian16(int value) {
  return QByteArray(1, static_cast<char>(value >> 8)) + static_cast<char>(value & 0xFF);
}

struct JpegComponent {
  int id;
  int across;
  int down;
};

// A progressive frame header (SOF2) of `size` and its components.
QByteArray JpegFrame(const QSize& size, const std::vector<JpegComponent>& components) {
  QByteArray frame = "\x08" + BigEndian16(size.height()) + BigEndian16(size.width());
  frame.append(static_cast<char>(components.size()));
  for (const JpegComponent& component : components) {
    frame.append(static_cast<char>(component.id));
    frame.append(static_cast<char>(component.across << 4 | component.down));
    frame.append('\0');
  }
  return hostile::JpegSegment(0xC2, frame);
}

// A scan header naming `ids`, then a byte of data.
QByteArray JpegScan(const std::vector<int>& ids) {
  QByteArray scan(1, static_cast<char>(ids.size()));
  for (int id : ids) scan.append(static_cast<char>(id)).append('\0');
  return hostile::JpegSegment(0xDA, scan.append("\x00\x3F\x00", 3)) + '\0';
}

// A JPEG of headers only: the frame, then one scan naming each list of
// component ids.
QByteArray JpegOfScans(const QSize& size, const std::vector<JpegComponent>& components,
                       const std::vector<std::vector<int>>& scans) {
  QByteArray jpeg = QByteArray("\xFF\xD8", 2) + JpegFrame(size, components);
  for (const std::vector<int>& ids : scans) jpeg.append(JpegScan(ids));
  return jpeg.append("\xFF\xD9", 2);
}

std::vector<std::vector<int>> Times(const std::vector<std::vector<int>>& scans, int times) {
  std::vector<std::vector<int>> all;
  for (int i = 0; i < times; ++i) all.insert(all.end(), scans.begin(), scans.end());
  return all;
}

std::vector<std::vector<int>> Plus(std::vector<std::vector<int>> scans,
                                   const std::vector<std::vector<int>>& more) {
  scans.insert(scans.end(), more.begin(), more.end());
  return scans;
}

QByteArray Gif(const QSize& screen, const std::vector<QRect>& frames) {
  return hostile::GifOf(screen, frames);
}

// The 256 colours of the noisy GIFs.
QRgb NoiseColour(int index) { return qRgb(index, 255 - index, (index * 7) & 0xFF); }

// A GIF of `frames` frames of noise over the whole of `screen`, 256
// colours, each coded as an encoder codes it; the indices of its frames in
// *indices when given.
QByteArray NoisyGif(const QSize& screen, int frames, std::vector<QByteArray>* indices = nullptr) {
  QByteArray colours;
  for (int i = 0; i < 256; ++i) {
    colours.append(static_cast<char>(qRed(NoiseColour(i))));
    colours.append(static_cast<char>(qGreen(NoiseColour(i))));
    colours.append(static_cast<char>(qBlue(NoiseColour(i))));
  }
  std::mt19937 random(7);
  std::vector<hostile::GifFrame> of;
  for (int f = 0; f < frames; ++f) {
    QByteArray pixels(screen.width() * screen.height(), '\0');
    for (char& pixel : pixels) pixel = static_cast<char>(random() % 256);
    of.push_back(hostile::EncodedGifFrame(QRect(QPoint(0, 0), screen), pixels, 8));
    if (indices) indices->push_back(pixels);
  }
  return hostile::GifOfFrames(screen, of, colours);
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
  // Qt's baseline JPEG holds its quantisation tables before its frame and
  // its Huffman tables after: all of them before it.
  const int frame_at = JpegFrameAt(jpeg);
  const int frame_end = frame_at + 2 + qFromBigEndian<quint16>(jpeg.constData() + frame_at + 2);
  const int scan_at = jpeg.indexOf("\xFF\xDA");
  const QByteArray tables_first = jpeg.left(frame_at) + jpeg.mid(frame_end, scan_at - frame_end) +
                                  jpeg.mid(frame_at, frame_end - frame_at) + jpeg.mid(scan_at);
  const QByteArray comment = hostile::JpegSegment(0xFE, "a comment");
  const int image_end = jpeg.size() - 2;
  const QByteArray commented = jpeg.left(2) + comment + jpeg.mid(2, frame_at - 2) + "\xFF\xFF" +
                               comment + jpeg.mid(frame_at, image_end - frame_at) + comment +
                               jpeg.mid(image_end);
  // Segments the reader keeps (APP1, APP2), before the frame and after the
  // scan: counted wherever they stand. Those it skips (APP0, APP3-APP15)
  // and comments (dropped) are not.
  const auto saved = [&jpeg, frame_at, image_end](int before, int after) {
    const QByteArray exif = hostile::JpegSegment(0xE1, QByteArray("Exif\0\0", 6));
    const QByteArray profile = hostile::JpegSegment(0xE2, QByteArray("ICC_PROFILE\0\1\1", 14));
    return jpeg.left(frame_at) + Repeated(exif, before) +
           jpeg.mid(frame_at, image_end - frame_at) + Repeated(profile, after) +
           jpeg.mid(image_end);
  };
  const QByteArray skipped = [&jpeg] {
    QByteArray all;
    for (int code = 0xE0; code <= 0xEF; ++code) {
      if (code != 0xE1 && code != 0xE2) all.append(Repeated(hostile::JpegSegment(code, "x"), 5));
    }
    return jpeg.left(2) + all + jpeg.mid(2);
  }();
  const std::vector<JpegComponent> grey = {{1, 1, 1}};
  const std::vector<JpegComponent> four = {{1, 1, 1}, {2, 1, 1}, {3, 1, 1}, {4, 1, 1}};
  const std::vector<JpegComponent> sampled = {{1, 4, 4}, {2, 1, 1}};
  // libjpeg's default progression for four components (Qt writes none): 24
  // times a component's blocks, 4 193 376 at 3344 x 3344, 4 213 464 at
  // 3345 x 3345.
  const std::vector<std::vector<int>> singles = {{1}, {2}, {3}, {4}};
  const std::vector<std::vector<int>> four_scans =
      Plus(Plus(Plus({{1, 2, 3, 4}}, Times(singles, 3)), {{1, 2, 3, 4}}), singles);
  // A frame header of `count` components and `length` bytes in all.
  const auto frame_of = [](int count, int length) {
    QByteArray frame = QByteArray("\x08\x00\x08\x00\x08", 5) + static_cast<char>(count);
    for (int i = 1; i <= count; ++i) frame.append(static_cast<char>(i)).append("\x11\x00", 2);
    return hostile::JpegSegment(0xC0, frame.leftJustified(length - 2, '\0', true));
  };
  const QByteArray start("\xFF\xD8", 2);
  const QByteArray end("\xFF\xD9", 2);
  // A scan header of `data`, however many components it names.
  const auto scan_of = [](const QByteArray& data) {
    return hostile::JpegSegment(0xDA, data) + '\0';
  };
  const QSize full(4096, 4096);
  const QRect whole(QPoint(0, 0), full);
  const QByteArray gif_full = Gif(full, std::vector<QRect>(8, whole));
  const QByteArray deep = DeepPng(QSize(40, 30));
  const QByteArray rgb16 = hostile::PngHeader(QSize(16, 16), 8, 2, false);
  // Stored: each byte of the stream is one of the rows.
  const QByteArray stored16 = [] {
    const QByteArray rows(784, '\0');
    QByteArray stream(1024, '\0');
    uLongf size = stream.size();
    compress2(reinterpret_cast<Bytef*>(stream.data()), &size,
              reinterpret_cast<const Bytef*>(rows.constData()), rows.size(), 0);
    stream.truncate(static_cast<int>(size));
    return stream;
  }();
  const Exact cut_header(png.left(8) + hostile::PngChunk("IHDR", QByteArray()));
  // The header, the screen, its two colours, then the frame: its 10
  // bytes of descriptor, the code size, a sub-block of 2 bytes.
  const QByteArray one_pixel = Gif(QSize(16, 16), {QRect(0, 0, 1, 1)});
  const Exact cut_descriptor(one_pixel.left(13 + 6 + 3));
  const Exact cut_before_code_size(one_pixel.left(13 + 6 + 10));
  const Exact cut_sub_block(one_pixel.left(13 + 6 + 10 + 1 + 2));
  const auto Frame16 = [](const QByteArray& image_data) {
    return hostile::GifOfFrames(QSize(16, 16), {{QRect(0, 0, 16, 16), image_data, QByteArray()}});
  };
  const auto full_table = [](int repeats) {
    return hostile::GifOfFrames(
        QSize(2048, 4096), {{QRect(0, 0, 2048, 4096),
                             hostile::GifImageData(2, hostile::LzwLongestStrings(2, repeats)),
                             QByteArray()}});
  };
  const QByteArray noisy_frames = NoisyGif(QSize(32, 24), 64);
  struct Row {
    const char* name;
    QByteArray bytes;
    bool passes;
    // What the reader is handed when it passes; null: the bytes as given.
    QByteArray handed;
  };
  const std::vector<Row> rows = {
      {"png", png, true, {}},
      {"png 5000 x 100", BarePng(QSize(5000, 100)), true, {}},
      {"png 16384 x 1", BarePng(QSize(16384, 1)), true, {}},
      {"png 16385 x 1", kit_test::PngClaiming(16385, 1), false, {}},
      {"png 4096 x 4096", BarePng(QSize(4096, 4096)), true, {}},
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
       hostile::PngWith(bare, Repeated(own_chunk, 64))},
      {"png with 65 ancillary chunks", hostile::PngWith(bare, Repeated(own_chunk, 65)), false, {}},
      // Signature, then a header chunk of no data and its check: the file
      // ends where the header's fields would be.
      {"png whose header is cut", cut_header.bytes(), false, {}},
      {"png of 16-bit samples, Qt's own", deep, true, {}},
      // 16 x 16 RGB: 16 rows of a filter byte and 48 samples, 784 bytes;
      // the stream may run on 784 / 100 + 1 024 bytes past them.
      {"png whose data are its rows", BarePng(QSize(16, 16), 8, 2, false, 784), true, {}},
      {"png whose data end a byte before its rows", BarePng(QSize(16, 16), 8, 2, false, 783),
       false, {}},
      {"png whose data run on to the slack past its rows",
       BarePng(QSize(16, 16), 8, 2, false, 784 + 7 + 1024), true, {}},
      {"png whose data run on a byte past the slack",
       BarePng(QSize(16, 16), 8, 2, false, 784 + 7 + 1024 + 1), false, {}},
      // Adam7's seven passes of 16 x 16: 2 x 2, 2 x 2, 4 x 2, 4 x 4, 8 x 4,
      // 8 x 8 and 16 x 8 pixels, each row with its filter byte: 798 bytes.
      {"interlaced png whose data are its rows", BarePng(QSize(16, 16), 8, 2, true, 798), true, {}},
      {"interlaced png whose data end a byte before its rows",
       BarePng(QSize(16, 16), 8, 2, true, 797), false, {}},
      // 5 x 3 of 8 bytes a pixel: 1 x 1, 1 x 1, none (no row 4), 1 x 1,
      // 3 x 1, 2 x 2, 5 x 1: 9 + 9 + 9 + 25 + 34 + 41 = 127 bytes.
      {"interlaced 16-bit RGBA png with an empty pass", BarePng(QSize(5, 3), 16, 6, true, 127),
       true, {}},
      {"interlaced 16-bit RGBA png a byte short", BarePng(QSize(5, 3), 16, 6, true, 126), false,
       {}},
      // Two rows of 13 one-bit samples: a filter byte and 2 bytes each.
      {"1-bit grey png whose data are its rows", BarePng(QSize(13, 2), 1, 0, false, 6), true, {}},
      {"1-bit grey png a byte short", BarePng(QSize(13, 2), 1, 0, false, 5), false, {}},
      {"png whose stream gives its rows and runs on past its chunks",
       hostile::PngOfImageData(rgb16, hostile::UnfinishedZeroStream(784)), true, {}},
      {"png whose chunks end before its stream gives its rows",
       hostile::PngOfImageData(rgb16, hostile::UnfinishedZeroStream(783)), false, {}},
      {"png whose image data another chunk cuts",
       hostile::PngOfImageData(rgb16, stored16.left(400), 1, QByteArray()).left(33 + 12 + 400) +
           own_chunk + hostile::PngChunk("IDAT", stored16.mid(400)) +
           hostile::PngChunk("IEND", QByteArray()),
       false, {}},
      {"png whose image data come in two chunks",
       hostile::PngOfImageData(rgb16, stored16, 2), true, {}},
      {"png of no image data", BarePng(QSize(16, 16)).left(33) + hostile::PngChunk("IEND", {}),
       false, {}},
      {"png of 8192 IDAT chunks", hostile::PngOfImageData(rgb16, hostile::ZeroStream(784), 8192),
       true, {}},
      {"png of 8193 IDAT chunks", hostile::PngOfImageData(rgb16, hostile::ZeroStream(784), 8193),
       false, {}},
      {"png of RGB 4-bit samples", BarePng(QSize(16, 16), 4, 2, false, 784), false, {}},
      {"png of palette 16-bit samples", BarePng(QSize(16, 16), 16, 3, false, 784), false, {}},
      {"png of grey 3-bit samples", BarePng(QSize(16, 16), 3, 0, false, 784), false, {}},
      {"png of colour type 5", BarePng(QSize(16, 16), 8, 5, false, 784), false, {}},
      {"png of interlace method 2",
       hostile::PngOfImageData(
           hostile::PngHeader(QSize(16, 16), 8, 2, false).replace(12, 1, "\x02", 1),
           hostile::ZeroStream(784)),
       false, {}},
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
      {"jpeg with all its tables before its frame", tables_first, true, {}},
      {"jpeg with comments", commented, true, jpeg},
      {"jpeg with 64 segments the reader keeps", saved(32, 32), true, {}},
      {"jpeg with 65 segments the reader keeps, the last after its scan", saved(32, 33), false,
       {}},
      {"jpeg with 65 segments the reader keeps, all before its frame", saved(65, 0), false, {}},
      {"jpeg with 70 segments the reader skips", skipped, true, {}},
      {"jpeg with 65 comments",
       jpeg.left(2) + Repeated(comment, 65) + jpeg.mid(2), true, jpeg},
      {"jpeg whose frame header stops before its component count",
       start + hostile::JpegSegment(0xC0, QByteArray("\x08\x00\x08\x00\x08", 5)), false, {}},
      // Its component's bytes follow it.
      {"jpeg whose frame header is shorter than its component",
       start + frame_of(1, 8) + QByteArray("\x01\x11\x00", 3) + JpegScan({1}) + end, false, {}},
      {"jpeg whose frame header is longer than its component",
       start + frame_of(1, 12) + JpegScan({1}) + end, false, {}},
      {"jpeg of a frame of no component", start + frame_of(0, 8) + end, false, {}},
      {"jpeg of a frame of 4 components", start + frame_of(4, 20) + JpegScan({4}) + end, true, {}},
      {"jpeg of a frame of 5 components", start + frame_of(5, 23) + JpegScan({1}) + end, false, {}},
      {"jpeg of a component sampled 4 x 4",
       JpegOfScans(QSize(8, 8), {{1, 4, 4}}, {{1}}), true, {}},
      {"jpeg of a component sampled 0 times across",
       JpegOfScans(QSize(8, 8), {{1, 0, 1}}, {{1}}), false, {}},
      {"jpeg of a component sampled 5 times across",
       JpegOfScans(QSize(8, 8), {{1, 5, 1}}, {{1}}), false, {}},
      {"jpeg of a component sampled 0 times down",
       JpegOfScans(QSize(8, 8), {{1, 1, 0}}, {{1}}), false, {}},
      {"jpeg of a component sampled 5 times down",
       JpegOfScans(QSize(8, 8), {{1, 1, 5}}, {{1}}), false, {}},
      {"jpeg whose scan comes before its frame",
       start + JpegScan({1}) + JpegFrame(QSize(8, 8), grey) + end, false, {}},
      {"jpeg whose scan names a component not in its frame",
       JpegOfScans(QSize(8, 8), grey, {{2}}), false, {}},
      {"jpeg whose scan names 4 components", JpegOfScans(QSize(8, 8), four, {{4, 3, 2, 1}}),
       true, {}},
      {"jpeg whose scan names 5 components", JpegOfScans(QSize(8, 8), four, {{1, 2, 3, 4, 1}}),
       false, {}},
      {"jpeg whose scan header stops before its component count",
       start + JpegFrame(QSize(8, 8), grey) + hostile::JpegSegment(0xDA, QByteArray()), false, {}},
      {"jpeg whose scan names no component",
       start + JpegFrame(QSize(8, 8), grey) + scan_of(QByteArray("\x00\x00\x3F\x00", 4)) + end,
       false, {}},
      // Its second component's id is read from the byte after the first.
      {"jpeg whose scan header is shorter than its components",
       start + JpegFrame(QSize(8, 8), {{1, 1, 1}, {2, 1, 1}}) +
           scan_of(QByteArray("\x02\x01\x00\x02\x3F\x00", 6)) + end,
       false, {}},
      {"jpeg coded arithmetically, progressive", hostile::ArithmeticJpeg(QSize(16, 16), 6), false,
       {}},
      {"jpeg of frame SOF9", JpegFramedAs(jpeg, '\xC9'), false, {}},
      {"jpeg of frame SOF10", JpegFramedAs(jpeg, '\xCA'), false, {}},
      {"jpeg of frame SOF11", JpegFramedAs(jpeg, '\xCB'), false, {}},
      {"jpeg of frame SOF13", JpegFramedAs(jpeg, '\xCD'), false, {}},
      {"jpeg of frame SOF14", JpegFramedAs(jpeg, '\xCE'), false, {}},
      {"jpeg of frame SOF15", JpegFramedAs(jpeg, '\xCF'), false, {}},
      {"jpeg with arithmetic conditioning",
       start + hostile::JpegSegment(0xCC, QByteArray("\x00\x10", 2)) + jpeg.mid(2), false, {}},
      {"progressive grey jpeg of 4096 x 4096",
       JpegClaiming(4096, 4096, QImage::Format_Grayscale8, true), true, {}},
      {"progressive 4:2:0 colour jpeg of 4096 x 4096",
       JpegClaiming(4096, 4096, QImage::Format_RGB32, true), true, {}},
      {"progressive 4:4:4 colour jpeg of 4096 x 4096",
       JpegSampled(JpegClaiming(4096, 4096, QImage::Format_RGB32, true), '\x11'), true, {}},
      {"progressive jpeg of four components, 3344 x 3344",
       JpegOfScans(QSize(3344, 3344), four, four_scans), true, {}},
      {"progressive jpeg of four components, 3345 x 3345",
       JpegOfScans(QSize(3345, 3345), four, four_scans), false, {}},
      {"jpeg of 16 scans of a 4096 x 4096 grey frame",
       JpegOfScans(full, grey, Times({{1}}, 16)), true, {}},
      {"jpeg of 17 scans of a 4096 x 4096 grey frame",
       JpegOfScans(full, grey, Times({{1}}, 17)), false, {}},
      // A scan of several components walks whole MCUs, here 128 x 128 of
      // 4 x 4 + 1 blocks, one component's scan its own blocks: 509 x 509 of
      // the first, 128 x 128 of the second. 16 x 512 x 512 = 4 194 304.
      {"jpeg of scans walking 4 194 304 blocks, MCUs",
       JpegOfScans(QSize(4065, 4065), sampled, Plus(Times({{1, 2}}, 15), {{2}})), true, {}},
      {"jpeg of scans walking 4 210 688 blocks, MCUs",
       JpegOfScans(QSize(4065, 4065), sampled, Plus(Times({{1, 2}}, 15), {{2}, {2}})), false,
       {}},
      {"jpeg of scans walking 4 178 064 blocks, one component each",
       JpegOfScans(QSize(4065, 4065), sampled, Plus(Times({{1}}, 16), {{2}, {2}})), true, {}},
      {"jpeg of scans walking 4 194 448 blocks, one component each",
       JpegOfScans(QSize(4065, 4065), sampled, Plus(Times({{1}}, 16), {{2}, {2}, {2}})), false,
       {}},
      {"gif 5000 x 100", Gif(QSize(5000, 100), {QRect(0, 0, 5000, 100)}), true, {}},
      {"gif with a 0 x 0 screen", Gif(QSize(0, 0), {}), false, {}},
      {"gif with a 16385 x 1 screen", Gif(QSize(16385, 1), {QRect(0, 0, 1, 1)}), false, {}},
      {"gif with a 4097 x 4096 screen", Gif(QSize(4097, 4096), {QRect(0, 0, 1, 1)}), false, {}},
      {"gif frame at the screen's corner", Gif(QSize(16, 16), {QRect(15, 15, 1, 1)}), true, {}},
      {"gif frame a pixel past the screen", Gif(QSize(16, 16), {QRect(15, 0, 2, 1)}), false, {}},
      {"gif frame a pixel past the screen's bottom", Gif(QSize(16, 16), {QRect(0, 15, 1, 2)}),
       false, {}},
      {"gif frame larger than its screen", Gif(QSize(16, 16), {QRect(0, 0, 64, 64)}), false, {}},
      {"gif frame that is empty", Gif(QSize(16, 16), {QRect(0, 0, 0, 1)}), false, {}},
      {"gif frame of no height", Gif(QSize(16, 16), {QRect(0, 0, 1, 0)}), false, {}},
      {"gif cut inside its image descriptor", cut_descriptor.bytes(), false, {}},
      {"gif cut before its code size", cut_before_code_size.bytes(), false, {}},
      {"gif cut inside a sub-block", cut_sub_block.bytes(), false, {}},
      {"gif frame with its own colour table",
       hostile::GifOfFrames(QSize(16, 16), {{QRect(0, 0, 1, 1), QByteArray(),
                                              QByteArray("\x00\x00\xFF\x00\xFF\x00", 6)}}),
       true, {}},
      {"gif of LZW code size 1", Frame16(hostile::GifImageData(1, hostile::LzwCodesGiving(1, 256))),
       false, {}},
      {"gif of LZW code size 8", Frame16(hostile::GifImageData(8, hostile::LzwCodesGiving(8, 256))),
       true, {}},
      {"gif of LZW code size 9", Frame16(hostile::GifImageData(9, hostile::LzwCodesGiving(9, 256))),
       false, {}},
      {"gif whose second frame's LZW code size is 13",
       hostile::GifOfFrames(QSize(16, 16),
                            {{QRect(0, 0, 16, 16), QByteArray(), QByteArray()},
                             {QRect(0, 0, 16, 16),
                              hostile::GifImageData(13, hostile::LzwCodesGiving(13, 256)),
                              QByteArray()}}),
       false, {}},
      // A 16 x 16 frame may be given 256 + 4 096 pixels.
      {"gif frame whose codes give its area and 4096 pixels",
       Frame16(hostile::GifImageData(2, hostile::LzwCodesGiving(2, 256 + 4096))), true, {}},
      {"gif frame whose codes give a pixel more",
       Frame16(hostile::GifImageData(2, hostile::LzwCodesGiving(2, 256 + 4097))), false, {}},
      {"gif frame whose codes give a pixel more and no end code",
       Frame16(hostile::GifImageData(2, hostile::LzwCodesGiving(2, 256 + 4097, false))), false,
       {}},
      {"gif frame whose codes give its area and no end code",
       Frame16(hostile::GifImageData(2, hostile::LzwCodesGiving(2, 256, false))), true, {}},
      {"gif frame with long strings after its end code",
       Frame16(hostile::GifImageData(2, [] {
         std::vector<int> codes = hostile::LzwCodesGiving(2, 256);
         const std::vector<int> more = hostile::LzwLongestStrings(2, 100);
         codes.insert(codes.end(), more.begin(), more.end());
         return codes;
       }())),
       true, {}},
      {"gif 1 x 1 frame whose codes each give thousands of pixels",
       hostile::GifOfFrames(QSize(1, 1),
                            {{QRect(0, 0, 1, 1),
                              hostile::GifImageData(2, hostile::LzwLongestStrings(2, 10)),
                              QByteArray()}}),
       false, {}},
      // Filling the table gives 1 + 2 + 3 + ... + 4 091 = 8 370 186 pixels,
      // each repeat of its last entry 4 091 more; a 2048 x 4096 frame may
      // have 8 392 704.
      {"gif frame whose full table gives its area", full_table(5), true, {}},
      {"gif frame whose full table gives more", full_table(6), false, {}},
      // 1 + 2 + ... + 90 pixels (4 095) from the first entries, a clear
      // code, then 257 more from the first entries again: read at the width
      // the first half left, the second half's codes would name entries not
      // made yet.
      {"gif frame cleared halfway", Frame16(hostile::GifImageData(2, [] {
         std::vector<int> codes = hostile::LzwCodesGiving(2, 4095, false);
         const std::vector<int> again = hostile::LzwCodesGiving(2, 257);
         codes.insert(codes.end(), again.begin(), again.end());
         return codes;
       }())),
       true, {}},
      // After colour 0, code 7 (the next free entry is 6) gives two pixels
      // and leaves the reader's previous code at an entry it does not
      // hold: entry 7, made from it next, is counted at the longest string
      // the reader walks before it gives up, 8 192.
      {"gif frame whose codes name an entry not made yet",
       Frame16(hostile::GifImageData(2, {4, 0, 7, 0, 7, 5})), false, {}},
      {"gif of 64 frames of noise", noisy_frames, true, {}},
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

// Honest pictures at the rules' edges: passed, and shown as they are.
TEST(PictureVettingTest, HonestPicturesAtTheEdgesShow) {
  std::vector<QByteArray> indices;
  const QSize screen(32, 24);
  const QByteArray gif = NoisyGif(screen, 3, &indices);
  vetting::VettedPicture vetted;
  ASSERT_TRUE(vetting::VetPicture(gif, &vetted, nullptr));
  QBuffer buffer;
  QImageReader reader;
  vetting::OpenVettedReader(vetted, &buffer, &reader);
  for (const QByteArray& frame : indices) {
    const QImage image = reader.read();
    ASSERT_EQ(image.size(), screen);
    int wrong = 0;
    for (int i = 0; i < frame.size(); ++i) {
      const QRgb shown = image.pixel(i % screen.width(), i / screen.width());
      if (shown != NoiseColour(static_cast<uchar>(frame[i]))) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
  }
  const struct {
    const char* name;
    QByteArray bytes;
    QSize size;
  } pictures[] = {
      {"16-bit", DeepPng(QSize(40, 30)), QSize(40, 30)},
      {"interlaced", BarePng(QSize(16, 16), 8, 2, true, 798), QSize(16, 16)},
      {"interlaced 16-bit", BarePng(QSize(5, 3), 16, 6, true, 127), QSize(5, 3)},
      {"with slack", BarePng(QSize(16, 16), 8, 2, false, 784 + 7 + 1024), QSize(16, 16)},
      {"1-bit", BarePng(QSize(13, 2), 1, 0, false, 6), QSize(13, 2)},
  };
  for (const auto& picture : pictures) {
    SCOPED_TRACE(picture.name);
    EXPECT_EQ(vetting::DecodePicture(picture.bytes).size(), picture.size);
  }
  // A camera's JPEG: its Exif (turned a quarter), its XMP and an ICC
  // profile in three segments, all handed on and the profile read whole.
  QImage photo(40, 30, QImage::Format_RGB32);
  photo.fill(Qt::green);
  QBuffer written;
  written.open(QIODevice::WriteOnly);
  photo.save(&written, "JPEG");
  const QByteArray profile = QColorSpace(QColorSpace::DisplayP3).iccProfile();
  // Exif: its header, a big-endian TIFF header, one IFD of one entry (the
  // orientation, a short of 6) and no next IFD.
  QByteArray camera = hostile::JpegSegment(
      0xE1, QByteArray("Exif\0\0MM\0\x2A\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0"
                       "\0\0\0\0",
                       32));
  camera.append(hostile::JpegSegment(
      0xE1, QByteArray("http://ns.adobe.com/xap/1.0/\0", 29) +
                "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"></x:xmpmeta>"));
  const int part = (profile.size() + 2) / 3;
  for (int i = 0; i < 3; ++i) {
    camera.append(hostile::JpegSegment(0xE2, QByteArray("ICC_PROFILE\0", 12) +
                                                 static_cast<char>(i + 1) + '\3' +
                                                 profile.mid(i * part, part)));
  }
  // After the JFIF segment Qt writes first.
  const QByteArray jpeg = written.data().left(20) + camera + written.data().mid(20);
  const Vetted camera_vetted = Vet(jpeg);
  ASSERT_TRUE(camera_vetted.passed);
  EXPECT_EQ(camera_vetted.bytes, jpeg);
  QBuffer camera_buffer;
  camera_buffer.setData(camera_vetted.bytes);
  camera_buffer.open(QIODevice::ReadOnly);
  QImageReader camera_reader(&camera_buffer, "jpeg");
  EXPECT_EQ(camera_reader.transformation(), QImageIOHandler::TransformationRotate90);
  const QImage decoded = vetting::DecodePicture(jpeg);
  EXPECT_EQ(decoded.size(), QSize(40, 30));
  EXPECT_EQ(decoded.colorSpace(), QColorSpace(QColorSpace::DisplayP3));
}

// The budget's edges, and why a picture is refused: a PNG header is
// reckoned before its data, so a header within the budget and no data is
// no picture, one over it too large.
TEST(PictureVettingTest, SaysWhyItRefuses) {
  const auto header_only = [](int side, int depth, bool interlaced) {
    return hostile::PngOfImageData(hostile::PngHeader(QSize(side, side), depth, 6, interlaced),
                                   QByteArray());
  };
  const auto frame16 = [](const std::vector<int>& codes, int code_size) {
    return hostile::GifOfFrames(QSize(16, 16), {{QRect(0, 0, 16, 16),
                                                 hostile::GifImageData(code_size, codes),
                                                 QByteArray()}});
  };
  const struct {
    const char* name;
    QByteArray bytes;
    const char* why;
  } rows[] = {
      // Rows of 2896 x (1 + 2896 x 8) bytes: 67 097 424, within the
      // 67 112 960 of 4096 x (1 + 4096 x 4).
      {"16-bit RGBA 2896 x 2896", header_only(2896, 16, false), "not a picture"},
      {"16-bit RGBA 2897 x 2897", header_only(2897, 16, false), "picture too large"},
      // Adam7 adds a filter byte a row of each pass: 67 083 779 bytes, and
      // 67 116 544 at 4096 x 4096.
      {"interlaced RGBA 4095 x 4095", header_only(4095, 8, true), "not a picture"},
      {"interlaced RGBA 4096 x 4096", header_only(4096, 8, true), "picture too large"},
      {"interlaced 16-bit RGBA 2896 x 2896", header_only(2896, 16, true), "not a picture"},
      {"interlaced 16-bit RGBA 4096 x 4096", header_only(4096, 16, true), "picture too large"},
      // 1 073 749 756 rows of 1 + 2 147 467 784 x 8 bytes: 2^64 and
      // 67 083 772 bytes, within the budget once wrapped in 64 bits.
      {"16-bit RGBA 2147467784 x 1073749756",
       hostile::PngOfImageData(
           hostile::PngHeader(QSize(2147467784, 1073749756), 16, 6, false), QByteArray()),
       "picture too large"},
      {"png whose data end a byte before its rows", BarePng(QSize(16, 16), 8, 2, false, 783),
       "not a picture"},
      {"png whose data run on past the slack", BarePng(QSize(16, 16), 8, 2, false, 1816),
       "picture too large"},
      {"png of 8193 IDAT chunks",
       hostile::PngOfImageData(hostile::PngHeader(QSize(16, 16), 8, 2, false),
                               hostile::ZeroStream(784), 8193),
       "picture too large"},
      {"png of colour type 5", BarePng(QSize(16, 16), 8, 5, false, 784), "not a picture"},
      {"jpeg with 65 segments the reader keeps",
       [] {
         const QByteArray jpeg = JpegClaiming(8, 8);
         return jpeg.left(2) + Repeated(hostile::JpegSegment(0xE1, QByteArray()), 65) +
                jpeg.mid(2);
       }(),
       "picture too large"},
      {"gif of LZW code size 13", frame16(hostile::LzwCodesGiving(13, 256), 13), "not a picture"},
      {"gif whose codes give a pixel too many", frame16(hostile::LzwCodesGiving(2, 256 + 4097), 2),
       "picture too large"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    vetting::VettedPicture vetted;
    QString why;
    EXPECT_FALSE(vetting::VetPicture(row.bytes, &vetted, &why));
    EXPECT_EQ(why.toStdString(), row.why);
  }
  // And the plain picture at the budget, its data its rows, passes.
  vetting::VettedPicture vetted;
  EXPECT_TRUE(vetting::VetPicture(
      hostile::PngOfImageData(hostile::PngHeader(QSize(4096, 4096), 8, 6, false),
                              hostile::ZeroStream(vetting::kMaxPngRowBytes)),
      &vetted, nullptr));
}

}  // namespace
