// The handle of the view model of the widget being built. It never keeps
// the view model alive.
#ifndef KLUI_VIEW_MODEL_HANDLE_H_
#define KLUI_VIEW_MODEL_HANDLE_H_

#include <memory>
#include <utility>

#include "base/variant/variant.h"

namespace framework {
class ViewModel;
}  // namespace framework

class KLViewModel {
 public:
  KLViewModel() = default;
  explicit KLViewModel(std::weak_ptr<framework::ViewModel> view_model)
      : view_model_(std::move(view_model)) {}

  // A strong reference, or none when the view model is gone.
  std::shared_ptr<framework::ViewModel> LockViewModel() const { return view_model_.lock(); }
  // Hands the action to the view model; nothing when it is gone.
  void Handle(int action, const base::variant::Variant* args) const;

 private:
  std::weak_ptr<framework::ViewModel> view_model_;
};

// The view-model handle of the innermost live klui::ViewModelScope; an empty
// handle outside any.
KLViewModel KLGetVM();

namespace klui {

// Names the view model of the widget being built; scopes nest.
class ViewModelScope {
 public:
  explicit ViewModelScope(KLViewModel view_model);
  ViewModelScope(const ViewModelScope&) = delete;
  ViewModelScope& operator=(const ViewModelScope&) = delete;
  ~ViewModelScope();
};

}  // namespace klui

#endif  // KLUI_VIEW_MODEL_HANDLE_H_
