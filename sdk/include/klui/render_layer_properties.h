// The properties of a view's render layer: its transform, alpha, clip and
// shadow colour.
#ifndef KLUI_RENDER_LAYER_PROPERTIES_H_
#define KLUI_RENDER_LAYER_PROPERTIES_H_

#include <cstdint>

#include "base/variant/variant.h"
#include "klui/shape.h"

namespace klui {

struct RenderLayerProperties {
  double scale_x = 1.0;
  double scale_y = 1.0;
  double alpha = 1.0;
  double translation_x = 0.0;
  double translation_y = 0.0;
  double rotation_x = 0.0;
  double rotation_y = 0.0;
  double rotation_z = 0.0;
  double pivot_x = 0.5;
  double pivot_y = 0.5;
  Shape shape;
  bool clip = false;
  int64_t compositing_strategy = 0;
  uint32_t shadow_color = 0xFF000000u;

  // A map of the fields by name.
  base::variant::Variant ToVariant() const;
  static RenderLayerProperties From(const base::variant::Variant& value);
};

}  // namespace klui

#endif  // KLUI_RENDER_LAYER_PROPERTIES_H_
