// Text style values: size with its unit, weight, overflow.
#ifndef KLUI_TEXT_VALUES_H_
#define KLUI_TEXT_VALUES_H_

#include <cstdint>

#include "base/variant/variant.h"

namespace klui {

// unit 0: the font's own line spacing, 1: pixels, 2: a multiple.
struct TextUnit {
  double value = 0.0;
  int32_t unit = 1;

  // {"value": double, "unit": 32-bit integer}
  base::variant::Variant ToVariant() const;
  static TextUnit From(const base::variant::Variant& value);
};

// A CSS-style weight: 400 normal, 700 bold.
struct FontWeight {
  constexpr FontWeight(int32_t w = 400) : weight(w) {}  // NOLINT
  int32_t weight;

  // A 32-bit integer.
  base::variant::Variant ToVariant() const;
  static FontWeight From(const base::variant::Variant& value);
};

enum class TextOverflow : int64_t {
  kClip = 0,
  kEllipsis = 1,
  kVisible = 2,
};

}  // namespace klui

#endif  // KLUI_TEXT_VALUES_H_
