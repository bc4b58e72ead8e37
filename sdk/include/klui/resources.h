// The host's resources for declarative views, found in a view's environment
// under the mangled name of this type.
#ifndef KLUI_RESOURCES_H_
#define KLUI_RESOURCES_H_

#include <cstdint>

#include "klui/drawable.h"
#include "klui/kl_value.h"

namespace klui {

class Resources {
 public:
  // The drawable with a 32-bit resource id; empty when there is none.
  virtual KLValue<Drawable> GetDrawable(uint32_t resource_id) = 0;
  virtual ~Resources();
};

}  // namespace klui

#endif  // KLUI_RESOURCES_H_
