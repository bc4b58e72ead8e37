// The outline a view is clipped to or a background is painted in.
#ifndef KLUI_SHAPE_H_
#define KLUI_SHAPE_H_

#include <cstdint>

#include "base/variant/variant.h"
#include "klui/dimension.h"

namespace klui {

class Shape {
 public:
  enum Kind : int32_t { kRectangle = 0, kRoundedRect = 1 };

  Shape() = default;
  static Shape Rectangle() { return Shape(kRectangle, 0.0); }
  static Shape RoundedRectShape(Dp radius) { return Shape(kRoundedRect, radius.value); }

  int32_t kind() const { return kind_; }
  double radius() const { return radius_; }

  // {"kind": 32-bit integer, "radius": double}; anything else reads as the
  // plain rectangle.
  base::variant::Variant ToVariant() const;
  static Shape From(const base::variant::Variant& value);

  bool operator==(const Shape& other) const {
    return kind_ == other.kind_ && radius_ == other.radius_;
  }

 private:
  Shape(int32_t kind, double radius) : kind_(kind), radius_(radius) {}
  int32_t kind_ = kRectangle;
  double radius_ = 0.0;
};

}  // namespace klui

#endif  // KLUI_SHAPE_H_
