// Something that can be drawn (a picture by its source), and the id of a
// drawable among the host's resources.
#ifndef KLUI_DRAWABLE_H_
#define KLUI_DRAWABLE_H_

#include <cstdint>
#include <string>
#include <utility>

#include "base/variant/variant.h"

namespace klui {

class Drawable {
 public:
  static Drawable Empty() { return Drawable(); }
  // A picture file or a Qt resource path.
  static Drawable FromSource(std::string source) { return Drawable(std::move(source)); }

  bool IsEmpty() const { return source_.empty(); }
  const std::string& source() const { return source_; }

  // Null when empty, else {"source": text}.
  base::variant::Variant ToVariant() const;
  static Drawable From(const base::variant::Variant& value);

 private:
  Drawable() = default;
  explicit Drawable(std::string source) : source_(std::move(source)) {}
  std::string source_;
};

struct DrawableResId {
  constexpr DrawableResId(uint32_t resource_id = 0) : id(resource_id) {}  // NOLINT
  uint32_t id;

  // An unsigned 32-bit integer, read with AsUint32.
  base::variant::Variant ToVariant() const {
    return base::variant::Variant(static_cast<unsigned int>(id));
  }
  static DrawableResId From(const base::variant::Variant& value) {
    return DrawableResId(value.AsUint32());
  }
};

}  // namespace klui

#endif  // KLUI_DRAWABLE_H_
