/*
 * Keeps the host's drawables by resource id, with three named sources preset and any id
 * replaceable through SetDrawable. GetDrawable counts every call and gives an empty drawable for
 * an unknown id. InstallResources puts the resources in a view's environment under
 * ResourcesEnvironmentKey and skips a null view.
 */
#include "host/klui/host_resources.h"

#include <typeinfo>
#include <utility>

namespace klui {

HostResources::HostResources() {
  // Named sources of the host's own pictures; a painter resolves them.
  drawables_.emplace(kDrawableDetailArrow, Drawable::FromSource("host:detail_arrow"));
  drawables_.emplace(kDrawableCloseActive, Drawable::FromSource("host:close_active"));
  drawables_.emplace(kDrawableClose, Drawable::FromSource("host:close"));
}

HostResources::~HostResources() = default;

KLValue<Drawable> HostResources::GetDrawable(uint32_t resource_id) {
  ++lookups_;
  auto it = drawables_.find(resource_id);
  return KLValue<Drawable>(it == drawables_.end() ? Drawable::Empty() : it->second);
}

void HostResources::SetDrawable(uint32_t resource_id, Drawable drawable) {
  drawables_.insert_or_assign(resource_id, std::move(drawable));
}

// The type name is the same string on every call in a run, so all callers share one key.
const char* ResourcesEnvironmentKey() { return typeid(Resources).name(); }

void InstallResources(View* view, std::shared_ptr<Resources> resources) {
  if (view) view->EnvironmentSet(ResourcesEnvironmentKey(), std::move(resources));
}

}  // namespace klui
