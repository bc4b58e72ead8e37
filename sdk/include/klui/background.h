// A view's background: a colour over its bounds, optionally in a shape of
// its own, with a border or a brush.
#ifndef KLUI_BACKGROUND_H_
#define KLUI_BACKGROUND_H_

#include <optional>
#include <utility>
#include <vector>

#include "base/variant/variant.h"
#include "klui/color.h"
#include "klui/dimension.h"
#include "klui/shape.h"

namespace klui {

struct Border {
  Dp width;
  Color color;
};

// A gradient over the given colours, start to end.
struct Brush {
  std::vector<Color> colors;
};

class Background {
 public:
  explicit Background(Color color, std::optional<Shape> shape = std::nullopt,
                      std::optional<Border> border = std::nullopt,
                      std::optional<Brush> brush = std::nullopt)
      : color_(color), shape_(shape), border_(border), brush_(std::move(brush)) {}

  Color color() const { return color_; }
  const std::optional<Shape>& shape() const { return shape_; }
  const std::optional<Border>& border() const { return border_; }
  const std::optional<Brush>& brush() const { return brush_; }

  // {"color": unsigned 32-bit} plus "shape", "border" {"width", "color"} and
  // "brush" [colours] only when present.
  base::variant::Variant ToVariant() const;
  static Background From(const base::variant::Variant& value);

 private:
  Color color_;
  std::optional<Shape> shape_;
  std::optional<Border> border_;
  std::optional<Brush> brush_;
};

}  // namespace klui

#endif  // KLUI_BACKGROUND_H_
