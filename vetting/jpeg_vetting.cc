#include "vetting/format_vetting.h"

#include <cstring>

namespace vetting {
namespace internal {
namespace {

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

}  // namespace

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

}  // namespace internal
}  // namespace vetting
