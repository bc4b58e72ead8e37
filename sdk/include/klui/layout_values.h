// Values that place and size a view: fill, alignment, arrangement and how
// an image is scaled into its bounds.
#ifndef KLUI_LAYOUT_VALUES_H_
#define KLUI_LAYOUT_VALUES_H_

#include <cstdint>

#include "base/variant/variant.h"
#include "klui/dimension.h"

namespace klui {

// Spans the parent: kind 0 its width, 1 its height, 2 both; by a fraction.
struct KLFill {
  enum Kind : int32_t { kWidth = 0, kHeight = 1, kBoth = 2 };

  int32_t kind = kWidth;
  double fraction = 1.0;

  // {"kind": 32-bit integer, "fraction": double}
  base::variant::Variant ToVariant() const;
  static KLFill From(const base::variant::Variant& value);
};

// Written as the signed 64-bit integer of the enumerator.
enum class ContentScale : int64_t {
  kNone = 0,
  kCrop = 1,
  kFillBounds = 2,
  kFit = 3,
  kFillWidth = 4,
  kFillHeight = 5,
  kInside = 6,
};

// Biases from -1 (start, top) through 0 (centre) to 1 (end, bottom).
class Alignment {
 public:
  class Vertical {
   public:
    constexpr explicit Vertical(double bias = 0.0) : bias_(bias) {}
    constexpr double bias() const { return bias_; }
    // A double.
    base::variant::Variant ToVariant() const;
    static Vertical From(const base::variant::Variant& value);

   private:
    double bias_;
  };

  constexpr Alignment(double horizontal = 0.0, double vertical = 0.0)
      : horizontal_(horizontal), vertical_(vertical) {}

  static constexpr Alignment Center() { return Alignment(0.0, 0.0); }
  static constexpr Alignment TopEnd() { return Alignment(1.0, -1.0); }
  static constexpr Vertical CenterVertically() { return Vertical(0.0); }

  constexpr double horizontal() const { return horizontal_; }
  constexpr double vertical() const { return vertical_; }
  // {"horizontal": double, "vertical": double}
  base::variant::Variant ToVariant() const;
  static Alignment From(const base::variant::Variant& value);

 private:
  double horizontal_;
  double vertical_;
};

// How a row or column spreads its children along its main axis.
class Arrangement {
 public:
  enum Kind : int32_t { kStart = 0 };

  // Children packed at the start, `spacing` apart.
  static Arrangement Start(Dp spacing) { return Arrangement(kStart, spacing.value); }

  int32_t kind() const { return kind_; }
  double spacing() const { return spacing_; }
  // {"kind": 32-bit integer, "spacing": double}
  base::variant::Variant ToVariant() const;
  static Arrangement From(const base::variant::Variant& value);

 private:
  Arrangement(int32_t kind, double spacing) : kind_(kind), spacing_(spacing) {}
  int32_t kind_;
  double spacing_;
};

}  // namespace klui

#endif  // KLUI_LAYOUT_VALUES_H_
