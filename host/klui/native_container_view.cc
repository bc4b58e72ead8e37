#include "host/klui/native_container_view.h"

namespace klui {

NativeContainerView::NativeContainerView(QWidget* parent) : QWidget(parent), KLQtView("") {}

NativeContainerView::~NativeContainerView() = default;

}  // namespace klui
