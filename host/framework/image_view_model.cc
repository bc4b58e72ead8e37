#include "host/framework/image_view_model.h"

#include "host/common/run_observer.h"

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
  // The host's own, though a module's view asks for it: it outlives the
  // module's unload untouched.
  const ScopedStandInWork stand_in;
  return std::make_shared<ImageViewModel>();
}

}  // namespace host
