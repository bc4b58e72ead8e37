/*
 * Applies properties through setters registered by name and ignores names without one. It measures
 * content as the minimum size offered, whatever the mode or maximum.
 */
#include "klui/kl_qt_view.h"

#include <utility>

namespace klui {

KLQtView::KLQtView(const std::string& view_type) : view_type_(view_type) {}

KLQtView::~KLQtView() = default;

void KLQtView::ApplyProperty(const std::string& name, const base::variant::Variant* value) {
  auto it = setters_.find(name);
  if (it == setters_.end()) return;
  // A copy: a setter may register again.
  Setter setter = it->second;
  setter(value);
}

void KLQtView::MeasureContent(uint32_t, const KLDSize& min_size, const KLDSize&,
                              KLDSize& out_size) {
  out_size = min_size;
}

void KLQtView::RegisterSetter(const std::string& name, Setter setter) {
  setters_[name] = std::move(setter);
}

}  // namespace klui
