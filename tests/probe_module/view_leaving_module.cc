// A library in the module's shape, loaded the way the host loads a module,
// that leaves its views behind: one destroyed without being disposed, one
// still alive when the host unloads it. What the host's unload must catch.
#include <memory>

#include <QWidget>

#include "qtkit/app_qt_view.h"

namespace {

class LeftBehindView : public AppQTView {
 public:
  QWidget* CreateFrame(QWidget*, Variant*) override { return nullptr; }
};

// Holds the live one past the unload: this library never lets it go.
std::shared_ptr<LeftBehindView>* kept_view = nullptr;

}  // namespace

extern "C" __attribute__((visibility("default"))) void Activate() {
  std::make_shared<LeftBehindView>()->Build({}, nullptr, nullptr, true);
  kept_view = new std::shared_ptr<LeftBehindView>(std::make_shared<LeftBehindView>());
  (*kept_view)->Build({}, nullptr, nullptr, true);
}

extern "C" __attribute__((visibility("default"))) void Deactivate() {}
