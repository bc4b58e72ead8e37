#include "vetting/format_vetting.h"

#include <cstring>

namespace vetting {
namespace internal {
namespace {

bool ChunkIs(const Byte* type, const char* name) { return std::memcmp(type, name, 4) == 0; }

}  // namespace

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

}  // namespace internal
}  // namespace vetting
