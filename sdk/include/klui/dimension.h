// Lengths in density-independent pixels, sizes, ranges and paddings, with
// their variant encodings.
#ifndef KLUI_DIMENSION_H_
#define KLUI_DIMENSION_H_

#include <cstdint>
#include <cstring>

#include "base/variant/variant.h"

namespace klui {

// Converts implicitly from a double, so a plain number works wherever a length is expected; the
// size and padding types below decode each member through Read.
struct Dp {
  constexpr Dp(double v = 0.0) : value(v) {}  // NOLINT(google-explicit-constructor)

  base::variant::Variant ToVariant() const { return base::variant::Variant(value); }
  // A double as itself; any other form through its member "value".
  static Dp From(const base::variant::Variant& v) {
    if (v.GetType() == base::variant::Variant::kTypeDouble) return Dp(v.AsDouble());
    return Dp(v.GetDouble("value"));
  }
  // A missing member (null) is read as an empty variant. An empty variant is not a double, so it
  // takes the same path as any other non-double form, the lookup of "value".
  static double Read(const base::variant::Variant* v) {
    return v ? From(*v).value : From(base::variant::Variant()).value;
  }

  double value;
};

// The quiet NaN that leaves a size bound free.
inline double UnsetSizeBound() {
  // The bits of a quiet NaN are copied into a double with memcpy, which is the well-defined way to
  // reinterpret them. NaN compares unequal even to itself, so a bound set to it never matches a
  // real size.
  const uint64_t bits = 0x7FF8000000000000ull;
  double nan;
  std::memcpy(&nan, &bits, sizeof nan);
  return nan;
}

}  // namespace klui

// Encoded as a map of two plain doubles. Decoding reads each member through Dp::Read: {"width":
// 12.0} gives width 12.0, and a map without "height" reads that member like an empty variant
// instead of failing.
struct KLDSize {
  double width = 0.0;
  double height = 0.0;

  base::variant::Variant ToVariant() const {
    base::variant::Variant map = base::variant::Variant::EmptyMap();
    map.Set("width", base::variant::Variant(width));
    map.Set("height", base::variant::Variant(height));
    return map;
  }
  static KLDSize From(const base::variant::Variant& v) {
    return KLDSize{klui::Dp::Read(v.Get("width")), klui::Dp::Read(v.Get("height"))};
  }
};

// T must provide ToVariant and a static From taking a variant. A missing "min" or "max" is decoded
// from an empty variant.
template <class T>
struct KLClosedRange {
  T min;
  T max;

  base::variant::Variant ToVariant() const {
    base::variant::Variant map = base::variant::Variant::EmptyMap();
    map.Set("min", min.ToVariant());
    map.Set("max", max.ToVariant());
    return map;
  }
  static KLClosedRange From(const base::variant::Variant& v) {
    const base::variant::Variant* low = v.Get("min");
    const base::variant::Variant* high = v.Get("max");
    return KLClosedRange{T::From(low ? *low : base::variant::Variant()),
                         T::From(high ? *high : base::variant::Variant())};
  }
};

// The edges are start and end, not left and right. Like KLDSize, it writes plain doubles and reads
// each edge through Dp::Read, so absent edges do not fail.
struct KLPadding {
  double start = 0.0;
  double top = 0.0;
  double end = 0.0;
  double bottom = 0.0;

  base::variant::Variant ToVariant() const {
    base::variant::Variant map = base::variant::Variant::EmptyMap();
    map.Set("start", base::variant::Variant(start));
    map.Set("top", base::variant::Variant(top));
    map.Set("end", base::variant::Variant(end));
    map.Set("bottom", base::variant::Variant(bottom));
    return map;
  }
  static KLPadding From(const base::variant::Variant& v) {
    return KLPadding{klui::Dp::Read(v.Get("start")), klui::Dp::Read(v.Get("top")),
                     klui::Dp::Read(v.Get("end")), klui::Dp::Read(v.Get("bottom"))};
  }
};

#endif  // KLUI_DIMENSION_H_
