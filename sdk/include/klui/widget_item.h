// A declarative widget that a module registers by name.
#ifndef KLUI_WIDGET_ITEM_H_
#define KLUI_WIDGET_ITEM_H_

#include <functional>
#include <string>

namespace klui {

class WidgetContext;

struct WidgetItem {
  std::string name;
  std::function<void(const WidgetContext&)> builder;
};

}  // namespace klui

#endif  // KLUI_WIDGET_ITEM_H_
