// A library in the module's shape, loaded the way the host loads a module,
// that leaves its web view alive at its unload with a page still loading:
// the load's end must never reach the view's code once it has gone.
#include <QString>

#include <memory>

#include "qtkit/webview_base_view.h"

namespace {

class LeftLoadingWebView : public QtView::WebviewBaseView {};

// Held past the unload: this library never lets it go.
std::shared_ptr<LeftLoadingWebView>* kept_view = nullptr;

}  // namespace

extern "C" __attribute__((visibility("default"))) void Activate() {
  kept_view = new std::shared_ptr<LeftLoadingWebView>(std::make_shared<LeftLoadingWebView>());
  (*kept_view)->Build({}, nullptr, nullptr, true);
  // Refused, and told so on a later turn of the event loop.
  (*kept_view)->LoadUrl(QStringLiteral("https://pages.example.test/nowhere"));
  // Without its frame, only the load's end can reach the view.
  (*kept_view)->DestroyFrame();
}

extern "C" __attribute__((visibility("default"))) void Deactivate() {}
