#include "host/klui/conditional_view.h"

#include <utility>

#include "host/klui/build_scope.h"

namespace klui {

ConditionalView::ConditionalView(View* parent, KLObservableObject condition,
                                 std::function<void()> then_content,
                                 std::function<void()> else_content)
    : View(ViewKind::kConditional, parent),
      then_content_(std::move(then_content)),
      else_content_(std::move(else_content)) {
  KLObservableObject watched = condition.Clone();
  SetProperty("condition", std::move(condition), /*notify=*/true);
  Watch(watched, [this](const Variant&) {
    View* top = root();
    Update();
    SettleConditionals(top);
  });
}

ConditionalView::~ConditionalView() = default;

void ConditionalView::Update() {
  // Destroying content while any part of the tree is being built could
  // take away the very view that builds; wait for the build to end.
  if (built_ && (updating_ || root()->build_depth() > 0)) {
    pending_ = true;
    return;
  }
  pending_ = false;
  const bool want = Property("condition").AsBoolean();
  if (built_ && want == branch_) return;
  updating_ = true;
  ClearChildren();
  built_ = true;
  branch_ = want;
  ++builds_;
  // A copy: the content may be replaced while it runs.
  std::function<void()> content = want ? then_content_ : else_content_;
  if (content) {
    BuildScope scope(this);
    content();
  }
  updating_ = false;
  NotifyChanged();
}

bool ConditionalView::Settle() {
  if (!pending_) return false;
  Update();
  return true;
}

}  // namespace klui
