// Stand-in host: the web view base's host side, for tests, the demo, the
// scenario runner and the trace layer. UI thread only.
//
// Loads settle by themselves (a page read from a file, a resource or a
// loopback server; a refused address fails), or a test settles the newest
// web view's load by hand. Outcomes reach the view on a later turn of the
// event loop, never inside LoadUrl.
#ifndef HOST_QTKIT_WEB_VIEW_CONTROL_H_
#define HOST_QTKIT_WEB_VIEW_CONTROL_H_

#include <functional>
#include <string>

#include "base/variant/variant.h"

class QWidget;
namespace QtView {
class WebviewBaseView;
}  // namespace QtView

namespace host {
namespace qtkit {

struct WebViewEvent {
  enum Kind {
    // LoadUrl began a load of url.
    kLoadStarted,
    // A load state reached the view: code, url.
    kLoadState,
    // A page event reached the view: payload (null for none).
    kPageEvent,
    // The view passed an action to its page: plugin, action, payload.
    kExternalAction,
  };
  Kind kind = kLoadStarted;
  const QtView::WebviewBaseView* view = nullptr;
  std::string url;
  int code = 0;
  std::string plugin;
  int action = 0;
  base::variant::Variant payload;
  // For kLoadState: why a load failed ("refused", "missing", "network",
  // "http status", "timed out", "too large", "settled by host"); empty
  // otherwise.
  std::string failure;
};
int AddWebViewObserver(std::function<void(const WebViewEvent&)> observer);
void RemoveWebViewObserver(int id);

// The newest web view with a built frame, or null.
QtView::WebviewBaseView* CurrentWebView();
// The current view's load is under way: begun, its outcome not delivered.
bool WebLoadRunning();
// Settles the current view's load now with a load-state code: a running
// load is abandoned and code reaches the view at once; the page keeps the
// text it shows. False without a current web view.
bool SettleWebLoad(int code);
// Delivers a page event to the current view now. False without one.
bool PostWebPageEvent(const base::variant::Variant& event);
// The same for a page event that carries nothing readable (no payload).
bool PostWebPageEventWithoutPayload();
// The text the view's page area shows.
std::string WebPageText(const QtView::WebviewBaseView* view);

// Minimises or restores the top-level window that holds widget. Qt sends
// the window's visible widgets Hide or Show events. False for null.
bool SetWindowMinimized(QWidget* widget, bool minimized);
// The same for every visible top-level window; returns how many.
int SetTopLevelWindowsMinimized(bool minimized);
// Maximises the top-level window that holds widget (out of a minimised
// state too), or takes it back from maximised to its normal geometry. False
// for null.
bool SetWindowMaximized(QWidget* widget, bool maximized);

}  // namespace qtkit
}  // namespace host

#endif  // HOST_QTKIT_WEB_VIEW_CONTROL_H_
