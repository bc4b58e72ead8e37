/*
 * Displays a page's text in place of a web engine. Each browser builds a frame in its view's
 * container, made of an optional toolbar, line and progress bar and a page label, and loads one
 * address at a time. Load and page events go to the process-wide web view observers and then to
 * the view. Loopback addresses are fetched; local files are read at once but answered from a
 * zero-delay timer; any other address fails as "refused". Live browsers are listed oldest first,
 * and the free helpers act on the newest one with a frame.
 */
#include "host/qtkit/stand_in_browser.h"

#include <algorithm>
#include <vector>

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include "host/qtkit/image_fetch.h"
#include "host/qtkit/local_source.h"
#include "host/qtkit/observer_list.h"
#include "host/qtkit/page_label.h"
#include "host/qtkit/web_view_control.h"
#include "qtkit/qt_string_utils.h"
#include "qtkit/webview_base_view.h"

namespace host {
namespace qtkit {
namespace {

ObserverList<WebViewEvent>& Observers() {
  static auto* observers = new ObserverList<WebViewEvent>();
  return *observers;
}

// Oldest first.
std::vector<StandInBrowser*>& LiveBrowsers() {
  static auto* browsers = new std::vector<StandInBrowser*>();
  return *browsers;
}

StandInBrowser* CurrentBrowser() {
  const auto& live = LiveBrowsers();
  // Searches newest first and skips browsers whose frame was never built or is gone.
  for (auto it = live.rbegin(); it != live.rend(); ++it)
    if ((*it)->frame()) return *it;
  return nullptr;
}

std::string Utf8(const QString& text) { return QTStringUtils::QStr2StdStr(text); }

}  // namespace

StandInBrowser::StandInBrowser(QtView::WebviewBaseView* view) : view_(view) {
  // The destructor and Forget take it off this list again.
  LiveBrowsers().push_back(this);
}

StandInBrowser::~StandInBrowser() {
  auto& live = LiveBrowsers();
  // After Forget the browser is no longer listed, so this removes nothing.
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

QWidget* StandInBrowser::BuildFrame(QWidget* container, bool hide_toolbar,
                                    bool hide_top_line, bool hide_progress) {
  // A second call returns the existing frame and ignores the new container and flags.
  if (frame_) return frame_;
  auto* frame = new QWidget(container);
  frame->setObjectName(QStringLiteral("WebviewFrame"));
  auto* layout = new QVBoxLayout(frame);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  if (!hide_toolbar) {
    auto* toolbar = new QWidget(frame);
    toolbar->setObjectName(QStringLiteral("WebviewToolbar"));
    auto* row = new QHBoxLayout(toolbar);
    row->setContentsMargins(4, 2, 4, 2);
    auto* address = new QLabel(toolbar);
    address->setTextFormat(Qt::PlainText);
    row->addWidget(address);
    layout->addWidget(toolbar);
    toolbar_ = toolbar;
    address_label_ = address;
  }
  if (!hide_top_line) {
    auto* line = new QFrame(frame);
    line->setObjectName(QStringLiteral("WebviewTopLine"));
    line->setFrameShape(QFrame::HLine);
    layout->addWidget(line);
  }
  if (!hide_progress) {
    auto* progress = new QProgressBar(frame);
    progress->setObjectName(QStringLiteral("WebviewProgress"));
    progress->setRange(0, 100);
    progress->setValue(0);
    progress->setTextVisible(false);
    progress->setFixedHeight(2);
    layout->addWidget(progress);
    progress_ = progress;
  }
  auto* page = new PageLabel(frame);
  page->setObjectName(QStringLiteral("WebviewPage"));
  // The page's text, never its markup run.
  page->setTextFormat(Qt::PlainText);
  page->setWordWrap(true);
  page->setAlignment(Qt::AlignCenter);
  // Stretch 1 lets the page take all height the toolbar, line and progress bar leave.
  layout->addWidget(page, 1);
  page_ = page;
  // The frame joins the container's layout only if it has one; otherwise it is just parented.
  if (container && container->layout()) container->layout()->addWidget(frame);
  frame_ = frame;
  return frame;
}

void StandInBrowser::Load(const QString& address) {
  // Without a frame nothing loads and no event is told.
  if (!frame_) return;
  fetch_.reset();
  // Replacing the context destroys the old one, and Qt drops single-shot timers bound to a
  // destroyed context, so an outcome posted for an earlier load never runs.
  load_context_ = std::make_unique<QObject>();
  address_ = address;
  loading_ = true;
  received_.clear();
  if (page_) page_->clear();
  if (address_label_) address_label_->setText(address);
  if (auto* progress = qobject_cast<QProgressBar*>(progress_.data()))
    progress->setValue(0);
  WebViewEvent started;
  started.kind = WebViewEvent::kLoadStarted;
  started.view = view_;
  started.url = Utf8(address);
  // Load started is told before any outcome, refused addresses included.
  Observers().Notify(started);

  const Source source = ClassifySource(address);
  if (source.kind == Source::kLoopback) {
    fetch_ = std::make_unique<ImageFetch>(
        source.url,
        [this](bool ok, const QByteArray& body, const QString& failure) {
          Finish(ok ? QtView::BrowserViewDelegate::kLoadStateSucceeded
                    : QtView::BrowserViewDelegate::kLoadStateFailed,
                 body, failure);
        });
    fetch_->Start();
    return;
  }
  QByteArray body;
  QString failure = QStringLiteral("refused");
  // A local file that fails to read keeps the reason from ReadLocalFile; any kind but local or
  // loopback fails with "refused".
  const bool ok =
      source.kind == Source::kLocal && ReadLocalFile(source.path, &body, &failure);
  // A browser never answers inside the call that started the load.
  QTimer::singleShot(0, load_context_.get(), [this, ok, body, failure] {
    Finish(ok ? QtView::BrowserViewDelegate::kLoadStateSucceeded
              : QtView::BrowserViewDelegate::kLoadStateFailed,
           body, ok ? QString() : failure);
  });
}

QString StandInBrowser::PageText() const {
  return page_ ? page_->text() : QString();
}

void StandInBrowser::Settle(int code) {
  // Both pending paths are dropped before delivering, so the settled code is the only outcome the
  // view sees; no text is shown. Any code but success carries the reason "settled by host".
  fetch_.reset();
  load_context_.reset();
  Deliver(code, code == QtView::BrowserViewDelegate::kLoadStateSucceeded
                    ? QString()
                    : QStringLiteral("settled by host"));
}

void StandInBrowser::Forget() {
  // The view is not told; once off the live list, the free helpers and ForgetBrowsers no longer
  // find this browser, though its frame stays.
  fetch_.reset();
  load_context_.reset();
  loading_ = false;
  auto& live = LiveBrowsers();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

std::vector<const QtView::WebviewBaseView*> ForgetBrowsers(
    const std::function<bool(const QtView::WebviewBaseView&)>& of_module) {
  std::vector<const QtView::WebviewBaseView*> forgotten;
  // Iterates over a copy because Forget erases from the live list.
  const std::vector<StandInBrowser*> live = LiveBrowsers();
  for (StandInBrowser* browser : live) {
    if (!of_module(*browser->view())) continue;
    forgotten.push_back(browser->view());
    browser->Forget();
  }
  return forgotten;
}

void StandInBrowser::DeliverPageEvent(const base::variant::Variant* event) {
  WebViewEvent told;
  told.kind = WebViewEvent::kPageEvent;
  told.view = view_;
  // The address of the last load, empty if there was none.
  told.url = Utf8(address_);
  // A null event leaves the payload at its default.
  if (event) told.payload = *event;
  Observers().Notify(told);
  // Last: the view may let this browser go.
  view_->OnPageEvent(event);
}

void StandInBrowser::Finish(int code, const QByteArray& body,
                            const QString& failure) {
  // The fetch that called is not destroyed under it: it is left for the
  // next load or the browser's end.
  load_context_.reset();
  // Only success replaces the text; after a failure the page stays as Load cleared it.
  if (code == QtView::BrowserViewDelegate::kLoadStateSucceeded) ShowText(body);
  Deliver(code, failure);
}

void StandInBrowser::Deliver(int code, const QString& failure) {
  // Every outcome ends loading and fills the progress bar to 100.
  loading_ = false;
  if (auto* progress = qobject_cast<QProgressBar*>(progress_.data()))
    progress->setValue(100);
  WebViewEvent told;
  told.kind = WebViewEvent::kLoadState;
  told.view = view_;
  told.url = Utf8(address_);
  told.code = code;
  told.failure = Utf8(failure);
  Observers().Notify(told);
  base::variant::Variant data;
  // The view receives only the url with the code; the failure reason reaches observers alone.
  data.Set("url", told.url);
  // Last: the view may let this browser go.
  view_->OnLoadStateChanged(code, &data);
}

void StandInBrowser::ShowText(const QByteArray& body) {
  if (!page_) return;
  const QString text = QString::fromUtf8(body);
  // Text that looks like markup is reduced to plain text through a document fragment, then
  // trimmed: "<p> Hi </p>" shows as "Hi".
  if (Qt::mightBeRichText(text)) {
    page_->setText(QTextDocumentFragment::fromHtml(text).toPlainText().trimmed());
  } else {
    page_->setText(text.trimmed());
  }
}

int AddWebViewObserver(std::function<void(const WebViewEvent&)> observer) {
  return Observers().Add(std::move(observer));
}

void RemoveWebViewObserver(int id) { Observers().Remove(id); }

void NotifyExternalAction(const QtView::WebviewBaseView* view,
                          const QString& address, const std::string& plugin,
                          int action, const base::variant::Variant* payload) {
  WebViewEvent told;
  told.kind = WebViewEvent::kExternalAction;
  told.view = view;
  told.url = Utf8(address);
  told.plugin = plugin;
  told.action = action;
  if (payload) told.payload = *payload;
  Observers().Notify(told);
}

std::string WebPageText(const QtView::WebviewBaseView* view) {
  // The first matching browser, oldest first; empty text when none matches.
  for (StandInBrowser* browser : LiveBrowsers())
    if (browser->view() == view) return Utf8(browser->PageText());
  return std::string();
}

bool PostWebPageEventWithoutPayload() {
  // Returns false when no live browser has a frame.
  StandInBrowser* browser = CurrentBrowser();
  if (!browser) return false;
  browser->DeliverPageEvent(nullptr);
  return true;
}

QtView::WebviewBaseView* CurrentWebView() {
  StandInBrowser* browser = CurrentBrowser();
  return browser ? browser->view() : nullptr;
}

bool WebLoadRunning() {
  StandInBrowser* browser = CurrentBrowser();
  return browser && browser->loading();
}

bool SettleWebLoad(int code) {
  StandInBrowser* browser = CurrentBrowser();
  if (!browser) return false;
  browser->Settle(code);
  return true;
}

bool PostWebPageEvent(const base::variant::Variant& event) {
  StandInBrowser* browser = CurrentBrowser();
  if (!browser) return false;
  // The view is handed a local copy, not the caller's variant.
  const base::variant::Variant copy = event;
  browser->DeliverPageEvent(&copy);
  return true;
}

bool SetWindowMinimized(QWidget* widget, bool minimized) {
  if (!widget) return false;
  QWidget* window = widget->window();
  Qt::WindowStates state = window->windowState();
  // Sets or clears only the minimized flag, keeping the other state flags.
  state = minimized ? (state | Qt::WindowMinimized)
                    : (state & ~Qt::WindowMinimized);
  window->setWindowState(state);
  return true;
}

bool SetWindowMaximized(QWidget* widget, bool maximized) {
  if (!widget) return false;
  QWidget* window = widget->window();
  Qt::WindowStates state = window->windowState();
  // Maximizing also clears minimized, so a minimized window comes back maximized; un-maximizing
  // clears only the maximized flag.
  state = maximized ? ((state & ~Qt::WindowMinimized) | Qt::WindowMaximized)
                    : (state & ~Qt::WindowMaximized);
  window->setWindowState(state);
  return true;
}

int SetTopLevelWindowsMinimized(bool minimized) {
  int count = 0;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    // Hidden windows are skipped unless they are minimized; the count is of windows changed.
    if (!window->isVisible() && !window->isMinimized()) continue;
    if (SetWindowMinimized(window, minimized)) ++count;
  }
  return count;
}

}  // namespace qtkit
}  // namespace host
