// The Qt widget that holds the native views of a declarative tree (or of a
// runner step): native views made inside it become its child widgets.
//
// A tree's container is owned by the shared pointer of the environment
// entry that names it (kNativeContainerKey), and by no Qt parent, which
// would delete it a second time; it goes when the last tree naming it lets
// go. Its leaf views may outlive it: each then has no native side.
#ifndef HOST_KLUI_NATIVE_CONTAINER_VIEW_H_
#define HOST_KLUI_NATIVE_CONTAINER_VIEW_H_

#include <QWidget>

#include "klui/kl_qt_view.h"

namespace klui {

// The environment key under which a tree names its native container.
inline constexpr char kNativeContainerKey[] = "klui.native_container";

class NativeContainerView : public QWidget, public KLQtView {
 public:
  NativeContainerView();
  ~NativeContainerView() override;

  QWidget* AsQWidget() override { return this; }
  // Where the next native view made inside goes: after the earlier ones.
  int TakeSubViewIndex() { return next_index_++; }

 private:
  int next_index_ = 0;
};

}  // namespace klui

#endif  // HOST_KLUI_NATIVE_CONTAINER_VIEW_H_
