/*
 * Flattens a view tree depth-first, each node before its children, into InspectedNode records.
 * TaggedNodes filters that list; FindByTag walks the tree itself and returns at the first match.
 */
#include "host/klui/view_inspector.h"

namespace klui {

namespace {
void Walk(const View* view, int depth, std::vector<InspectedNode>* out) {
  out->push_back({view, view->kind(), view->Tag(), view->frame(), view->visible(), depth});
  for (const std::unique_ptr<View>& child : view->children()) Walk(child.get(), depth + 1, out);
}
}  // namespace

std::vector<InspectedNode> InspectTree(const View* root) {
  std::vector<InspectedNode> nodes;
  if (root) Walk(root, 0, &nodes);
  return nodes;
}

const View* FindByTag(const View* root, const std::string& tag) {
  // An empty tag never matches, not even views without a tag.
  if (!root || tag.empty()) return nullptr;
  if (root->Tag() == tag) return root;
  for (const std::unique_ptr<View>& child : root->children()) {
    if (const View* found = FindByTag(child.get(), tag)) return found;
  }
  return nullptr;
}

std::vector<InspectedNode> TaggedNodes(const View* root) {
  std::vector<InspectedNode> tagged;
  for (const InspectedNode& node : InspectTree(root)) {
    if (!node.tag.empty()) tagged.push_back(node);
  }
  return tagged;
}

}  // namespace klui
