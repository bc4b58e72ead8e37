// What the host hands a declarative widget when it builds it: the node the
// widget builds under, whose environment the widget inherits, and the view
// model bound to the extension it shows.
#ifndef KLUI_WIDGET_CONTEXT_H_
#define KLUI_WIDGET_CONTEXT_H_

#include <cstddef>
#include <utility>

#include "klui/kl_context.h"
#include "klui/view.h"
#include "klui/view_model_handle.h"

namespace klui {

class WidgetContext {
 public:
  WidgetContext(View* host_node, KLViewModel view_model)
      : host_node_(host_node), view_model_(std::move(view_model)) {}

  // Null when the host gives the widget nowhere to build: nothing is built.
  View* host_node() const { return host_node_; }
  const KLViewModel& view_model() const { return view_model_; }

 private:
  View* host_node_;
  KLViewModel view_model_;
};

}  // namespace klui

// The environment a builder adds for its view; empty (no context) adds
// nothing and the view inherits its parent's.
class KLEnvironmentObject : public KLContextObject {
 public:
  KLEnvironmentObject() = default;
  explicit KLEnvironmentObject(std::nullptr_t) {}
  KLEnvironmentObject(KLEnvironmentObject&&) noexcept = default;
  KLEnvironmentObject& operator=(KLEnvironmentObject&&) noexcept = default;
};

#endif  // KLUI_WIDGET_CONTEXT_H_
