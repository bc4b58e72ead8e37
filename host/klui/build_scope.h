// The state of a build: the view being built names where builders emit,
// the widget's view model is what KLGetVM() answers, and the tree counts
// the build so that conditions changing meanwhile wait for its end.
#ifndef HOST_KLUI_BUILD_SCOPE_H_
#define HOST_KLUI_BUILD_SCOPE_H_

#include "klui/view.h"
#include "klui/view_model_handle.h"

namespace klui {

class BuildScope {
 public:
  explicit BuildScope(View* view);
  BuildScope(const BuildScope&) = delete;
  BuildScope& operator=(const BuildScope&) = delete;
  // The outermost build of a tree brings its waiting conditionals up to date.
  ~BuildScope();

 private:
  View* root_;
  Scope<View> view_scope_;
  ViewModelScope view_model_scope_;
};

// Updates every conditional of the tree whose condition changed while it
// was being built, until none is left (bounded, so that content that keeps
// flipping its own condition ends).
void SettleConditionals(View* root);

}  // namespace klui

#endif  // HOST_KLUI_BUILD_SCOPE_H_
