// The library's own encodings of the values it writes.
#include "klui/background.h"
#include "klui/drawable.h"
#include "klui/layout_values.h"
#include "klui/render_layer_properties.h"
#include "klui/shape.h"
#include "klui/text_values.h"

namespace klui {

using base::variant::Variant;

// The key names written here are the ones From reads back, so both sides must change together.
Variant KLFill::ToVariant() const {
  Variant map = Variant::EmptyMap();
  map.Set("kind", Variant(kind));
  map.Set("fraction", Variant(fraction));
  return map;
}

// The fraction goes through Dp::Read rather than GetDouble, like the radius, the text unit value
// and the border width.
KLFill KLFill::From(const Variant& value) {
  return KLFill{value.GetInt32("kind"), Dp::Read(value.Get("fraction"))};
}

// Encoded as a bare number, not a map; From reads it back with AsDouble.
Variant Alignment::Vertical::ToVariant() const { return Variant(bias_); }

Alignment::Vertical Alignment::Vertical::From(const Variant& value) {
  return Vertical(value.AsDouble());
}

Variant Alignment::ToVariant() const {
  Variant map = Variant::EmptyMap();
  map.Set("horizontal", Variant(horizontal_));
  map.Set("vertical", Variant(vertical_));
  return map;
}

Alignment Alignment::From(const Variant& value) {
  return Alignment(value.GetDouble("horizontal"), value.GetDouble("vertical"));
}

Variant Arrangement::ToVariant() const {
  Variant map = Variant::EmptyMap();
  map.Set("kind", Variant(kind_));
  map.Set("spacing", Variant(spacing_));
  return map;
}

Arrangement Arrangement::From(const Variant& value) {
  return Arrangement(value.GetInt32("kind"), value.GetDouble("spacing"));
}

// Only kRoundedRect uses the radius, but it is always written.
Variant Shape::ToVariant() const {
  Variant map = Variant::EmptyMap();
  map.Set("kind", Variant(kind_));
  map.Set("radius", Variant(radius_));
  return map;
}

// Any other kind, missing ones included, decodes as a plain rectangle and its radius is dropped.
Shape Shape::From(const Variant& value) {
  if (value.GetInt32("kind") != kRoundedRect) return Rectangle();
  return RoundedRectShape(Dp::Read(value.Get("radius")));
}

// Fourteen keys; the two casts choose the Variant constructors for the strategy and the shadow
// colour.
Variant RenderLayerProperties::ToVariant() const {
  Variant map = Variant::EmptyMap();
  map.Set("scale_x", Variant(scale_x));
  map.Set("scale_y", Variant(scale_y));
  map.Set("alpha", Variant(alpha));
  map.Set("translation_x", Variant(translation_x));
  map.Set("translation_y", Variant(translation_y));
  map.Set("rotation_x", Variant(rotation_x));
  map.Set("rotation_y", Variant(rotation_y));
  map.Set("rotation_z", Variant(rotation_z));
  map.Set("pivot_x", Variant(pivot_x));
  map.Set("pivot_y", Variant(pivot_y));
  map.Set("shape", shape.ToVariant());
  map.Set("clip", Variant(clip));
  map.Set("compositing_strategy", Variant(static_cast<long long>(compositing_strategy)));
  map.Set("shadow_color", Variant(static_cast<unsigned int>(shadow_color)));
  return map;
}

// The braces fill the fields in declaration order, so this list must follow the struct's member
// order. Keys given a second argument take it as their default; a missing shape becomes a
// rectangle.
RenderLayerProperties RenderLayerProperties::From(const Variant& value) {
  const Variant* shape = value.Get("shape");
  return RenderLayerProperties{value.GetDouble("scale_x", 1.0),
                               value.GetDouble("scale_y", 1.0),
                               value.GetDouble("alpha", 1.0),
                               value.GetDouble("translation_x"),
                               value.GetDouble("translation_y"),
                               value.GetDouble("rotation_x"),
                               value.GetDouble("rotation_y"),
                               value.GetDouble("rotation_z"),
                               value.GetDouble("pivot_x", 0.5),
                               value.GetDouble("pivot_y", 0.5),
                               shape ? Shape::From(*shape) : Shape::Rectangle(),
                               value.GetBoolean("clip"),
                               value.GetInteger("compositing_strategy"),
                               value.GetUint32("shadow_color", 0xFF000000u)};
}

// The colour is always written; shape, border and brush only when set, so From leaves absent ones
// unset.
Variant Background::ToVariant() const {
  Variant map = Variant::EmptyMap();
  map.Set("color", color_.ToVariant());
  if (shape_) map.Set("shape", shape_->ToVariant());
  if (border_) {
    Variant border = Variant::EmptyMap();
    border.Set("width", border_->width.ToVariant());
    border.Set("color", border_->color.ToVariant());
    map.Set("border", std::move(border));
  }
  if (brush_) {
    Variant colors = Variant::EmptyArray();
    for (const Color& c : brush_->colors) colors.Append(c.ToVariant());
    map.Set("brush", std::move(colors));
  }
  return map;
}

// A missing colour, here or in the border, becomes Color(0).
Background Background::From(const Variant& value) {
  const Variant* color = value.Get("color");
  Background background(color ? Color::From(*color) : Color(0));
  if (const Variant* shape = value.Get("shape")) background.shape_ = Shape::From(*shape);
  if (const Variant* border = value.Get("border")) {
    const Variant* border_color = border->Get("color");
    background.border_ = Border{Dp(Dp::Read(border->Get("width"))),
                                border_color ? Color::From(*border_color) : Color(0)};
  }
  if (const Variant* brush = value.Get("brush")) {
    Brush colors;
    // Brush colours come back in array order, one per element.
    for (size_t i = 0; i < brush->Size(); ++i) colors.colors.push_back(Color::From(*brush->At(i)));
    background.brush_ = std::move(colors);
  }
  return background;
}

// An empty drawable writes a default Variant, with no source key at all.
Variant Drawable::ToVariant() const {
  if (IsEmpty()) return Variant();
  Variant map = Variant::EmptyMap();
  map.Set("source", Variant(source_));
  return map;
}

Drawable Drawable::From(const Variant& value) { return Drawable(value.GetString("source")); }

Variant TextUnit::ToVariant() const {
  Variant map = Variant::EmptyMap();
  map.Set("value", Variant(value));
  map.Set("unit", Variant(unit));
  return map;
}

TextUnit TextUnit::From(const Variant& v) {
  return TextUnit{Dp::Read(v.Get("value")), v.GetInt32("unit")};
}

// Like Vertical, a bare number rather than a map.
Variant FontWeight::ToVariant() const { return Variant(weight); }

FontWeight FontWeight::From(const Variant& value) { return FontWeight(value.AsInt32()); }

}  // namespace klui
