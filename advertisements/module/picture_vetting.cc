// Twin: host/qtkit/picture_vetting.cc; a change here is made there too.
#include "advertisements/module/picture_vetting.h"

#include <cstdint>
#include <cstring>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace advertisements {
namespace {

constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";
constexpr qint64 kPngSignatureSize = 8;

using Byte = unsigned char;

uint32_t BigEndian32(const Byte* at) {
  return (uint32_t{at[0]} << 24) | (uint32_t{at[1]} << 16) | (uint32_t{at[2]} << 8) | at[3];
}
int BigEndian16(const Byte* at) { return (at[0] << 8) | at[1]; }
int LittleEndian16(const Byte* at) { return at[0] | (at[1] << 8); }

bool Refuse(QString* failure, const char* why) {
  if (failure) *failure = QString::fromLatin1(why);
  return false;
}

// The one size rule, with why.
bool SizeFits(const QSize& size, QString* failure) {
  if (size.isEmpty()) return Refuse(failure, "not a picture");
  if (!PictureSizeWithinBounds(size)) return Refuse(failure, "picture too large");
  return true;
}

bool ChunkIs(const Byte* type, const char* name) { return std::memcmp(type, name, 4) == 0; }

// Chunks by their lengths. Texts are dropped: libpng inflates each into
// memory while the header is read, and none takes part in drawing. Each
// kept chunk keeps its own check value, so nothing is recomputed.
bool VetPng(const QByteArray& bytes, VettedPicture* vetted, QString* failure) {
  const Byte* data = reinterpret_cast<const Byte*>(bytes.constData());
  const qint64 size = bytes.size();
  qint64 at = kPngSignatureSize;
  int ancillary = 0;
  bool dropped = false;
  QByteArray kept;
  while (at < size) {
    if (size - at < 12) return Refuse(failure, "not a picture");
    const uint32_t length = BigEndian32(data + at);
    if (length > 0x7FFFFFFFu || length > static_cast<uint64_t>(size - at - 12))
      return Refuse(failure, "not a picture");
    const Byte* type = data + at + 4;
    const qint64 next = at + 12 + length;
    if (at == kPngSignatureSize) {
      if (!ChunkIs(type, "IHDR") || length != 13) return Refuse(failure, "not a picture");
      vetted->size = QSize(static_cast<int>(qMin<uint32_t>(BigEndian32(type + 4), 0x7FFFFFFFu)),
                           static_cast<int>(qMin<uint32_t>(BigEndian32(type + 8), 0x7FFFFFFFu)));
    }
    const bool text = ChunkIs(type, "tEXt") || ChunkIs(type, "zTXt") || ChunkIs(type, "iTXt");
    if (text) {
      if (!dropped) {
        kept.reserve(static_cast<int>(size));
        kept.append(bytes.constData(), static_cast<int>(at));
        dropped = true;
      }
    } else {
      const bool frame = ChunkIs(type, "acTL") || ChunkIs(type, "fcTL") || ChunkIs(type, "fdAT");
      if ((type[0] & 0x20) && !frame && ++ancillary > kMaxPngAncillaryChunks)
        return Refuse(failure, "picture too large");
      if (dropped) kept.append(reinterpret_cast<const char*>(data + at), static_cast<int>(next - at));
    }
    at = next;
    if (ChunkIs(type, "IEND")) break;
  }
  if (at == kPngSignatureSize) return Refuse(failure, "not a picture");
  vetted->bytes = dropped ? kept : at == size ? bytes : bytes.left(static_cast<int>(at));
  return true;
}

// Entropy-coded data runs to the next marker: an 0xFF that is neither a
// stuffed 0x00 nor a restart marker. Returns where that marker starts, or
// the end.
qint64 SkipScanData(const Byte* data, qint64 at, qint64 size) {
  while (at < size) {
    const void* found = std::memchr(data + at, 0xFF, static_cast<size_t>(size - at));
    if (!found) return size;
    at = static_cast<const Byte*>(found) - data;
    if (at + 1 >= size) return size;
    const Byte code = data[at + 1];
    if (code == 0x00 || (code >= 0xD0 && code <= 0xD7)) {
      at += 2;
    } else if (code == 0xFF) {
      // Fill before a marker.
      at += 1;
    } else {
      return at;
    }
  }
  return size;
}

bool IsFrameMarker(Byte code) {
  return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
}

// Markers by their lengths, as the decoder reads them: bytes between
// segments are skipped to the next 0xFF, fill bytes before a code too.
bool VetJpeg(const QByteArray& bytes, VettedPicture* vetted, QString* failure) {
  const Byte* data = reinterpret_cast<const Byte*>(bytes.constData());
  const qint64 size = bytes.size();
  qint64 at = 2;
  int scans = 0;
  bool framed = false;
  while (at < size) {
    const void* found = std::memchr(data + at, 0xFF, static_cast<size_t>(size - at));
    if (!found) {
      at = size;
      break;
    }
    at = static_cast<const Byte*>(found) - data;
    while (at < size && data[at] == 0xFF) ++at;
    if (at >= size) break;
    const Byte code = data[at++];
    if (code == 0xD9) break;
    if (code == 0x00 || code == 0x01 || (code >= 0xD0 && code <= 0xD8)) continue;
    if (size - at < 2) return Refuse(failure, "not a picture");
    const int length = BigEndian16(data + at);
    if (length < 2 || length > size - at) return Refuse(failure, "not a picture");
    if (IsFrameMarker(code) && !framed) {
      if (length < 7) return Refuse(failure, "not a picture");
      vetted->size = QSize(BigEndian16(data + at + 5), BigEndian16(data + at + 3));
      framed = true;
    }
    at += length;
    if (code == 0xDA) {
      if (++scans > kMaxJpegScans) return Refuse(failure, "picture too large");
      at = SkipScanData(data, at, size);
    }
  }
  if (!framed) return Refuse(failure, "not a picture");
  vetted->bytes = at >= size ? bytes : bytes.left(static_cast<int>(at));
  return true;
}

qint64 ColourTableBytes(Byte flags) { return (flags & 0x80) ? 3LL << ((flags & 7) + 1) : 0; }

// Past the sub-blocks at `at` and their terminator; -1 when they run past
// the end.
qint64 SkipSubBlocks(const Byte* data, qint64 at, qint64 size) {
  while (at < size) {
    const Byte length = data[at++];
    if (length == 0) return at;
    at += length;
  }
  return -1;
}

// Blocks by their sub-block lengths, nothing decoded. A byte that starts no
// block ends the picture, as it ends the decoder's reading.
bool VetGif(const QByteArray& bytes, VettedPicture* vetted, QString* failure) {
  const Byte* data = reinterpret_cast<const Byte*>(bytes.constData());
  const qint64 size = bytes.size();
  if (size < 13) return Refuse(failure, "not a picture");
  const int screen_width = LittleEndian16(data + 6);
  const int screen_height = LittleEndian16(data + 8);
  vetted->size = QSize(screen_width, screen_height);
  // Frames are checked against the screen, so it is bounded first.
  if (!SizeFits(vetted->size, failure)) return false;
  qint64 at = 13 + ColourTableBytes(data[10]);
  qint64 pixels = 0;
  bool ended = false;
  while (!ended && at < size) {
    switch (data[at]) {
      case 0x21:
        if (size - at < 2) return Refuse(failure, "not a picture");
        at = SkipSubBlocks(data, at + 2, size);
        break;
      case 0x2C: {
        if (size - at < 10) return Refuse(failure, "not a picture");
        const Byte* frame = data + at + 1;
        const int left = LittleEndian16(frame);
        const int top = LittleEndian16(frame + 2);
        const int width = LittleEndian16(frame + 4);
        const int height = LittleEndian16(frame + 6);
        if (width == 0 || height == 0 || left + width > screen_width ||
            top + height > screen_height)
          return Refuse(failure, "not a picture");
        // The reader draws every frame on a canvas of the whole screen, so a
        // frame costs the screen's area however little of it the frame covers.
        pixels += static_cast<qint64>(screen_width) * screen_height;
        if (pixels > kMaxGifFramePixels) return Refuse(failure, "picture too large");
        // The table, then the code size byte, then the data.
        at += 10 + ColourTableBytes(frame[8]) + 1;
        if (at > size) return Refuse(failure, "not a picture");
        at = SkipSubBlocks(data, at, size);
        break;
      }
      default:
        // The trailer, or what the decoder takes for an end.
        ended = true;
        break;
    }
    if (at < 0) return Refuse(failure, "not a picture");
  }
  if (at > size) return Refuse(failure, "not a picture");
  vetted->bytes = at == size ? bytes : bytes.left(static_cast<int>(at + (ended ? 1 : 0)));
  return true;
}

}  // namespace

bool PictureSizeWithinBounds(const QSize& size) {
  return size.isValid() && !size.isEmpty() && size.width() <= kMaxImageSide &&
         size.height() <= kMaxImageSide &&
         static_cast<qint64>(size.width()) * size.height() <= kMaxImagePixels;
}

bool VetPicture(const QByteArray& bytes, VettedPicture* vetted, QString* failure) {
  *vetted = VettedPicture();
  if (bytes.size() > kMaxPictureBytes) return Refuse(failure, "too large");
  bool passed = false;
  if (bytes.startsWith(QByteArray::fromRawData(kPngSignature, kPngSignatureSize))) {
    vetted->format = QByteArrayLiteral("png");
    passed = VetPng(bytes, vetted, failure);
  } else if (bytes.startsWith("\xFF\xD8\xFF")) {
    vetted->format = QByteArrayLiteral("jpeg");
    passed = VetJpeg(bytes, vetted, failure);
  } else if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a")) {
    vetted->format = QByteArrayLiteral("gif");
    passed = VetGif(bytes, vetted, failure);
  } else {
    return Refuse(failure, "not a picture");
  }
  if (passed) passed = SizeFits(vetted->size, failure);
  if (!passed) *vetted = VettedPicture();
  return passed;
}

QImage DecodePicture(const QByteArray& bytes) {
  VettedPicture vetted;
  if (!VetPicture(bytes, &vetted, nullptr)) return QImage();
  QBuffer buffer(&vetted.bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, vetted.format);
  // No other reader is tried, on the name or on the content.
  reader.setAutoDetectImageFormat(false);
  reader.setDecideFormatFromContent(false);
  if (!PictureSizeWithinBounds(reader.size())) return QImage();
  return reader.read();
}

QImage DecodePictureFile(const QString& path) {
  // Opening a pipe would wait for a writer; a device or a folder is no picture.
  if (!QFileInfo(path).isFile()) return QImage();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxPictureBytes) return QImage();
  // read(n) sets n bytes aside whatever the file holds: ask for what it
  // holds, and one more, which the vetting refuses past the limit.
  return DecodePicture(file.read(file.size() + 1));
}

}  // namespace advertisements
