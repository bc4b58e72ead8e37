// The host's web view base: an embedded browser frame built into a
// container, loading one page at a time and reporting its outcome to the
// view itself (BrowserViewDelegate).
//
// The stand-in browser has no engine: it reads a page from a local file, a
// ":/" or "qrc:" resource or a loopback http(s) address, shows the page's
// text, and refuses any other address at once, without a name lookup, as a
// failed load. Outcomes always arrive on a later turn of the event loop.
#ifndef QTKIT_WEBVIEW_BASE_VIEW_H_
#define QTKIT_WEBVIEW_BASE_VIEW_H_

#include <memory>
#include <string>

#include <QString>

#include "base/variant/variant.h"
#include "qtkit/app_qt_window_view.h"
#include "qtkit/base_dialog_delegate.h"
#include "qtkit/browser_view_delegate.h"

namespace host {
namespace qtkit {
class StandInBrowser;
}  // namespace qtkit
}  // namespace host

namespace QtView {

class WebviewBaseView : public AppQTWindowView,
                        public BaseDialogDelegate,
                        public BrowserViewDelegate {
 public:
  using Variant = base::variant::Variant;

  WebviewBaseView();
  ~WebviewBaseView() override;

  void OnActivate() override;
  void OnDeactivate() override;
  // Builds the browser frame (BuildFrame) into parent.
  QWidget* CreateFrame(QWidget* parent, Variant* params) override;

  // Builds the browser frame once, inside container (into its layout when
  // it has one): a toolbar, a top line and a progress bar above the page,
  // each left out when params holds true for "hide_toolbar",
  // "hide_top_view_line" or "hide_progress". Later calls return the first
  // frame.
  QWidget* BuildFrame(QWidget* container, Variant* params);
  // Starts loading address; a load still running is abandoned unreported.
  // Nothing happens before the frame is built.
  void LoadUrl(const QString& address);
  // Passes an action to the page. False when no page is loaded or loading.
  bool HandleExternalAction(const std::string& plugin, int action,
                            const Variant* payload);

 private:
  std::shared_ptr<host::qtkit::StandInBrowser> browser_view_;
};

}  // namespace QtView

#endif  // QTKIT_WEBVIEW_BASE_VIEW_H_
