// A colour as one 32-bit 0xAARRGGBB value, alpha in the top byte.
#ifndef KLUI_COLOR_H_
#define KLUI_COLOR_H_

#include <cstdint>
#include <string>

#include "base/variant/variant.h"

namespace klui {

class Color {
 public:
  constexpr Color() = default;
  constexpr explicit Color(uint32_t argb) : argb_(argb) {}

  // "#RGB" and "#RRGGBB" (opaque) and "#AARRGGBB", hexadecimal digits in
  // either case; any other text gives the fallback.
  static Color Parse(const std::string& text, Color fallback);

  constexpr uint32_t argb() const { return argb_; }
  constexpr uint32_t alpha() const { return argb_ >> 24; }
  constexpr uint32_t red() const { return (argb_ >> 16) & 0xFFu; }
  constexpr uint32_t green() const { return (argb_ >> 8) & 0xFFu; }
  constexpr uint32_t blue() const { return argb_ & 0xFFu; }

  // Written as an unsigned 32-bit integer, read with AsUint32.
  base::variant::Variant ToVariant() const {
    return base::variant::Variant(static_cast<unsigned int>(argb_));
  }
  static Color From(const base::variant::Variant& value) {
    return Color(value.AsUint32());
  }

  constexpr bool operator==(const Color& other) const { return argb_ == other.argb_; }
  constexpr bool operator!=(const Color& other) const { return argb_ != other.argb_; }

 private:
  uint32_t argb_ = 0;
};

}  // namespace klui

#endif  // KLUI_COLOR_H_
