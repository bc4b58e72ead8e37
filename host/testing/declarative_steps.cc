/*
 * Plays steps on declarative widgets shown in the host window. ReadInspect reports a tagged node's
 * kind, rounded frame and visibility. ReadClickTag moves, presses and releases the left button at
 * a tagged node's middle. ReadPointerOnCanvas moves the pointer to a tag's middle or to a given
 * point. Each play first activates the window's layout so the frame has its real width, then lays
 * out or settles the canvas before reading node geometry. WaitForPictures asks every shown canvas
 * to load its pictures, then pumps events until none is loading or the time limit passes.
 */
#include "host/testing/declarative_steps.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QRectF>
#include <QThread>
#include <QWidget>

#include <cmath>
#include <string>

#include "host/klui/button_view.h"
#include "host/klui/view_inspector.h"
#include "host/klui/widget_canvas.h"
#include "host/qtkit/widget_kit_control.h"
#include "host/testing/container_helper.h"
#include "host/testing/view_steps.h"
#include "klui/view.h"

namespace host {
namespace testing {
namespace {

using Json = nlohmann::ordered_json;

// Text advances carry the font's fractions; two decimals read well and
// stay stable.
double Rounded(double value) { return std::round(value * 100.0) / 100.0; }

// Fetches from the loopback server move with this thread's sockets.
constexpr int kMaxPictureWaitMs = 5000;

// Every event names the left button as the one that changed; `held` gives the buttons still down
// after it, so a press passes LeftButton and a release passes NoButton.
void SendMouse(QWidget* target, QEvent::Type type, const QPointF& at, Qt::MouseButtons held) {
  QMouseEvent event(type, at, target->mapToGlobal(at.toPoint()), Qt::LeftButton, held,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(target, &event);
}

}  // namespace

const std::vector<StepKind>& DeclarativeSteps::Kinds() {
  static const auto* kinds = new std::vector<StepKind>{
      {"inspect", &ReadInspect},
  };
  return *kinds;
}

StepPlay DeclarativeSteps::ReadInspect(StepFields& f) {
  const std::string as = f.Text("as");
  const std::string tag = f.Text("tag");
  if (f.ok() && tag.empty()) f.Fail("field \"tag\": expected a semantics tag", "tag");
  // Width is limited to 0..100000; the default -1 means no width was given, and the play turns it
  // into NaN so the frame's width is used.
  const int64_t width = f.Integer("width", 0, 100000, -1);
  f.Needs(kShownNames, as, "as");
  return [as, tag, width](StepContext& ctx) {
    if (!ctx.NeedWidgets()) return false;
    ShownContribution* shown = ctx.views().shown(as);
    if (!shown) return ctx.Fail("nothing is shown as \"" + as + "\"");
    if (!shown->declarative_root())
      return ctx.Fail("\"" + as + "\" is not a declarative widget");
    // The frame's width as the host window's layout gives it.
    if (QWidget* window = ctx.views().window()) {
      // Activating the layout first gives the frame its width from the window, which a NaN width
      // below reads.
      if (window->layout()) window->layout()->activate();
    }
    shown->LayOutDeclarative(width >= 0 ? static_cast<double>(width) : std::nan(""));
    Json result = {{"as", as}, {"tag", tag}};
    // A missing tag is not a failure: the result reports found as false and the step passes.
    const klui::View* node = klui::FindByTag(shown->declarative_root(), tag);
    result["found"] = node != nullptr;
    if (node) {
      const klui::Rect& frame = node->frame();
      result["node_kind"] = klui::View::KindName(node->kind());
      result["frame"] = {{"x", Rounded(frame.x)},
                         {"y", Rounded(frame.y)},
                         {"width", Rounded(frame.width)},
                         {"height", Rounded(frame.height)}};
      result["visible"] = node->visible();
    }
    ctx.Result(std::move(result));
    return true;
  };
}

}  // namespace testing
}  // namespace host

namespace host {
namespace testing {

namespace {

// The canvas of a declarative widget shown as `as`, laid out in the host
// window and settled; null, with the step failed, when there is none to
// act on.
klui::WidgetCanvas* ShownCanvas(StepContext& ctx, const std::string& as) {
  ShownContribution* shown = ctx.views().shown(as);
  // The comma operator records the failure and still returns null.
  if (!shown) return ctx.Fail("nothing is shown as \"" + as + "\""), nullptr;
  klui::WidgetCanvas* canvas = shown->canvas();
  if (!canvas) return ctx.Fail("\"" + as + "\" is not a declarative widget"), nullptr;
  if (QWidget* window = ctx.views().window()) {
    if (window->layout()) window->layout()->activate();
  }
  // Visibility is checked only after the layout has been activated.
  if (!canvas->isVisible()) return ctx.Fail("\"" + as + "\" is not visible"), nullptr;
  canvas->Settle();
  return canvas;
}

// The middle of the node tagged `tag`, in canvas coordinates; false, with
// the step failed, when it has no visible area.
bool NodeMiddle(StepContext& ctx, klui::WidgetCanvas* canvas, const std::string& as,
                const std::string& tag, QPointF* at) {
  const klui::View* node = klui::FindByTag(canvas->root(), tag);
  if (!node) return ctx.Fail("no node of \"" + as + "\" is tagged \"" + tag + "\"");
  if (!node->visible()) return ctx.Fail("\"" + tag + "\" is not visible");
  const klui::Rect& frame = node->frame();
  // A node with zero width or height has no middle to aim at; otherwise x=10 with width 40 gives a
  // middle at x=30.
  if (frame.width <= 0 || frame.height <= 0) return ctx.Fail("\"" + tag + "\" has no area");
  *at = QPointF(frame.x + frame.width / 2, frame.y + frame.height / 2);
  return true;
}

// The tag of the topmost button at a point: "" when it has none, null
// when no button is there.
Json ButtonTagAt(klui::WidgetCanvas* canvas, const QPointF& at) {
  const klui::ButtonView* button = canvas ? canvas->ButtonAt(at) : nullptr;
  return button ? Json(button->Tag()) : Json();
}

}  // namespace

StepPlay DeclarativeSteps::ReadClickTag(StepFields& f) {
  const std::string as = f.Text("as");
  const std::string tag = f.Text("tag");
  if (f.ok() && tag.empty()) f.Fail("field \"tag\": expected a semantics tag", "tag");
  f.Needs(kShownNames, as, "as");
  return [as, tag](StepContext& ctx) {
    if (!ctx.NeedWidgets()) return false;
    QPointer<klui::WidgetCanvas> canvas = ShownCanvas(ctx, as);
    if (!canvas) return false;
    QPointF at;
    if (!NodeMiddle(ctx, canvas, as, tag, &at)) return false;
    // What the pointer meets there: the topmost button, maybe another.
    const Json hit = ButtonTagAt(canvas, at);
    // The hit is read before any event because the click may take the canvas away, and each later
    // event is sent only while the QPointer still holds the canvas.
    SendMouse(canvas, QEvent::MouseMove, at, Qt::NoButton);
    if (canvas) SendMouse(canvas, QEvent::MouseButtonPress, at, Qt::LeftButton);
    // The click may take the canvas away.
    if (canvas) SendMouse(canvas, QEvent::MouseButtonRelease, at, Qt::NoButton);
    ctx.Result({{"as", as},
                {"tag", tag},
                {"at", {Rounded(at.x()), Rounded(at.y())}},
                {"hit", hit}});
    return true;
  };
}

StepPlay DeclarativeSteps::ReadPointerOnCanvas(StepFields& f) {
  const std::string as = f.Text("as");
  f.Needs(kShownNames, as, "as");
  f.OneOf("tag", "at");
  // With "tag", the point comes from NodeMiddle and x and y are not used.
  const bool has_tag = f.Has("tag");
  const std::string tag = has_tag ? f.Text("tag") : std::string();
  if (f.ok() && has_tag && tag.empty()) f.Fail("field \"tag\": expected a semantics tag", "tag");
  int x = 0;
  int y = 0;
  f.Point("at", &x, &y);
  return [as, has_tag, tag, x, y](StepContext& ctx) {
    if (!ctx.NeedWidgets()) return false;
    QPointer<klui::WidgetCanvas> canvas = ShownCanvas(ctx, as);
    if (!canvas) return false;
    QPointF at(x, y);
    if (has_tag && !NodeMiddle(ctx, canvas, as, tag, &at)) return false;
    // The point must lie inside the canvas's rectangle; the message quotes x and y as given, even
    // when the point came from a tag.
    if (!QRectF(canvas->rect()).contains(at)) {
      return ctx.Fail("(" + std::to_string(x) + ", " + std::to_string(y) + ") lies outside \"" +
                      as + "\"");
    }
    // A native view over the canvas takes the pointer there.
    QWidget* target = canvas->childAt(at.toPoint());
    if (!target) target = canvas;
    // Turns the canvas point into the target's own coordinates: a child at (20, 10) receives the
    // canvas point (25, 15) as (5, 5).
    const QPointF local = at - QPointF(target->mapTo(canvas, QPoint(0, 0)));
    // The context keeps the widget the pointer is over across steps; MovePointer is given it, and
    // the cursor below is read from it.
    QPointer<QWidget>* over = ctx.views().pointer();
    host::qtkit::MovePointer(target, local, over);
    Json result = {{"as", as}};
    if (has_tag) result["tag"] = tag;
    result["at"] = {Rounded(at.x()), Rounded(at.y())};
    result["hover"] = ButtonTagAt(canvas, at);
    // The cursor is null when no widget is under the pointer.
    result["cursor"] = *over ? Json(host::qtkit::CursorShapeName((*over)->cursor().shape()))
                             : Json();
    ctx.Result(std::move(result));
    return true;
  };
}

void DeclarativeSteps::WaitForPictures(StepContext& ctx) {
  // Requests go out to every shown canvas before any waiting starts.
  for (const std::string& as : ctx.views().Names(kShownNames)) {
    ShownContribution* shown = ctx.views().shown(as);
    if (shown && shown->canvas()) shown->canvas()->RequestPictures();
  }
  auto loading = [&ctx] {
    for (const std::string& as : ctx.views().Names(kShownNames)) {
      ShownContribution* shown = ctx.views().shown(as);
      if (shown && shown->canvas() && shown->canvas()->pictures_loading() > 0) return true;
    }
    return false;
  };
  QElapsedTimer waited;
  waited.start();
  // Gives up after kMaxPictureWaitMs without failing the step; each round handles events for up to
  // 5 ms, which lets the loopback fetches on this thread move forward, then sleeps 1 ms.
  while (loading() && waited.elapsed() < kMaxPictureWaitMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(1);
  }
}

}  // namespace testing
}  // namespace host
