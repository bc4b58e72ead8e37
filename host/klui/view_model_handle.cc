/*
 * Keeps a per-thread stack of view models: ViewModelScope pushes one and pops it again, and
 * KLGetVM returns the innermost, or an empty KLViewModel outside every scope.
 */
#include "klui/view_model_handle.h"

#include <vector>

#include "framework/view_model/view_model.h"

namespace {
std::vector<KLViewModel>& Stack() {
  thread_local std::vector<KLViewModel> stack;
  return stack;
}
}  // namespace

// Nothing is done once the view model is gone.
void KLViewModel::Handle(int action, const base::variant::Variant* args) const {
  if (std::shared_ptr<framework::ViewModel> view_model = LockViewModel())
    view_model->Handle(action, args);
}

KLViewModel KLGetVM() {
  const std::vector<KLViewModel>& stack = Stack();
  return stack.empty() ? KLViewModel() : stack.back();
}

namespace klui {

ViewModelScope::ViewModelScope(KLViewModel view_model) { Stack().push_back(std::move(view_model)); }

ViewModelScope::~ViewModelScope() { Stack().pop_back(); }

}  // namespace klui
