// A library in the module's shape, loaded the way the host loads a module,
// that keeps its view model alive past its unload with an alert of it still
// open: only the host's unload can let go of the alert's callback, which
// the host would otherwise destroy, or call, once this code is gone.
#include <memory>

#include "framework/view_model/view_model.h"

namespace {

// Never let go: this library keeps its view model to the end.
std::shared_ptr<framework::StatefulViewModel>* kept_view_model = nullptr;

}  // namespace

extern "C" __attribute__((visibility("default"))) void Activate() {
  kept_view_model = new std::shared_ptr<framework::StatefulViewModel>(
      std::make_shared<framework::StatefulViewModel>());
  framework::UIViewModel::AlertBuilder(kept_view_model->get())
      .SetContent("Open the app?")
      .SetPositiveText("Open")
      .SetNegativeText("Cancel")
      .SetInteractiveCallback([](int64_t, int, base::variant::Variant*) {})
      .Show();
}

extern "C" __attribute__((visibility("default"))) void Deactivate() {}
