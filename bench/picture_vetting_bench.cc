// The picture vetting's work budget, held by the worst picture each of its
// rules lets through: each such picture's vetting and decode together, at
// most 1.5 times those of the plain picture at the budget that costs its
// reader most, and beside those of a reference.
//
// The reference is a 4096 x 4096 8-bit RGBA PNG of noise as Qt writes it
// at zlib's default level. Noise does not compress: zlib stores it, and
// the reader's inflate is a copy, so the reference is the cheapest
// picture of its size there is, and larger than any download may be (it
// is vetted by the PNG walk alone, the rest of the vetting being the
// file's size). A picture of that size within 8 MB compresses, and costs
// more: the plain picture at the budget (BM_PngPlain) is 4096 x 4096
// 8-bit RGBA within 8 MB, every row Paeth-filtered (libpng's slowest
// filter), one sample byte in eight 1 and the others 0 (zlib's slowest
// output but runs of one byte), at zlib's default level. The goals are
// held against it; the ratios to the reference are printed. Every other
// PNG row is of the same image data.
//
// Every picture but the reference is vetted whole, and one the vetting
// refuses fails its run: a row that no longer shows the edge of its rule
// shows.
//
// Peak memory is the heap's: malloc, calloc, realloc, free and the aligned
// allocations are counted here (each block at its usable size) as they
// pass to the C library, so the figure is the most the picture's vetting
// and decode held at once above what was held before: Qt's picture, the
// readers' buffers and the vetting's own. It is taken once a row, outside
// its timed runs.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <zlib.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QMessageLogContext>
#include <QString>
#include <QtEndian>

#include "bench/ratio_main.h"
#include "tests/qtview/picture_bytes.h"
#include "vetting/format_vetting.h"
#include "vetting/picture_vetting.h"

// The heap in use, counted as the C library's allocations pass.
namespace heap {
namespace {

std::atomic<int64_t> in_use{0};
std::atomic<int64_t> peak{0};

void Add(int64_t bytes) {
  const int64_t now = in_use.fetch_add(bytes, std::memory_order_relaxed) + bytes;
  int64_t seen = peak.load(std::memory_order_relaxed);
  while (now > seen && !peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
  }
}

int64_t Held(void* block) { return block ? static_cast<int64_t>(malloc_usable_size(block)) : 0; }

}  // namespace
}  // namespace heap

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);

void* malloc(size_t size) {
  void* block = __libc_malloc(size);
  heap::Add(heap::Held(block));
  return block;
}
void* calloc(size_t count, size_t size) {
  void* block = __libc_calloc(count, size);
  heap::Add(heap::Held(block));
  return block;
}
void* realloc(void* block, size_t size) {
  const int64_t before = heap::Held(block);
  void* moved = __libc_realloc(block, size);
  // Null with a size: nothing moved, the block is as it was.
  if (moved || size == 0) heap::Add(heap::Held(moved) - before);
  return moved;
}
void free(void* block) {
  heap::Add(-heap::Held(block));
  __libc_free(block);
}
void* memalign(size_t alignment, size_t size) {
  void* block = __libc_memalign(alignment, size);
  heap::Add(heap::Held(block));
  return block;
}
void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }
int posix_memalign(void** out, size_t alignment, size_t size) {
  *out = memalign(alignment, size);
  return *out ? 0 : ENOMEM;
}
}

namespace {

using Byte = unsigned char;
constexpr double kMegabyte = 1024.0 * 1024.0;
// The goal of every worst picture: at most this many times the plain
// picture at the budget.
constexpr double kGoal = 1.5;

// ---- PNG ----

int Samples(int colour_type) {
  switch (colour_type) {
    case 2:
      return 3;
    case 4:
      return 2;
    case 6:
      return 4;
    default:
      return 1;
  }
}

// The rows of a picture of w x h, pass by pass for Adam7, each a filter
// byte (Paeth) and its samples: one byte in eight 1, the others 0.
QByteArray Rows(int width, int height, int depth, int colour_type, bool interlaced) {
  struct Pass {
    int x0, y0, dx, dy;
  };
  std::vector<Pass> passes = {{0, 0, 1, 1}};
  if (interlaced) {
    passes = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
              {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  }
  const int64_t bits = int64_t{Samples(colour_type)} * depth;
  QByteArray rows;
  std::mt19937 random(3);
  for (const Pass& p : passes) {
    if (width <= p.x0 || height <= p.y0) continue;
    const int64_t w = (width - p.x0 + p.dx - 1) / p.dx;
    const int64_t h = (height - p.y0 + p.dy - 1) / p.dy;
    const int64_t row = (w * bits + 7) / 8;
    const int at = rows.size();
    rows.resize(static_cast<int>(at + h * (1 + row)));
    Byte* out = reinterpret_cast<Byte*>(rows.data()) + at;
    for (int64_t y = 0; y < h; ++y) {
      *out++ = 4;
      for (int64_t x = 0; x < row; x += 4) {
        const uint32_t draw = random();
        for (int64_t i = x; i < x + 4 && i < row; ++i) *out++ = ((draw >> (8 * (i - x))) & 7) == 0;
      }
    }
  }
  return rows;
}

// The rows at zlib's default level: the stream that ends with them and
// the one that runs on `past` zero bytes further, compressed once.
struct Streams {
  QByteArray exact;
  QByteArray longer;
};

Streams Compressed(const QByteArray& rows, qint64 past) {
  const auto drain = [](z_stream* z, int flush) {
    QByteArray out;
    std::vector<Byte> buffer(1 << 20);
    do {
      z->next_out = buffer.data();
      z->avail_out = static_cast<uInt>(buffer.size());
      deflate(z, flush);
      out.append(reinterpret_cast<const char*>(buffer.data()),
                 static_cast<int>(buffer.size() - z->avail_out));
    } while (z->avail_out == 0);
    return out;
  };
  z_stream z{};
  deflateInit(&z, Z_DEFAULT_COMPRESSION);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(rows.constData()));
  z.avail_in = static_cast<uInt>(rows.size());
  const QByteArray body = drain(&z, Z_FULL_FLUSH);
  z_stream more{};
  deflateCopy(&more, &z);
  Streams streams;
  streams.exact = body + drain(&z, Z_FINISH);
  const QByteArray zeros(static_cast<int>(past), '\0');
  more.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
  more.avail_in = static_cast<uInt>(zeros.size());
  streams.longer = body + drain(&more, Z_FINISH);
  deflateEnd(&z);
  deflateEnd(&more);
  return streams;
}

// A PNG of that header whose image data are `stream` in `chunks` IDAT
// chunks (by default, of 64 kB each).
QByteArray Png(const QByteArray& header, const QByteArray& stream, int chunks = 0,
               const QByteArray& before = QByteArray()) {
  if (chunks <= 0) chunks = (stream.size() + 65535) / 65536;
  return hostile::PngOfImageData(header, stream, chunks, before);
}

QByteArray Header(int side, int depth, bool interlaced) {
  return hostile::PngHeader(QSize(side, side), depth, 6, interlaced);
}

// The largest square RGBA picture of that depth and interlacing within
// the budget, by the vetting itself: a header alone is refused as too
// large when it is over, as no picture (it has no data) when it is not.
int LargestSide(int depth, bool interlaced) {
  int within = 1;
  int over = 4097;
  while (over - within > 1) {
    const int side = (within + over) / 2;
    QString failure;
    vetting::VettedPicture vetted;
    vetting::VetPicture(Png(Header(side, depth, interlaced), QByteArray(), 1), &vetted, &failure);
    (failure == "picture too large" ? over : within) = side;
  }
  return within;
}

// ---- GIF ----

// Eight frames of 4096 x 4096, each of codes that fill the table with ever
// longer strings and repeat its longest: its area and 4 096 pixels at most
// for each, in as few bytes as the codes allow.
QByteArray LongStringsGif() {
  constexpr int kSide = 4096;
  constexpr qint64 kMost = qint64{kSide} * kSide + vetting::kGifFrameSlackPixels;
  // Filling the table gives 1 + 2 + ... + 4 091 pixels; each repeat of its
  // last entry 4 091 more.
  constexpr qint64 kFilled = 1 + (qint64{2} + 4091) * 4090 / 2;
  const int repeats = static_cast<int>((kMost - kFilled) / 4091);
  std::vector<int> codes = hostile::LzwLongestStrings(2, repeats);
  codes.pop_back();
  codes.insert(codes.end(), static_cast<size_t>(kMost - kFilled - qint64{repeats} * 4091), 0);
  codes.push_back(5);
  const QByteArray data = hostile::GifImageData(2, codes);
  std::vector<hostile::GifFrame> frames(8, {QRect(0, 0, kSide, kSide), data, QByteArray()});
  return hostile::GifOfFrames(QSize(kSide, kSide), frames);
}

// ---- JPEG ----

// A JPEG's segments in order, each from its marker to the next (a scan's
// data with its SOS).
std::vector<QByteArray> Segments(const QByteArray& jpeg) {
  std::vector<QByteArray> segments;
  const Byte* data = reinterpret_cast<const Byte*>(jpeg.constData());
  const int size = jpeg.size();
  int at = 2;
  while (at + 4 <= size) {
    const Byte code = data[at + 1];
    if (code == 0xD9) break;
    int end = at + 2 + ((data[at + 2] << 8) | data[at + 3]);
    if (code == 0xDA) {
      const auto marker = [&](int i) {
        return data[i] == 0xFF && data[i + 1] != 0 && (data[i + 1] < 0xD0 || data[i + 1] > 0xD7);
      };
      while (end + 1 < size && !marker(end)) ++end;
    }
    segments.push_back(jpeg.mid(at, end - at));
    at = end;
  }
  return segments;
}

// A progressive grey JPEG of noise of amplitude `amplitude` about the
// middle grey.
QByteArray GreyJpeg(int side, int amplitude, int quality) {
  QImage grey(side, side, QImage::Format_Grayscale8);
  std::mt19937 random(5);
  for (int y = 0; y < side; ++y) {
    uchar* line = grey.scanLine(y);
    for (int x = 0; x < side; ++x) line[x] = 128 - amplitude / 2 + random() % (amplitude + 1);
  }
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setProgressiveScanWrite(true);
  writer.setQuality(quality);
  writer.write(grey);
  return buffer.data();
}

// A progressive JPEG of `components` components of the grey picture's
// size, each sampled as the first: the grey picture's scans, each scan
// `picks` names (by its index in the grey picture) given to the component
// of its place. Four components are CMYK.
QByteArray ComponentsJpeg(const QByteArray& grey, const std::vector<std::vector<int>>& picks) {
  const std::vector<QByteArray> segments = Segments(grey);
  std::vector<int> scans;
  QByteArray head;
  for (int i = 0; i < static_cast<int>(segments.size()); ++i) {
    const Byte code = static_cast<Byte>(segments[i][1]);
    if (code == 0xDA) scans.push_back(i);
  }
  const int components = static_cast<int>(picks.size());
  QByteArray jpeg("\xFF\xD8", 2);
  // Four components and Adobe's marker, transform 0: CMYK.
  if (components == 4) {
    jpeg.append(QByteArray("\xFF\xEE\x00\x0E", 4));
    jpeg.append(QByteArray("Adobe\x00\x64\x00\x00\x00\x00\x00", 12));
  }
  for (const QByteArray& segment : segments) {
    const Byte code = static_cast<Byte>(segment[1]);
    if (code == 0xDB) jpeg.append(segment);
    if (code == 0xC2) {
      // Precision, height and width, then each component: its id, its
      // sampling (1 x 1) and its table.
      QByteArray frame = segment.left(9);
      const int length = 8 + 3 * components;
      frame[2] = static_cast<char>(length >> 8);
      frame[3] = static_cast<char>(length & 0xFF);
      frame.append(static_cast<char>(components));
      for (int c = 1; c <= components; ++c) {
        frame.append(static_cast<char>(c));
        frame.append(QByteArray("\x11\x00", 2));
      }
      jpeg.append(frame);
    }
  }
  for (int c = 0; c < components; ++c) {
    for (const int pick : picks[c]) {
      const int index = scans[pick];
      // The tables the scan uses stand right before it.
      int first = index;
      while (first > 0 && static_cast<Byte>(segments[first - 1][1]) == 0xC4) --first;
      for (int i = first; i < index; ++i) jpeg.append(segments[i]);
      QByteArray scan = segments[index];
      scan[5] = static_cast<char>(c + 1);
      jpeg.append(scan);
    }
  }
  return jpeg.append("\xFF\xD9", 2);
}

// 262 144 blocks a component of 4096 x 4096: the block budget's unit.
constexpr int kBlockBudget = 16;

// 4:4:4 colour, 4096 x 4096, scans of real data to the block budget: the
// grey script's six scans for the first component, all but the DC
// refinement for the other two.
QByteArray FullColourJpeg() {
  const QByteArray grey = GreyJpeg(4096, 64, 50);
  return ComponentsJpeg(grey, {{0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 5}, {0, 1, 2, 3, 5}});
}

// Grey, 4096 x 4096: its six scans, then its last (an AC refinement of
// real data) again to the block budget.
QByteArray RefinedGreyJpeg() {
  const QByteArray grey = GreyJpeg(4096, 32, 30);
  std::vector<int> picks = {0, 1, 2, 3, 4, 5};
  while (static_cast<int>(picks.size()) < kBlockBudget) picks.push_back(5);
  return ComponentsJpeg(grey, {picks});
}

// CMYK, as large as the block budget lets its six scans a component be:
// 24 scans of 418 x 418 blocks.
QByteArray CmykJpeg() {
  const QByteArray grey = GreyJpeg(3344, 64, 50);
  const std::vector<int> all = {0, 1, 2, 3, 4, 5};
  return ComponentsJpeg(grey, {all, all, all, all});
}

// A small JPEG behind 8 MB of comments, each as long as a segment may be.
QByteArray CommentsJpeg() {
  QImage image(64, 64, QImage::Format_RGB32);
  image.fill(Qt::green);
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG");
  const QByteArray small = buffer.data();
  const QByteArray comment = QByteArray("\xFF\xFE\xFF\xFF", 4) + QByteArray(0xFFFF - 2, 'c');
  QByteArray jpeg = small.left(2);
  jpeg.reserve(static_cast<int>(vetting::kMaxPictureBytes));
  while (jpeg.size() + comment.size() + small.size() - 2 <= vetting::kMaxPictureBytes)
    jpeg.append(comment);
  return jpeg.append(small.mid(2));
}

// A small JPEG behind as many segments as the reader may keep, each as long
// as a segment may be: APP1, whose data the reader joins and walks as Exif,
// here IFDs of 65 535 entries one after another (it walks up to ten), none
// of them the orientation it looks for.
QByteArray SavedSegmentsJpeg() {
  QImage image(64, 64, QImage::Format_RGB32);
  image.fill(Qt::green);
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG");
  const QByteArray small = buffer.data();
  constexpr int kEach = 0xFFFF - 2;
  constexpr int kEntries = 0xFFFF;
  const int size = kEach * vetting::kMaxJpegSavedSegments;
  // The Exif header, a big-endian TIFF header and the first IFD's offset.
  QByteArray exif("Exif\0\0MM\0\x2A\0\0\0\x08", 14);
  exif.reserve(size + 16 + 12 * kEntries);
  while (exif.size() < size) {
    // Each IFD: its count, entries of a tag that is not the orientation,
    // and the next IFD's offset from the TIFF header, right after it.
    const int at = exif.size() - 6;
    exif.append("\xFF\xFF", 2);
    for (int i = 0; i < kEntries; ++i)
      exif.append(QByteArray("\x01\x00\x00\x03\x00\x00\x00\x01\x00\x01\x00\x00", 12));
    char next[4];
    qToBigEndian(static_cast<quint32>(at + 2 + 12 * kEntries + 4), next);
    exif.append(next, 4);
  }
  QByteArray jpeg = small.left(2);
  for (int i = 0; i < vetting::kMaxJpegSavedSegments; ++i)
    jpeg.append(hostile::JpegSegment(0xE1, exif.mid(i * kEach, kEach)));
  return jpeg.append(small.mid(2));
}

// 8 MB of noise, progressive: no scan is skipped, so the walk reads every
// byte.
QByteArray ProgressiveNoiseJpeg() {
  constexpr int kSide = 3100;
  QImage noise(kSide, kSide, QImage::Format_RGB32);
  std::mt19937 random(1);
  for (int y = 0; y < kSide; ++y) {
    auto* line = reinterpret_cast<QRgb*>(noise.scanLine(y));
    for (int x = 0; x < kSide; ++x) line[x] = random() | 0xFF000000u;
  }
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setProgressiveScanWrite(true);
  writer.setQuality(90);
  writer.write(noise);
  return buffer.data();
}

// The readers warn of what the worst pictures hold on purpose (data past
// the rows, a progression that refines again): not printed, run after run.
const bool quiet_readers = [] {
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtWarningMsg && type != QtDebugMsg && type != QtInfoMsg)
      std::fprintf(stderr, "%s\n", qPrintable(message));
  });
  return true;
}();

// ---- The pictures, made once, side by side ----

struct Pictures {
  QByteArray reference;
  QByteArray plain;
  QByteArray slack;
  QByteArray idat_chunks;
  QByteArray deep;
  QByteArray interlaced;
  QByteArray deep_interlaced;
  QByteArray frame_chunks;
  QByteArray gif;
  QByteArray full_colour_jpeg;
  QByteArray refined_grey_jpeg;
  QByteArray cmyk_jpeg;
  QByteArray comments_jpeg;
  QByteArray saved_jpeg;
  QByteArray noise_jpeg;
};

QByteArray Reference() {
  QImage noise(4096, 4096, QImage::Format_ARGB32);
  std::mt19937 random(1);
  for (int y = 0; y < noise.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(noise.scanLine(y));
    for (int x = 0; x < noise.width(); ++x) line[x] = random();
  }
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  noise.save(&buffer, "PNG");
  // libpng writes IDAT chunks of 8 kB, over 8 192 of them for noise of
  // this size; in chunks of 1 MB the reader reads the same.
  const QByteArray written = buffer.data();
  QByteArray stream;
  QByteArray header;
  for (int at = 8; at + 12 <= written.size();) {
    const int length = static_cast<int>(qFromBigEndian<quint32>(written.constData() + at));
    const QByteArray type = written.mid(at + 4, 4);
    if (type == "IHDR") header = written.mid(at + 8, length);
    if (type == "IDAT") stream.append(written.mid(at + 8, length));
    at += 12 + length;
  }
  return Png(header, stream, (stream.size() + (1 << 20) - 1) >> 20);
}

// A PNG of that depth and interlacing, the largest square within the
// budget, and its rows' bytes.
QByteArray LargestPng(int depth, bool interlaced) {
  const int side = LargestSide(depth, interlaced);
  return Png(Header(side, depth, interlaced),
             Compressed(Rows(side, side, depth, 6, interlaced), 0).exact);
}

const Pictures& All() {
  static const Pictures pictures = [] {
    Pictures p;
    auto reference = std::async(std::launch::async, Reference);
    auto deep = std::async(std::launch::async, LargestPng, 16, false);
    auto interlaced = std::async(std::launch::async, LargestPng, 8, true);
    auto deep_interlaced = std::async(std::launch::async, LargestPng, 16, true);
    auto full_colour = std::async(std::launch::async, FullColourJpeg);
    auto refined_grey = std::async(std::launch::async, RefinedGreyJpeg);
    auto cmyk = std::async(std::launch::async, CmykJpeg);
    auto noise_jpeg = std::async(std::launch::async, ProgressiveNoiseJpeg);
    // The plain picture at the budget, its stream ending with its rows and
    // running on to the slack.
    const QByteArray rows = Rows(4096, 4096, 8, 6, false);
    const Streams streams = Compressed(rows, vetting::PngImageDataSlack(rows.size()));
    const QByteArray header = Header(4096, 8, false);
    p.plain = Png(header, streams.exact);
    p.slack = Png(header, streams.longer);
    p.idat_chunks = Png(header, streams.exact, vetting::kMaxPngIdatChunks);
    // A small picture behind as many empty frame data chunks as 8 MB hold.
    const QByteArray small_header = hostile::PngHeader(QSize(64, 64), 8, 6, false);
    const QByteArray small_data = hostile::ZeroStream(64 * (1 + 256));
    const QByteArray fdat = hostile::PngChunk("fdAT", QByteArray());
    QByteArray flood;
    const int floods = static_cast<int>(
        (vetting::kMaxPictureBytes - Png(small_header, small_data).size()) / fdat.size());
    flood.reserve(floods * fdat.size());
    for (int i = 0; i < floods; ++i) flood.append(fdat);
    p.frame_chunks = Png(small_header, small_data, 1, flood);
    p.gif = LongStringsGif();
    p.comments_jpeg = CommentsJpeg();
    p.saved_jpeg = SavedSegmentsJpeg();
    p.reference = reference.get();
    p.deep = deep.get();
    p.interlaced = interlaced.get();
    p.deep_interlaced = deep_interlaced.get();
    p.full_colour_jpeg = full_colour.get();
    p.refined_grey_jpeg = refined_grey.get();
    p.cmyk_jpeg = cmyk.get();
    p.noise_jpeg = noise_jpeg.get();
    return p;
  }();
  return pictures;
}

// ---- Plays ----

// Vetted, then read by the reader the vetting names: what a surface does.
bool VetAndDecode(const QByteArray& bytes) { return !vetting::DecodePicture(bytes).isNull(); }

// Vetted, then every frame read, as a movie plays them.
bool VetAndDecodeFrames(const QByteArray& bytes) {
  vetting::VettedPicture vetted;
  if (!vetting::VetPicture(bytes, &vetted, nullptr)) return false;
  QBuffer buffer;
  QImageReader reader;
  vetting::OpenVettedReader(vetted, &buffer, &reader);
  QImage frame;
  int frames = 0;
  while (reader.read(&frame)) ++frames;
  return frames > 0;
}

QImage Read(const QByteArray& bytes, const char* format) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  return reader.read();
}

// The reference is over the download limit: its vetting is the PNG walk.
bool WalkAndDecodeReference(const QByteArray& bytes) {
  vetting::VettedPicture vetted;
  if (!vetting::internal::VetPng(bytes, &vetted, nullptr)) return false;
  vetted.format = QByteArrayLiteral("png");
  QBuffer buffer;
  QImageReader reader;
  vetting::OpenVettedReader(vetted, &buffer, &reader);
  return !reader.read().isNull();
}

// Times `play`, which must succeed, with its peak heap (taken at its first
// run) beside it.
void Play(benchmark::State& state, const std::string& name, const std::function<bool()>& play) {
  static std::map<std::string, double> peaks;
  auto known = peaks.find(name);
  if (known == peaks.end()) {
    const int64_t before = heap::in_use.load();
    heap::peak.store(before);
    if (!play()) {
      state.SkipWithError("the picture is refused or unreadable");
      return;
    }
    known = peaks.emplace(name, (heap::peak.load() - before) / kMegabyte).first;
  }
  for (auto _ : state) benchmark::DoNotOptimize(play());
  state.counters["peak_MB"] = known->second;
  bench::SetFigure("peak " + name, known->second);
}

void BM_Reference(benchmark::State& state) {
  const QByteArray& png = All().reference;
  Play(state, "BM_Reference", [&] { return WalkAndDecodeReference(png); });
}
BENCHMARK(BM_Reference)->Unit(benchmark::kMillisecond);

void BM_ReferenceRead(benchmark::State& state) {
  const QByteArray& png = All().reference;
  Play(state, "BM_ReferenceRead", [&] { return !Read(png, "png").isNull(); });
}
BENCHMARK(BM_ReferenceRead)->Unit(benchmark::kMillisecond);

#define PICTURE_PLAY(name, field, play)              \
  void name(benchmark::State& state) {               \
    const QByteArray& bytes = All().field;           \
    Play(state, #name, [&] { return play(bytes); }); \
    state.counters["MB"] = bytes.size() / kMegabyte; \
  }                                                  \
  BENCHMARK(name)->Unit(benchmark::kMillisecond);    \
  BENCH_RATIO(name, BM_Reference, 0);                \
  static const bool peak_##name = bench::AddRatio("peak " #name, "peak BM_Reference", 0)

#define PICTURE_ROW(name, field, play)               \
  PICTURE_PLAY(name, field, play);                   \
  BENCH_RATIO(name, BM_PngPlain, kGoal)

// The plain picture at the budget: 4096 x 4096 8-bit RGBA, its data its
// rows.
PICTURE_PLAY(BM_PngPlain, plain, VetAndDecode);
// Its stream running on to just inside the slack past its rows.
PICTURE_ROW(BM_PngSlack, slack, VetAndDecode);
// Its stream in as many IDAT chunks as are let through.
PICTURE_ROW(BM_PngIdatChunks, idat_chunks, VetAndDecode);
// The largest 16-bit, interlaced, and 16-bit interlaced RGBA squares the
// budget lets through.
PICTURE_ROW(BM_PngDeep, deep, VetAndDecode);
PICTURE_ROW(BM_PngInterlaced, interlaced, VetAndDecode);
PICTURE_ROW(BM_PngDeepInterlaced, deep_interlaced, VetAndDecode);
// A small picture behind 8 MB of empty APNG frame data chunks.
PICTURE_ROW(BM_PngFrameChunks, frame_chunks, VetAndDecode);
// Eight 4096 x 4096 frames of the longest LZW strings, each to its area
// and 4 096 pixels: a still decodes the first, a movie each in turn.
PICTURE_ROW(BM_GifLongStrings, gif, VetAndDecode);
// The JPEGs at the block budget.
PICTURE_ROW(BM_JpegFullColourScans, full_colour_jpeg, VetAndDecode);
PICTURE_ROW(BM_JpegRefinedGreyScans, refined_grey_jpeg, VetAndDecode);
PICTURE_ROW(BM_JpegCmykScans, cmyk_jpeg, VetAndDecode);
PICTURE_ROW(BM_JpegComments, comments_jpeg, VetAndDecode);
// As many saved segments as are let through, each as long as may be.
PICTURE_ROW(BM_JpegSavedSegments, saved_jpeg, VetAndDecode);

// The whole movie of the GIF above, every frame: printed, no goal (each
// frame is decoded on its own turn of the movie's timer).
void BM_GifLongStringsMovie(benchmark::State& state) {
  const QByteArray& gif = All().gif;
  Play(state, "BM_GifLongStringsMovie", [&] { return VetAndDecodeFrames(gif); });
}
BENCHMARK(BM_GifLongStringsMovie)->Unit(benchmark::kMillisecond);
BENCH_RATIO(BM_GifLongStringsMovie, BM_PngPlain, 0);

// The vetting's share of the reader's work on the same picture: it
// inflates a PNG's data and walks a GIF's codes as the reader does again.
#define VETTING_SHARE(vet, read, field, format)                                      \
  void vet(benchmark::State& state) {                                                \
    const QByteArray& bytes = All().field;                                           \
    Play(state, #vet, [&] {                                                          \
      vetting::VettedPicture vetted;                                                 \
      return vetting::VetPicture(bytes, &vetted, nullptr);                           \
    });                                                                              \
  }                                                                                  \
  BENCHMARK(vet)->Unit(benchmark::kMillisecond);                                     \
  void read(benchmark::State& state) {                                               \
    const QByteArray& bytes = All().field;                                           \
    Play(state, #read, [&] { return !Read(bytes, format).isNull(); });               \
  }                                                                                  \
  BENCHMARK(read)->Unit(benchmark::kMillisecond);                                    \
  BENCH_RATIO(vet, read, 0)

VETTING_SHARE(BM_VetPlainPng, BM_ReadPlainPng, plain, "png");
VETTING_SHARE(BM_VetGif, BM_ReadGif, gif, "gif");

// The JPEG walk: over 8 MB of noise, every byte read, against the
// reference's read.
void BM_VetProgressiveJpeg(benchmark::State& state) {
  const QByteArray& jpeg = All().noise_jpeg;
  // Close under the limit, and passed: the whole walk is timed.
  vetting::VettedPicture picture;
  if (jpeg.size() < 7 * 1024 * 1024 || !vetting::VetPicture(jpeg, &picture, nullptr)) {
    state.SkipWithError("the picture is not an 8 MB progressive JPEG that passes");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(vetting::VetPicture(jpeg, &picture, nullptr));
  state.counters["MB"] = jpeg.size() / kMegabyte;
}
BENCHMARK(BM_VetProgressiveJpeg)->Unit(benchmark::kMillisecond);
BENCH_RATIO(BM_VetProgressiveJpeg, BM_ReferenceRead, 0.05);

}  // namespace
