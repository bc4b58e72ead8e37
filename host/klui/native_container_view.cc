/*
 * Constructs and destroys the Qt widget that hosts a tree's native views.
 */
#include "host/klui/native_container_view.h"

namespace klui {

NativeContainerView::NativeContainerView() : KLQtView("") {}

NativeContainerView::~NativeContainerView() = default;

}  // namespace klui
