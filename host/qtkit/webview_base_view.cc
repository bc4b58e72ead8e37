/*
 * Maps the web view base's calls onto a StandInBrowser that the view creates at construction and
 * holds in a shared pointer. A frame is built from three boolean params, and loads go to that
 * browser. An external action is reported to observers only once a frame and a page exist.
 */
#include "qtkit/webview_base_view.h"

#include "host/qtkit/stand_in_browser.h"

namespace QtView {
namespace {

// True only when params is non-null, is a map and holds key as true; a missing key reads false,
// and so does null params.
bool Flag(const base::variant::Variant* params, const char* key) {
  return params && params->IsMap() && params->GetBoolean(key, false);
}

}  // namespace

WebviewBaseView::WebviewBaseView()
    : browser_view_(std::make_shared<host::qtkit::StandInBrowser>(this)) {}

WebviewBaseView::~WebviewBaseView() = default;

void WebviewBaseView::OnActivate() { AppQTWindowView::OnActivate(); }

void WebviewBaseView::OnDeactivate() { AppQTWindowView::OnDeactivate(); }

QWidget* WebviewBaseView::CreateFrame(QWidget* parent, Variant* params) {
  return BuildFrame(parent, params);
}

QWidget* WebviewBaseView::BuildFrame(QWidget* container, Variant* params) {
  return browser_view_->BuildFrame(container, Flag(params, "hide_toolbar"),
                                   Flag(params, "hide_top_view_line"),
                                   Flag(params, "hide_progress"));
}

void WebviewBaseView::LoadUrl(const QString& address) {
  browser_view_->Load(address);
}

bool WebviewBaseView::HandleExternalAction(const std::string& plugin,
                                           int action, const Variant* payload) {
  if (!browser_view_->frame() || !browser_view_->has_page()) return false;
  host::qtkit::NotifyExternalAction(this, browser_view_->address(), plugin,
                                    action, payload);
  return true;
}

}  // namespace QtView
