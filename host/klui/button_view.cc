/*
 * Keeps a button node's click function and interaction source, creating a source when none is
 * given.
 */
#include "host/klui/button_view.h"

#include <utility>

namespace klui {

ButtonView::ButtonView(View* parent, std::function<void(View*)> on_click,
                       std::shared_ptr<MutableInteractionSource> source)
    : View(ViewKind::kButton, parent), on_click_(std::move(on_click)), source_(std::move(source)) {
  if (!source_) source_ = MutableInteractionSource::Create();
}

ButtonView::~ButtonView() = default;

void ButtonView::Click() {
  // A copy, so the function stays alive even if the click destroys this view and with it
  // on_click_.
  std::function<void(View*)> on_click = on_click_;
  if (on_click) on_click(this);
}

}  // namespace klui
