// The host's view: the counterpart of a view model, bound to exactly one.
#ifndef FRAMEWORK_VIEW_VIEW_H_
#define FRAMEWORK_VIEW_VIEW_H_

#include <memory>
#include <utility>

namespace framework {

template <class ViewModelType>
class View {
 public:
  View() = default;
  View(const View&) = delete;
  View& operator=(const View&) = delete;
  virtual ~View() = default;

  virtual void Deactivate() = 0;
  virtual void Dispose() = 0;
  virtual void OnDeactivate() {}
  virtual void OnDispose() {}
  virtual void OnViewModelBound(ViewModelType*) {}

  // Null until a view model is attached; views send their actions here.
  ViewModelType* view_model() const { return view_model_.get(); }

  void AttachViewModel(std::shared_ptr<ViewModelType>&& view_model) {
    view_model_ = std::move(view_model);
    OnViewModelBound(view_model_.get());
  }

 protected:
  std::shared_ptr<ViewModelType> view_model_;
};

}  // namespace framework

#endif  // FRAMEWORK_VIEW_VIEW_H_
