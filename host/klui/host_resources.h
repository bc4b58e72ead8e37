// The host's resources for declarative views: the host drawables by
// resource id, which a widget's environment offers under the mangled name
// of klui::Resources.
#ifndef HOST_KLUI_HOST_RESOURCES_H_
#define HOST_KLUI_HOST_RESOURCES_H_

#include <cstdint>
#include <map>
#include <memory>

#include "klui/drawable.h"
#include "klui/resources.h"
#include "klui/view.h"

namespace klui {

// The host drawables the home banner names.
inline constexpr uint32_t kDrawableDetailArrow = 0x8f010000u;
inline constexpr uint32_t kDrawableCloseActive = 0x8f010001u;
inline constexpr uint32_t kDrawableClose = 0x8f010002u;

class HostResources : public Resources {
 public:
  // With the host drawables.
  HostResources();
  ~HostResources() override;

  KLValue<Drawable> GetDrawable(uint32_t resource_id) override;
  void SetDrawable(uint32_t resource_id, Drawable drawable);
  // How many lookups were made.
  int lookups() const { return lookups_; }

 private:
  std::map<uint32_t, Drawable> drawables_;
  int lookups_ = 0;
};

// The environment key of the resources.
const char* ResourcesEnvironmentKey();
// Offers the resources to the view and everything under it.
void InstallResources(View* view, std::shared_ptr<Resources> resources);

}  // namespace klui

#endif  // HOST_KLUI_HOST_RESOURCES_H_
