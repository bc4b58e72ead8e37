// The host's web view base over the stand-in browser: frames with their
// hide flags, loads from files, resources and the loopback server, refused
// addresses, the host's hand on loads and page events, page actions and
// the window's minimise and restore.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QEvent>
#include <QHBoxLayout>
#include <QTemporaryDir>
#include <QWidget>

#include "host/qtkit/web_view_control.h"
#include "host/testing/loopback_http_server.h"
#include "qtkit/webview_base_view.h"
#include "tests/qtview/kit_test_support.h"

namespace {

using base::variant::Variant;
using host::qtkit::WebViewEvent;

// A web view as a module derives it: it records what the base delivers.
class ProbeWebView : public QtView::WebviewBaseView {
 public:
  // Records every load code along with the "url" field of its data, or an empty string when the
  // data is null. It then runs on_load so a test can act from inside the report.
  void OnLoadStateChanged(int code, const Variant* data) override {
    codes.push_back(code);
    urls.push_back(data ? data->GetString("url", "") : "");
    if (on_load) on_load();
  }
  // Keeps a copy of each page-event payload, or an empty Variant when the base passes null.
  void OnPageEvent(const Variant* data) override {
    page_events.push_back(data ? *data : Variant());
  }

  std::vector<int> codes;
  std::vector<std::string> urls;
  std::vector<Variant> page_events;
  // Optional hook run after each load report; tests use it to drop the last reference to the view
  // from inside its own callback.
  std::function<void()> on_load;
};

class WebViewTest : public ::testing::Test {
 protected:
  // The observer collects every web view event the kit emits during the test. TearDown removes it
  // so later tests never push into this fixture's freed vector.
  void SetUp() override {
    observer_ = host::qtkit::AddWebViewObserver(
        [this](const WebViewEvent& event) { events_.push_back(event); });
  }
  void TearDown() override { host::qtkit::RemoveWebViewObserver(observer_); }

  // Frames go into the container's layout, so a layout is created on first use. The view is built
  // with activation and the given params.
  std::shared_ptr<ProbeWebView> BuiltView(Variant params = Variant()) {
    auto view = std::make_shared<ProbeWebView>();
    if (!container_.layout()) container_.setLayout(new QHBoxLayout());
    view->Build(std::weak_ptr<AppBaseView>(), &container_,
                std::make_unique<Variant>(params), true);
    return view;
  }

  QWidget container_;
  std::vector<WebViewEvent> events_;
  int observer_ = 0;
};

// Each hide flag removes only its own named child, the page widget is always present, and an
// unrelated key in the map has no effect.
TEST_F(WebViewTest, TheFrameLeavesOutWhatItsHideFlagsSay) {
  struct Case {
    bool progress, toolbar, top_line;
  };
  for (const Case& c : std::vector<Case>{
           {false, false, false}, {true, true, true}, {true, false, true}}) {
    QWidget container;
    container.setLayout(new QHBoxLayout());
    QtView::WebviewBaseView view;
    Variant params;
    params.Set("hide_progress", c.progress);
    params.Set("hide_toolbar", c.toolbar);
    params.Set("hide_top_view_line", c.top_line);
    params.Set("other", "kept");
    // The frame is built from the map's flags. A second call with null params returns the same
    // frame rather than building a new one.
    QWidget* frame = view.BuildFrame(&container, &params);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->parentWidget(), &container);
    EXPECT_EQ(container.layout()->indexOf(frame), 0);
    EXPECT_EQ(frame->findChild<QWidget*>("WebviewProgress") == nullptr, c.progress);
    EXPECT_EQ(frame->findChild<QWidget*>("WebviewToolbar") == nullptr, c.toolbar);
    EXPECT_EQ(frame->findChild<QWidget*>("WebviewTopLine") == nullptr, c.top_line);
    EXPECT_NE(frame->findChild<QWidget*>("WebviewPage"), nullptr);
    // Built once.
    EXPECT_EQ(view.BuildFrame(&container, nullptr), frame);
  }
  // No parameters, no container: everything shown, nothing breaks.
  QtView::WebviewBaseView bare;
  // With no parent the frame is top-level and owned by the test, hence the delete.
  QWidget* frame = bare.BuildFrame(nullptr, nullptr);
  ASSERT_NE(frame, nullptr);
  EXPECT_NE(frame->findChild<QWidget*>("WebviewToolbar"), nullptr);
  delete frame;
}

TEST_F(WebViewTest, PagesFromFilesAndResourcesLoadOnALaterTurn) {
  QTemporaryDir dir;
  const QString page = dir.filePath("page.html");
  kit_test::WriteBytes(page, "<html><body><h1>Hello</h1><script>x()</script></body></html>");
  auto view = BuiltView();
  for (const QString& address : {page, "file://" + page, QString(kit_test::kResourcePage),
                                 QString("qrc:/kit_test/page.html")}) {
    SCOPED_TRACE(address.toStdString());
    view->codes.clear();
    view->LoadUrl(address);
    EXPECT_TRUE(view->codes.empty());
    kit_test::Pump();
    EXPECT_EQ(view->codes, std::vector<int>({1}));
    EXPECT_EQ(view->urls.back(), address.toStdString());
  }
  // The loop ended on the resource page, so its text is current. Reloading the file then shows
  // text that starts with "Hello".
  EXPECT_EQ(host::qtkit::WebPageText(view.get()), "Resource page");
  view->LoadUrl(page);
  kit_test::Pump();
  EXPECT_EQ(host::qtkit::WebPageText(view.get()).rfind("Hello", 0), 0u);
  // The observer sees a load-started event before the load-state event carrying code 1 for this
  // view.
  ASSERT_GE(events_.size(), 2u);
  EXPECT_EQ(events_[0].kind, WebViewEvent::kLoadStarted);
  EXPECT_EQ(events_[1].kind, WebViewEvent::kLoadState);
  EXPECT_EQ(events_[1].code, 1);
  EXPECT_EQ(events_[1].view, view.get());
}

TEST_F(WebViewTest, AnyOtherAddressFailsWithoutANameLookup) {
  QTemporaryDir dir;
  auto view = BuiltView();
  const std::vector<QString> refused = {
      "https://media.zorvan.invalid/page?url=x",
      "http://example.com/",
      "http://127.0.0.1.example.com/",
      "ftp://127.0.0.1/page",
      "javascript:alert(1)",
      "about:blank",
      "",
  };
  for (const QString& address : refused) {
    SCOPED_TRACE(address.toStdString());
    events_.clear();
    view->codes.clear();
    view->LoadUrl(address);
    // One turn of the loop: nothing waits for the network.
    kit_test::Pump(1);
    EXPECT_EQ(view->codes, std::vector<int>({10001}));
    // Each refused load emits two events, start and state, and the second names the failure
    // "refused".
    ASSERT_EQ(events_.size(), 2u);
    EXPECT_EQ(events_[1].failure, "refused");
  }
  view->codes.clear();
  // A file that does not exist fails with the same code but is named "missing".
  view->LoadUrl(dir.filePath("missing.html"));
  kit_test::Pump();
  EXPECT_EQ(view->codes, std::vector<int>({10001}));
  EXPECT_EQ(events_.back().failure, "missing");
}

// The server's answer decides the outcome. A served page loads and its query string reaches the
// server unchanged, a 500 fails with "http status", and a held answer fails with "timed out".
TEST_F(WebViewTest, LoopbackPagesLoadAndFailAsTheServerAnswers) {
  host::testing::LoopbackHttpServer server;
  server.Serve("/video", "<p>Video page</p>");
  server.SetResponse("/broken", host::testing::LoopbackResponse::Status(500, "no"));
  server.SetResponse("/never", host::testing::LoopbackResponse::Held("late"));
  auto view = BuiltView();
  view->LoadUrl(QString::fromStdString(server.Url("/video?url=a%20b")));
  ASSERT_TRUE(kit_test::PumpUntil([&] { return !view->codes.empty(); }));
  EXPECT_EQ(view->codes, std::vector<int>({1}));
  EXPECT_EQ(host::qtkit::WebPageText(view.get()), "Video page");
  EXPECT_EQ(server.RequestTargets().back(), "/video?url=a%20b");

  view->LoadUrl(QString::fromStdString(server.Url("/broken")));
  ASSERT_TRUE(kit_test::PumpUntil([&] { return view->codes.size() == 2; }));
  EXPECT_EQ(view->codes.back(), 10001);
  EXPECT_EQ(events_.back().failure, "http status");

  // A server that never answers: the page fails once the fetch times out.
  const host::testing::ScopedFetchTimeout timeout(200);
  view->LoadUrl(QString::fromStdString(server.Url("/never")));
  ASSERT_TRUE(kit_test::PumpUntil([&] { return view->codes.size() == 3; }));
  EXPECT_EQ(view->codes.back(), 10001);
  EXPECT_EQ(events_.back().failure, "timed out");
}

// Each LoadUrl abandons the load before it. The held fetch and then the refused https load go
// unreported, even after the server releases the held answer.
TEST_F(WebViewTest, ASecondLoadAbandonsTheFirstUnreported) {
  host::testing::LoopbackHttpServer server;
  server.SetResponse("/held", host::testing::LoopbackResponse::Held("first"));
  auto view = BuiltView();
  view->LoadUrl(QString::fromStdString(server.Url("/held")));
  ASSERT_TRUE(kit_test::PumpUntil([&] { return server.HeldCount() == 1; }));
  view->LoadUrl("https://example.com/");
  view->LoadUrl(kit_test::kResourcePage);
  server.ReleaseAll();
  kit_test::Pump(20);
  EXPECT_EQ(view->codes, std::vector<int>({1}));
  EXPECT_EQ(view->urls, std::vector<std::string>({kit_test::kResourcePage}));
}

// With no view built, both host calls return false and there is no current view; afterwards the
// current view is the newest one built.
TEST_F(WebViewTest, TheHostSettlesTheNewestViewsLoadAndPostsPageEvents) {
  EXPECT_FALSE(host::qtkit::SettleWebLoad(1));
  EXPECT_FALSE(host::qtkit::PostWebPageEvent(Variant()));
  EXPECT_EQ(host::qtkit::CurrentWebView(), nullptr);

  host::testing::LoopbackHttpServer server;
  server.SetResponse("/held", host::testing::LoopbackResponse::Held("late"));
  auto older = BuiltView();
  auto view = BuiltView();
  EXPECT_EQ(host::qtkit::CurrentWebView(), view.get());
  view->LoadUrl(QString::fromStdString(server.Url("/held")));
  ASSERT_TRUE(kit_test::PumpUntil([&] { return server.HeldCount() == 1; }));

  // A host settlement reports its code at once and abandons the pending fetch, so releasing the
  // held answer adds nothing.
  ASSERT_TRUE(host::qtkit::SettleWebLoad(1));
  EXPECT_EQ(view->codes, std::vector<int>({1}));
  server.ReleaseAll();
  kit_test::Pump(20);
  EXPECT_EQ(view->codes, std::vector<int>({1}));  // the fetch was abandoned
  // Later settlements are still delivered as given, in order, each with failure "settled by host".
  ASSERT_TRUE(host::qtkit::SettleWebLoad(10001));
  ASSERT_TRUE(host::qtkit::SettleWebLoad(2));
  EXPECT_EQ(view->codes, std::vector<int>({1, 10001, 2}));
  EXPECT_EQ(events_.back().failure, "settled by host");

  // Page events as the page posts them, of whatever kinds.
  Variant loaded;
  loaded.Set("event", 4006);
  Variant wrong;
  wrong.Set("event", "4006");
  // Any payload is forwarded unchecked to the current view only: a map, a string-valued event, an
  // empty Variant or a bare number. The older view gets nothing.
  for (const Variant& event : {loaded, wrong, Variant(), Variant(7)})
    ASSERT_TRUE(host::qtkit::PostWebPageEvent(event));
  ASSERT_EQ(view->page_events.size(), 4u);
  EXPECT_EQ(view->page_events[0].GetInt32("event", 0), 4006);
  EXPECT_EQ(view->page_events[1], wrong);
  EXPECT_EQ(events_.back().kind, WebViewEvent::kPageEvent);
  EXPECT_TRUE(older->codes.empty());
  EXPECT_TRUE(older->page_events.empty());

  // Releasing the newest view makes the older one current; once both are gone, settling has no
  // target and fails.
  view.reset();
  EXPECT_EQ(host::qtkit::CurrentWebView(), older.get());
  older.reset();
  EXPECT_FALSE(host::qtkit::SettleWebLoad(1));
}

// HandleExternalAction returns false until a URL has been loaded, and true afterwards with or
// without a payload. Each accepted action goes to every observer as one event carrying the plugin,
// action, payload and loaded URL.
TEST_F(WebViewTest, ActionsReachThePageOnlyOnceItHasOne) {
  std::vector<WebViewEvent> second;
  const int id = host::qtkit::AddWebViewObserver(
      [&](const WebViewEvent& event) { second.push_back(event); });
  auto view = BuiltView();
  Variant state;
  state.Set("state", "1");
  EXPECT_FALSE(view->HandleExternalAction("UIPlugin", 257, &state));
  view->LoadUrl(kit_test::kResourcePage);
  EXPECT_TRUE(view->HandleExternalAction("UIPlugin", 257, &state));
  EXPECT_TRUE(view->HandleExternalAction("UIPlugin", 257, nullptr));
  // The three events are the load start and then the two actions; the load report stays queued
  // because the loop has not turned.
  ASSERT_EQ(events_.size(), 3u);
  EXPECT_EQ(events_[1].kind, WebViewEvent::kExternalAction);
  EXPECT_EQ(events_[1].plugin, "UIPlugin");
  EXPECT_EQ(events_[1].action, 257);
  EXPECT_EQ(events_[1].payload, state);
  EXPECT_EQ(events_[1].url, kit_test::kResourcePage);
  EXPECT_EQ(second.size(), events_.size());
  host::qtkit::RemoveWebViewObserver(id);
  kit_test::Pump();
}

// Resetting the only owner inside OnLoadStateChanged must end the view cleanly. That holds for a
// queued refused load and for a host settlement made while a resource load is pending.
TEST_F(WebViewTest, AViewLetGoInsideItsLoadReportEndsCleanly) {
  auto view = BuiltView();
  std::weak_ptr<ProbeWebView> weak = view;
  view->on_load = [&view] { view.reset(); };
  view->LoadUrl("https://example.com/");
  kit_test::Pump();
  EXPECT_TRUE(weak.expired());

  // Also when the host settles it, and with a load under way.
  view = BuiltView();
  view->on_load = [&view] { view.reset(); };
  view->LoadUrl(kit_test::kResourcePage);
  ASSERT_TRUE(host::qtkit::SettleWebLoad(10001));
  EXPECT_EQ(view, nullptr);
  // Drains the abandoned resource load, which must not reach the destroyed view.
  kit_test::Pump();
}

// Minimising and restoring reach the child as Hide and Show events, with the window already in the
// new state when each arrives.
TEST(WindowStateTest, MinimiseAndRestoreReachTheWindowsWidgets) {
  QWidget window;
  auto* child = new QWidget(&window);
  window.show();
  struct Seen {
    QEvent::Type type;
    Qt::WindowStates state;
  };
  std::vector<Seen> seen;
  // Notes only the child's Hide and Show events together with the window state at that moment. It
  // returns false so every event is still delivered normally.
  class Filter : public QObject {
   public:
    Filter(QWidget* child, std::vector<Seen>* seen) : child_(child), seen_(seen) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (watched == child_ &&
          (event->type() == QEvent::Hide || event->type() == QEvent::Show))
        seen_->push_back({event->type(), child_->window()->windowState()});
      return false;
    }
    QWidget* child_;
    std::vector<Seen>* seen_;
  } filter(child, &seen);
  child->installEventFilter(&filter);

  EXPECT_TRUE(host::qtkit::SetWindowMinimized(child, true));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].type, QEvent::Hide);
  EXPECT_EQ(seen[0].state, Qt::WindowMinimized);
  // Restoring top-level windows returns how many it changed; this shown window counts, so the
  // result is at least 1.
  EXPECT_GE(host::qtkit::SetTopLevelWindowsMinimized(false), 1);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].type, QEvent::Show);
  EXPECT_EQ(seen[1].state, Qt::WindowNoState);
  // A null widget is refused with false.
  EXPECT_FALSE(host::qtkit::SetWindowMinimized(nullptr, true));
}

}  // namespace
