// The node of KLIf: it holds the content of the branch its condition picks
// and builds it again whenever the condition turns.
#ifndef HOST_KLUI_CONDITIONAL_VIEW_H_
#define HOST_KLUI_CONDITIONAL_VIEW_H_

#include <functional>

#include "klui/observable.h"
#include "klui/view.h"

namespace klui {

class ConditionalView : public View {
 public:
  ConditionalView(View* parent, KLObservableObject condition, std::function<void()> then_content,
                  std::function<void()> else_content);
  ~ConditionalView() override;

  // Builds the branch the condition picks if it is not the one built;
  // during a build of the tree, only marks itself to be updated after it.
  void Update();
  bool Settle() override;
  bool pending() const { return pending_; }
  // How many times a branch was built.
  int builds() const { return builds_; }

 private:
  std::function<void()> then_content_;
  std::function<void()> else_content_;
  bool built_ = false;
  bool branch_ = false;
  bool pending_ = false;
  bool updating_ = false;
  int builds_ = 0;
};

}  // namespace klui

#endif  // HOST_KLUI_CONDITIONAL_VIEW_H_
