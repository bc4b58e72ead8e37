#include "host/klui/build_scope.h"

namespace klui {

namespace {
// Content that flips its own condition on every build stops after this
// many updates; the last branch built stands.
constexpr int kMaxSettlePasses = 64;

bool SettleFirst(View* view) {
  if (view->Settle()) return true;
  for (const std::unique_ptr<View>& child : view->children()) {
    if (SettleFirst(child.get())) return true;
  }
  return false;
}
}  // namespace

BuildScope::BuildScope(View* view)
    : root_(view->root()), view_scope_(view), view_model_scope_(view->FindViewModel()) {
  root_->EnterBuild();
}

BuildScope::~BuildScope() { root_->LeaveBuild(); }

void SettleConditionals(View* root) {
  if (!root || root->build_depth() > 0) return;
  for (int pass = 0; pass < kMaxSettlePasses; ++pass) {
    // A settled view may have replaced part of the tree: start over.
    if (!SettleFirst(root)) return;
  }
}

}  // namespace klui
