// Reads a laid-out declarative tree as a test or a trace sees it: every
// node with its kind, semantics tag, frame and visibility.
#ifndef HOST_KLUI_VIEW_INSPECTOR_H_
#define HOST_KLUI_VIEW_INSPECTOR_H_

#include <string>
#include <vector>

#include "klui/view.h"

namespace klui {

struct InspectedNode {
  const View* view = nullptr;
  ViewKind kind = ViewKind::kBox;
  std::string tag;
  Rect frame;
  bool visible = false;
  // Nesting depth below the root.
  int depth = 0;
};

// Every node under the root, the root first, children in emission order.
std::vector<InspectedNode> InspectTree(const View* root);
// The first node with that tag; null when none has it.
const View* FindByTag(const View* root, const std::string& tag);
// Every tagged node, in tree order.
std::vector<InspectedNode> TaggedNodes(const View* root);

}  // namespace klui

#endif  // HOST_KLUI_VIEW_INSPECTOR_H_
