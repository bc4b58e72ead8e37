#include <zlib.h>

#include <cstring>
#include <memory>

#include "vetting/format_vetting.h"

namespace vetting {
namespace internal {
namespace {

bool ChunkIs(const Byte* type, const char* name) { return std::memcmp(type, name, 4) == 0; }

// Samples a pixel holds, by colour type, when the bit depth suits the
// type; 0 for what the reader refuses.
int SamplesPerPixel(int colour_type, int depth) {
  const bool up_to_8 = depth == 1 || depth == 2 || depth == 4 || depth == 8;
  switch (colour_type) {
    case 0:
      return up_to_8 || depth == 16 ? 1 : 0;
    case 3:
      return up_to_8 ? 1 : 0;
    case 2:
      return depth == 8 || depth == 16 ? 3 : 0;
    case 4:
      return depth == 8 || depth == 16 ? 2 : 0;
    case 6:
      return depth == 8 || depth == 16 ? 4 : 0;
    default:
      return 0;
  }
}

// The rows' bytes of one pass: each row its filter byte and its samples.
uint64_t PassBytes(uint64_t width, uint64_t height, int samples, int depth) {
  if (width == 0 || height == 0) return 0;
  return height * (1 + (width * samples * depth + 7) / 8);
}

// What the image data inflate to when the rows are all there is. Adam7
// cuts the picture into seven smaller ones, each row with its own filter
// byte.
uint64_t RowBytes(uint32_t width, uint32_t height, int samples, int depth, bool interlaced) {
  if (!interlaced) return PassBytes(width, height, samples, depth);
  struct Pass {
    uint32_t x0, y0, dx, dy;
  };
  static constexpr Pass kAdam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                    {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  uint64_t bytes = 0;
  for (const Pass& p : kAdam7) {
    if (width <= p.x0 || height <= p.y0) continue;
    bytes += PassBytes((width - p.x0 + p.dx - 1) / p.dx, (height - p.y0 + p.dy - 1) / p.dy, samples,
                       depth);
  }
  return bytes;
}

// The image data inflated as the reader inflates them, into a scratch
// buffer: only their length is kept. The reader drains the stream to its
// end after the last row, so a stream that runs on past the rows is work
// that shows nothing; one that ends before them is no picture.
class ImageData {
 public:
  explicit ImageData(uint64_t rows)
      : rows_(rows), limit_(rows + PngImageDataSlack(static_cast<qint64>(rows))) {}
  ~ImageData() {
    if (started_) inflateEnd(&stream_);
  }
  ImageData(const ImageData&) = delete;
  ImageData& operator=(const ImageData&) = delete;

  // Takes one IDAT chunk's data; false with why when it inflates to more
  // than the rows and their slack. Once the stream has ended, or met data
  // the reader stops at, inflate gives nothing more: what came before is
  // what the rows get.
  bool Take(const Byte* data, uint32_t length, QString* failure) {
    if (!started_) {
      if (inflateInit(&stream_) != Z_OK) return Refuse(failure, "not a picture");
      started_ = true;
    }
    stream_.next_in = const_cast<Byte*>(data);
    stream_.avail_in = length;
    Byte scratch[16384];
    // Until inflate leaves room in the scratch buffer: then it has taken
    // all it can of the chunk.
    do {
      stream_.next_out = scratch;
      stream_.avail_out = sizeof(scratch);
      inflate(&stream_, Z_NO_FLUSH);
      inflated_ += sizeof(scratch) - stream_.avail_out;
      if (inflated_ > limit_) return Refuse(failure, "picture too large");
    } while (stream_.avail_out == 0);
    return true;
  }

  // The image data have ended (the next chunk is no IDAT, or the file
  // ends): false when they gave less than the rows, the stream having
  // ended or not.
  bool End(QString* failure) const {
    return inflated_ >= rows_ || Refuse(failure, "not a picture");
  }

 private:
  const uint64_t rows_;
  const uint64_t limit_;
  z_stream stream_{};
  bool started_ = false;
  uint64_t inflated_ = 0;
};

}  // namespace

// Chunks by their lengths. Texts are dropped: libpng inflates each into
// memory while the header is read, and none takes part in drawing; so are
// an APNG's frame chunks, as the reader shows its first frame only. Each
// kept chunk keeps its own check value, so nothing is recomputed.
bool VetPng(const QByteArray& bytes, VettedPicture* vetted, QString* failure) {
  const Byte* data = reinterpret_cast<const Byte*>(bytes.constData());
  const qint64 size = bytes.size();
  qint64 at = kPngSignatureSize;
  int ancillary = 0;
  int idat_chunks = 0;
  bool dropped = false;
  QByteArray kept;
  std::unique_ptr<ImageData> image_data;
  // The IDAT chunks are one run: the reader stops at the first other chunk.
  bool in_image_data = false;
  bool image_data_ended = false;
  while (at < size) {
    if (size - at < 12) return Refuse(failure, "not a picture");
    const uint32_t length = BigEndian32(data + at);
    if (length > 0x7FFFFFFFu || length > static_cast<uint64_t>(size - at - 12))
      return Refuse(failure, "not a picture");
    const Byte* type = data + at + 4;
    const Byte* body = type + 4;
    const qint64 next = at + 12 + length;
    if (at == kPngSignatureSize) {
      if (!ChunkIs(type, "IHDR") || length != 13) return Refuse(failure, "not a picture");
      const uint32_t width = BigEndian32(body);
      const uint32_t height = BigEndian32(body + 4);
      vetted->size = QSize(static_cast<int>(qMin<uint32_t>(width, 0x7FFFFFFFu)),
                           static_cast<int>(qMin<uint32_t>(height, 0x7FFFFFFFu)));
      // The rows are reckoned from a size within the bounds only.
      if (!PictureSizeFits(vetted->size, failure)) return false;
      const int depth = body[8];
      const int samples = SamplesPerPixel(body[9], depth);
      const int interlace = body[12];
      if (samples == 0 || interlace > 1) return Refuse(failure, "not a picture");
      const uint64_t rows = RowBytes(width, height, samples, depth, interlace == 1);
      if (rows > static_cast<uint64_t>(kMaxPngRowBytes))
        return Refuse(failure, "picture too large");
      image_data = std::make_unique<ImageData>(rows);
    }
    const bool idat = ChunkIs(type, "IDAT");
    if (idat) {
      if (++idat_chunks > kMaxPngIdatChunks) return Refuse(failure, "picture too large");
      if (!image_data_ended) {
        in_image_data = true;
        if (!image_data->Take(body, length, failure)) return false;
      }
    } else if (in_image_data) {
      in_image_data = false;
      image_data_ended = true;
      if (!image_data->End(failure)) return false;
    }
    const bool text = ChunkIs(type, "tEXt") || ChunkIs(type, "zTXt") || ChunkIs(type, "iTXt");
    const bool frame = ChunkIs(type, "acTL") || ChunkIs(type, "fcTL") || ChunkIs(type, "fdAT");
    if (text || frame) {
      if (!dropped) {
        kept.reserve(static_cast<int>(size));
        kept.append(bytes.constData(), static_cast<int>(at));
        dropped = true;
      }
    } else {
      if ((type[0] & 0x20) && ++ancillary > kMaxPngAncillaryChunks)
        return Refuse(failure, "picture too large");
      if (dropped) kept.append(reinterpret_cast<const char*>(data + at), static_cast<int>(next - at));
    }
    at = next;
    if (ChunkIs(type, "IEND")) break;
  }
  if (at == kPngSignatureSize) return Refuse(failure, "not a picture");
  // No image data at all, or a file that ends inside them.
  if (!image_data_ended && !image_data->End(failure)) return false;
  vetted->bytes = dropped ? kept : at == size ? bytes : bytes.left(static_cast<int>(at));
  return true;
}

}  // namespace internal
}  // namespace vetting
