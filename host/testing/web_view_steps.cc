/*
 * Registers the step kinds serve, web_page and window_state. Each reader checks its fields while
 * the scenario is read, reporting problems through f.Fail, and returns a closure that plays the
 * step later against a StepContext. serve puts a response on the loopback HTTP server. web_page
 * waits out, settles or posts an event to the current web view. window_state changes the host
 * window that the view steps own and reports its new size.
 */
#include "host/testing/web_view_steps.h"

#include <string>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QThread>
#include <QWidget>

#include "host/qtkit/web_view_control.h"
#include "host/testing/loopback_http_server.h"
#include "host/testing/view_steps.h"

namespace host {
namespace testing {
namespace {

using Json = nlohmann::ordered_json;

// Loads from the loopback server move with this thread's sockets.
constexpr int kMaxWaitMs = 10000;

}  // namespace

const std::vector<StepKind>& WebViewSteps::Kinds() {
  // The table is built once and never freed, so the returned reference stays valid for the
  // program's whole life.
  static const auto* kinds = new std::vector<StepKind>{
      {"serve", &ReadServe},
      {"web_page", &ReadWebPage},
      {"window_state", &ReadWindowState},
  };
  return *kinds;
}

StepPlay WebViewSteps::ReadServe(StepFields& f) {
  const std::string path = f.Text("path");
  // This runs only if reading the text succeeded, so an earlier failure is not overwritten. For
  // example, "/a" passes, while "a" and "/a?b" are refused.
  if (f.ok() && (path.empty() || path[0] != '/' || path.find('?') != std::string::npos))
    f.Fail("field \"path\": expected a path starting with \"/\", without a query", "path");
  f.OneOf("file", "body");
  const bool from_file = f.Has("file");
  const std::string source = from_file ? f.Text("file") : f.Text("body", "");
  // Any status outside 100..599 is refused at read time.
  const int status = static_cast<int>(f.Integer("status", 100, 599, 200));
  return [path, from_file, source, status](StepContext& ctx) {
    std::string body = source;
    if (from_file) {
      // The file is read at play time, through the path that ctx.ScenarioFile gives for the
      // source.
      QFile file(QString::fromStdString(ctx.ScenarioFile(source)));
      if (!file.open(QIODevice::ReadOnly)) return ctx.Fail("cannot read " + source);
      body = file.readAll().toStdString();
    }
    LoopbackHttpServer* server = ctx.server();
    if (!server) return ctx.Fail("the loopback server does not listen");
    server->SetResponse(path, LoopbackResponse::Status(status, body));
    ctx.Result({{"url", server->Url(path)}, {"status", status}});
    return true;
  };
}

StepPlay WebViewSteps::ReadWebPage(StepFields& f) {
  int given = 0;
  // Exactly one key must be given: "wait" together with "code" counts 2 and fails.
  for (const char* key : {"wait", "code", "event", "payload"}) given += f.Has(key) ? 1 : 0;
  if (given != 1) f.Fail("expected exactly one of \"wait\", \"code\", \"event\" and \"payload\"");
  const bool wait = f.Has("wait") && f.Flag("wait");
  // A "wait" of false is refused, since that would leave the step with nothing to do.
  if (f.ok() && f.Has("wait") && !wait) f.Fail("field \"wait\": expected true", "wait");
  const bool settle = f.Has("code");
  const int code = settle ? static_cast<int>(f.Integer("code", kMinInt32, kMaxInt32)) : 0;
  const bool has_event = f.Has("event");
  const Json* event = f.Value("event");
  const Json* payload = f.Value("payload");
  Json page_event;
  if (has_event) page_event = Json{{"event", *event}};
  // An event is wrapped as {"event": value}, while a payload is posted exactly as given, so a JSON
  // null payload takes the null branch below.
  if (payload) page_event = *payload;
  return [wait, settle, code, page_event](StepContext& ctx) {
    if (!host::qtkit::CurrentWebView()) return ctx.Fail("no web view is built");
    if (wait) {
      QElapsedTimer waited;
      waited.start();
      // Each turn handles events for at most 5 ms, then sleeps 1 ms, until the load ends or 10000
      // ms have passed.
      while (host::qtkit::WebLoadRunning() && waited.elapsed() < kMaxWaitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
      }
      if (host::qtkit::WebLoadRunning()) return ctx.Fail("the page is still loading");
      // The turn that ended the load may have run out of time before the
      // answers to what the load's end sent.
      return ctx.DeliverAnswers();
    }
    // If SettleWebLoad returns false, the step fails with "no web view is built".
    if (settle) return host::qtkit::SettleWebLoad(code) || ctx.Fail("no web view is built");
    // A null payload is a page event that carries nothing readable.
    if (page_event.is_null()) {
      return host::qtkit::PostWebPageEventWithoutPayload() ||
             ctx.Fail("no web view is built");
    }
    return host::qtkit::PostWebPageEvent(ToVariant(page_event)) ||
           ctx.Fail("no web view is built");
  };
}

StepPlay WebViewSteps::ReadWindowState(StepFields& f) {
  const std::string state = f.Text("state");
  if (f.ok() && state != "minimized" && state != "maximized" && state != "normal")
    f.Fail("field \"state\": expected \"minimized\", \"maximized\" or \"normal\"", "state");
  return [state](StepContext& ctx) {
    // If widgets are unavailable, the step stops here without a message of its own.
    if (!ctx.NeedWidgets()) return false;
    QWidget* window = ctx.views().window();
    if (!window) return ctx.Fail("the host has no window yet (nothing was shown)");
    if (state == "minimized") {
      // Kept maximised underneath, as a window manager restores it.
      host::qtkit::SetWindowMinimized(window, true);
    } else if (state == "maximized") {
      host::qtkit::SetWindowMaximized(window, true);
    } else {
      host::qtkit::SetWindowMinimized(window, false);
      host::qtkit::SetWindowMaximized(window, false);
    }
    QCoreApplication::processEvents();
    // The width and height are read only after the pending events above have been handled.
    ctx.Result({{"state", state}, {"width", window->width()}, {"height", window->height()}});
    return true;
  };
}

}  // namespace testing
}  // namespace host
