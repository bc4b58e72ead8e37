#include "vetting/format_vetting.h"

namespace vetting {
namespace internal {
namespace {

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

}  // namespace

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
  if (!PictureSizeFits(vetted->size, failure)) return false;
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

}  // namespace internal
}  // namespace vetting
