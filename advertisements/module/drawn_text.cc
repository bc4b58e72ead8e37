#include "advertisements/module/drawn_text.h"

#include <algorithm>
#include <cstddef>

namespace advertisements {
namespace {

// A UTF-8 sequence, well formed or not, takes at most four bytes and gives
// at least one unit, and how it decodes depends on no byte after it: the
// first kMaxDrawnTextLength units of a text come from its first
// 4 x kMaxDrawnTextLength bytes, and three more may end the last sequence.
// A longer text is read no further.
constexpr size_t kMaxDrawnBytes = 4 * kMaxDrawnTextLength + 3;

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The bytes of the sequence at `at` as QString::fromUtf8 reads it: a byte
// that starts no well-formed sequence (overlong, a surrogate, past
// U+10FFFF, cut short) is one replacement character alone.
size_t SequenceBytes(const unsigned char* s, size_t at, size_t end) {
  const unsigned char lead = s[at];
  size_t length = 0;
  char32_t least = 0;
  char32_t code = 0;
  if (lead >= 0xC2 && lead < 0xE0) {
    length = 2;
    least = 0x80;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead < 0xF0) {
    length = 3;
    least = 0x800;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead < 0xF5) {
    length = 4;
    least = 0x10000;
    code = lead & 0x07;
  } else {
    return 1;  // ASCII, or no lead
  }
  if (end - at < length) return 1;
  for (size_t k = 1; k < length; ++k) {
    if (!IsContinuation(s[at + k])) return 1;
    code = (code << 6) | (s[at + k] & 0x3F);
  }
  if (code < least || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 1;
  return length;
}

// How many bytes of `text`, read no further than `end`, give its first
// kMaxDrawnTextLength units as Qt decodes it (a byte order mark that starts
// the text gives none). On a line, a zero byte ends the text and line feeds
// are not counted.
size_t DrawnPrefix(const std::string& text, size_t end, bool line) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  size_t at = 0;
  if (end >= 3 && s[0] == 0xEF && s[1] == 0xBB && s[2] == 0xBF) at = 3;
  int units = 0;
  while (at < end) {
    if (line && s[at] == '\0') break;
    const size_t length = SequenceBytes(s, at, end);
    if (!(line && s[at] == '\n')) {
      units += length == 4 ? 2 : 1;
      if (units > kMaxDrawnTextLength) break;
    }
    at += length;
  }
  return at;
}

}  // namespace

QString DrawnText(QString text) {
  if (text.size() <= kMaxDrawnTextLength) return text;
  int length = kMaxDrawnTextLength;
  if (text.at(length - 1).isHighSurrogate()) --length;
  text.truncate(length);
  return text;
}

QString DrawnText(const std::string& utf8) {
  const size_t length = DrawnPrefix(utf8, std::min(utf8.size(), kMaxDrawnBytes), false);
  return QString::fromUtf8(utf8.data(), static_cast<int>(length));
}

std::string DrawnUtf8(const std::string& utf8) {
  const size_t length = DrawnPrefix(utf8, std::min(utf8.size(), kMaxDrawnBytes), false);
  return length == utf8.size() ? utf8 : utf8.substr(0, length);
}

QString DrawnLine(const std::string& utf8) {
  const size_t length = DrawnPrefix(utf8, utf8.size(), true);
  QString line = QString::fromUtf8(utf8.data(), static_cast<int>(length));
  line.remove(QLatin1Char('\n'));
  return line;
}

}  // namespace advertisements
