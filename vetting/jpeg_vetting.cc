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

// SOF9-SOF11, SOF13-SOF15 and their conditioning tables (DAC). The reader
// decodes them, but an arithmetic-coded scan walks every block of the
// picture in a few bytes, so its bytes say nothing of its cost.
bool IsArithmetic(Byte code) { return code >= 0xC9 && code <= 0xCF; }

// APP1 and APP2: the segments the reader keeps (comments are dropped).
bool IsSaved(Byte code) { return code == 0xE1 || code == 0xE2; }

qint64 CeilDiv(qint64 value, qint64 by) { return (value + by - 1) / by; }

struct Component {
  int id = 0;
  int h = 0;
  int v = 0;
};

// What of a frame header (SOFn) decides the blocks each scan walks.
struct Frame {
  qint64 width = 0;
  qint64 height = 0;
  int count = 0;
  Component components[4];
  int h_max = 1;
  int v_max = 1;
};

// `segment` is the frame header from its length on: exactly its components'
// length, 1 to 4 of them (Qt's reader shows 1, 3 or 4), each sampled 1 to 4
// times across and down, as libjpeg takes them.
bool ReadFrame(const Byte* segment, int length, Frame* frame) {
  if (length < 8) return false;
  frame->height = BigEndian16(segment + 3);
  frame->width = BigEndian16(segment + 5);
  frame->count = segment[7];
  if (frame->count < 1 || frame->count > 4 || length != 8 + 3 * frame->count) return false;
  for (int i = 0; i < frame->count; ++i) {
    Component& component = frame->components[i];
    component.id = segment[8 + 3 * i];
    component.h = segment[9 + 3 * i] >> 4;
    component.v = segment[9 + 3 * i] & 0x0F;
    if (component.h < 1 || component.h > 4 || component.v < 1 || component.v > 4) return false;
    frame->h_max = qMax(frame->h_max, component.h);
    frame->v_max = qMax(frame->v_max, component.v);
  }
  return true;
}

// The blocks a scan header (SOS, from its length on) makes the reader walk:
// one component block by block over its own samples, several MCU by MCU,
// each MCU holding every named component's h x v blocks. -1 when the header
// is not exactly its 1 to 4 components' length or names a component not in
// the frame (a scan before the frame names none).
qint64 ScanBlocks(const Frame& frame, const Byte* segment, int length) {
  if (length < 3) return -1;
  const int count = segment[2];
  if (count < 1 || count > 4 || length != 6 + 2 * count) return -1;
  qint64 mcu_blocks = 0;
  const Component* named = nullptr;
  for (int i = 0; i < count; ++i) {
    named = nullptr;
    for (int c = 0; c < frame.count; ++c) {
      if (frame.components[c].id == segment[3 + 2 * i]) named = &frame.components[c];
    }
    if (!named) return -1;
    mcu_blocks += named->h * named->v;
  }
  if (count == 1) {
    return CeilDiv(CeilDiv(frame.width * named->h, frame.h_max), 8) *
           CeilDiv(CeilDiv(frame.height * named->v, frame.v_max), 8);
  }
  return CeilDiv(frame.width, 8 * frame.h_max) * CeilDiv(frame.height, 8 * frame.v_max) *
         mcu_blocks;
}

}  // namespace

// Markers by their lengths, as the decoder reads them: bytes between
// segments are skipped to the next 0xFF, fill bytes before a code too.
// Comments are dropped: the reader keeps every one as the picture's text,
// and none takes part in drawing. The segments it keeps besides are
// counted.
bool VetJpeg(const QByteArray& bytes, VettedPicture* vetted, QString* failure) {
  const Byte* data = reinterpret_cast<const Byte*>(bytes.constData());
  const qint64 size = bytes.size();
  qint64 at = 2;
  int scans = 0;
  int saved = 0;
  qint64 blocks = 0;
  bool framed = false;
  Frame frame;
  // Once a comment is dropped, what is handed on is copied up to `copied`.
  QByteArray kept;
  qint64 copied = -1;
  while (at < size) {
    const void* found = std::memchr(data + at, 0xFF, static_cast<size_t>(size - at));
    if (!found) {
      at = size;
      break;
    }
    const qint64 marker = static_cast<const Byte*>(found) - data;
    at = marker;
    while (at < size && data[at] == 0xFF) ++at;
    if (at >= size) break;
    const Byte code = data[at++];
    if (code == 0xD9) break;
    if (code == 0x00 || code == 0x01 || (code >= 0xD0 && code <= 0xD8)) continue;
    if (size - at < 2) return Refuse(failure, "not a picture");
    const int length = BigEndian16(data + at);
    if (length < 2 || length > size - at) return Refuse(failure, "not a picture");
    if (IsArithmetic(code)) return Refuse(failure, "picture too large");
    if (IsSaved(code) && ++saved > kMaxJpegSavedSegments) {
      return Refuse(failure, "picture too large");
    }
    if (IsFrameMarker(code) && !framed) {
      if (!ReadFrame(data + at, length, &frame)) return Refuse(failure, "not a picture");
      vetted->size = QSize(static_cast<int>(frame.width), static_cast<int>(frame.height));
      framed = true;
    }
    if (code == 0xDA) {
      if (++scans > kMaxJpegScans) return Refuse(failure, "picture too large");
      const qint64 walked = ScanBlocks(frame, data + at, length);
      if (walked < 0) return Refuse(failure, "not a picture");
      blocks += walked;
      if (blocks > kMaxJpegScanBlocks) return Refuse(failure, "picture too large");
    }
    if (code == 0xFE) {
      if (copied < 0) copied = 0;
      kept.append(bytes.constData() + copied, static_cast<int>(marker - copied));
      copied = at + length;
    }
    at += length;
    if (code == 0xDA) at = SkipScanData(data, at, size);
  }
  if (!framed) return Refuse(failure, "not a picture");
  if (copied >= 0) {
    vetted->bytes = kept.append(bytes.constData() + copied, static_cast<int>(at - copied));
  } else {
    vetted->bytes = at >= size ? bytes : bytes.left(static_cast<int>(at));
  }
  return true;
}

}  // namespace internal
}  // namespace vetting
