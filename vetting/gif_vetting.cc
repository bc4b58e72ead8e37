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

// A frame's LZW codes, walked as the reader's decoder walks them, with no
// pixel written: only each code's string length is kept. The reader
// expands every code to its whole string, also once the frame's pixels are
// full, and skips what falls outside one pixel at a time, so the strings'
// lengths are its work.
class LzwWalk {
 public:
  explicit LzwWalk(int min_code_size) : clear_(1 << min_code_size), min_code_size_(min_code_size) {
    Reset();
  }

  // Takes one sub-block's bytes; stops at the end code, as the reader does.
  void Take(const Byte* data, int size) {
    for (int i = 0; i < size && !ended_; ++i) {
      bits_ |= static_cast<uint32_t>(data[i]) << held_;
      held_ += 8;
      while (held_ >= width_ && !ended_) {
        const int code = static_cast<int>(bits_ & ((1u << width_) - 1));
        bits_ >>= width_;
        held_ -= width_;
        Step(code);
      }
    }
  }

  qint64 pixels() const { return pixels_; }

 private:
  // The reader's table holds 4096 entries, and it gives up on a string
  // longer than its stack of 8192.
  static constexpr int kTableSize = 4096;
  static constexpr int kLongestString = 8192;

  void Reset() {
    width_ = min_code_size_ + 1;
    next_width_at_ = 2 * clear_;
    next_ = clear_ + 2;
  }

  // The length of a code's string, as far as the table knows it (a colour
  // is one pixel). A code the table does not hold yet names an entry left over from an earlier
  // table, whose string the reader walks through whatever it now finds:
  // counted at the most it walks.
  int Length(int code) const {
    if (code < clear_) return 1;
    if (code >= clear_ + 2 && code < next_) return length_[code];
    return kLongestString;
  }

  void Step(int code) {
    if (code == clear_) {
      if (!first_) Reset();
      first_ = true;
      return;
    }
    if (code == clear_ + 1) {
      ended_ = true;
      return;
    }
    if (first_) {
      // One pixel, and no entry yet.
      pixels_ += 1;
      previous_ = code;
      first_ = false;
      return;
    }
    // A code at or past the next free entry is the previous code's string
    // and one more.
    const int grown = qMin(Length(previous_) + 1, kLongestString);
    pixels_ += code >= next_ ? grown : Length(code);
    if (next_ < kTableSize) {
      length_[next_++] = grown;
      if (next_ >= next_width_at_ && next_width_at_ < kTableSize) {
        next_width_at_ *= 2;
        ++width_;
      }
    }
    previous_ = code;
  }

  const int clear_;
  const int min_code_size_;
  int width_ = 0;
  int next_width_at_ = 0;
  int next_ = 0;
  bool first_ = true;
  bool ended_ = false;
  int previous_ = 0;
  uint32_t bits_ = 0;
  int held_ = 0;
  qint64 pixels_ = 0;
  int length_[kTableSize] = {};
};

}  // namespace

// Blocks by their sub-block lengths, each frame's codes walked. A byte
// that starts no block ends the picture, as it ends the decoder's reading.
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
        at += 10 + ColourTableBytes(frame[8]);
        if (at >= size) return Refuse(failure, "not a picture");
        const int min_code_size = data[at++];
        if (min_code_size < kMinGifCodeSize || min_code_size > kMaxGifCodeSize)
          return Refuse(failure, "not a picture");
        LzwWalk walk(min_code_size);
        const qint64 most = static_cast<qint64>(width) * height + kGifFrameSlackPixels;
        while (at < size && data[at] != 0) {
          const int length = data[at++];
          if (length > size - at) return Refuse(failure, "not a picture");
          walk.Take(data + at, length);
          if (walk.pixels() > most) return Refuse(failure, "picture too large");
          at += length;
        }
        if (at >= size) return Refuse(failure, "not a picture");
        ++at;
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
