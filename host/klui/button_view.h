// The node of KLButton: its content follows the interaction source's
// state; a click runs the click function.
#ifndef HOST_KLUI_BUTTON_VIEW_H_
#define HOST_KLUI_BUTTON_VIEW_H_

#include <functional>
#include <memory>

#include "klui/interaction_source.h"
#include "klui/view.h"

namespace klui {

class ButtonView : public View {
 public:
  ButtonView(View* parent, std::function<void(View*)> on_click,
             std::shared_ptr<MutableInteractionSource> source);
  ~ButtonView() override;

  MutableInteractionSource* interaction_source() const { return source_.get(); }
  // Shared with the builder; a weak reference to it tells that the button
  // still exists.
  const std::shared_ptr<MutableInteractionSource>& shared_interaction_source() const {
    return source_;
  }
  // Runs the click function; the click may destroy this view, so nothing
  // of it is touched afterwards.
  void Click();

 private:
  std::function<void(View*)> on_click_;
  std::shared_ptr<MutableInteractionSource> source_;
};

}  // namespace klui

#endif  // HOST_KLUI_BUTTON_VIEW_H_
