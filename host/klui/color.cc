/*
 * Parses a "#" color text of 3, 6 or 8 hex digits into a Color; any other length, a missing "#" or
 * a non-hex digit returns the fallback.
 */
#include "klui/color.h"

namespace klui {

namespace {
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

Color Color::Parse(const std::string& text, Color fallback) {
  if (text.empty() || text[0] != '#') return fallback;
  const size_t digits = text.size() - 1;
  if (digits != 3 && digits != 6 && digits != 8) return fallback;
  uint32_t value = 0;
  for (size_t i = 1; i < text.size(); ++i) {
    const int digit = HexDigit(text[i]);
    if (digit < 0) return fallback;
    value = (value << 4) | static_cast<uint32_t>(digit);
  }
  if (digits == 3) {
    // Each digit stands for itself twice: #RGB is #RRGGBB.
    const uint32_t r = (value >> 8) & 0xF, g = (value >> 4) & 0xF, b = value & 0xF;
    // For "#abc", r is 0xA and 0xA * 0x11 is 0xAA, so the result is 0xFFAABBCC.
    return Color(0xFF000000u | (r * 0x11u) << 16 | (g * 0x11u) << 8 | (b * 0x11u));
  }
  if (digits == 6) return Color(0xFF000000u | value);
  // Eight digits keep the first two as the top byte, the one 0xFF fills for the shorter forms.
  return Color(value);
}

}  // namespace klui
