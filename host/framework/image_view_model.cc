#include "host/framework/image_view_model.h"

namespace host {
namespace {

class ImageViewModel : public framework::StatefulViewModel {
 public:
  ImageViewModel() { SetType(kImageViewModelType); }

  void HandleAction(int action, const Variant* args) override {
    if (action == kImageViewActionShown && args && args->IsMap())
      SetPropValue(kImageViewPropShown, *args);
  }
};

}  // namespace

std::shared_ptr<framework::StatefulViewModel> MakeImageViewModel() {
  return std::make_shared<ImageViewModel>();
}

}  // namespace host
