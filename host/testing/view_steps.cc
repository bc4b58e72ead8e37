/*
 * Turns scenario steps about views into plays. Each Read function checks a step's fields when the
 * scenario is read, declares the names the step makes, needs or drops, and returns a closure that
 * acts on the running module through the StepContext. ViewSteps keeps what those plays leave
 * behind: extensions built with their view models (built_), contributions shown (shown_), a host
 * window made on first need with its animation clock, and whether the module's Qt UI is loaded.
 * Plays report through ctx.Result and name objects by the trace's fresh and view-model serials,
 * never by address. FinishContributions, FinishQtUi and DropWindow take this state down at the end
 * of a run.
 */
#include "host/testing/view_steps.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include <iterator>

#include "framework/extension/extension.h"
#include "framework/module/module_runtime.h"
#include "framework/view_model/view_model.h"
#include "host/common/run_observer.h"
#include "host/framework/alert_control.h"
#include "host/framework/module_service_control.h"
#include "host/framework/view_model_control.h"
#include "host/qtkit/qtkit_control.h"
#include "host/qtkit/widget_kit_control.h"
#include "host/testing/container_helper.h"
#include "host/testing/declarative_steps.h"
#include "host/testing/lifecycle_steps.h"
#include "host/testing/trace_recorder.h"

namespace host {
namespace testing {
namespace {

using Json = nlohmann::ordered_json;
using base::variant::Variant;

// A widget named by `object` and, with `at`, a point of it ([x, y] in its
// own coordinates), as the click and pointer steps read them.
struct ObjectPoint {
  // Looked up by object name among the application's widgets when the step plays.
  std::string object;
  // Tells an absent "at" apart from an explicit [0, 0], since `at` stays (0, 0) in both cases.
  bool has_at = false;
  QPoint at;

  // An empty name fails only while no earlier field has failed, so the step keeps its first error.
  static ObjectPoint Read(StepFields& f) {
    ObjectPoint p;
    p.object = f.Text("object");
    if (f.ok() && p.object.empty())
      f.Fail("field \"object\": expected an object name", "object");
    p.has_at = f.Has("at");
    int x = 0;
    int y = 0;
    f.Point("at", &x, &y);
    p.at = QPoint(x, y);
    return p;
  }

  // The widget a pointer at the point (the named widget's centre without
  // one) is over: the topmost visible child there that takes the mouse, or
  // the named widget; *local is the point in its coordinates. Null, with
  // the step failed, when the named widget is missing or hidden or the
  // point lies outside it.
  QWidget* Under(StepContext& ctx, QPoint* point, QPoint* local) const {
    const QString name = QString::fromStdString(object);
    QWidget* named = host::qtkit::FindWidgetByName(name);
    if (!named) return ctx.Fail("no widget named \"" + object + "\""), nullptr;
    if (!named->isVisible()) return ctx.Fail("\"" + object + "\" is not visible"), nullptr;
    *point = has_at ? at : named->rect().center();
    // The point just chosen is `at` when given, else the rect's centre: a 100 by 40 widget gives
    // (49, 19), because QRect's right and bottom edges are 99 and 39.
    QWidget* target = host::qtkit::FindWidgetAt(name, *point, local);
    if (!target) {
      ctx.Fail("(" + std::to_string(point->x()) + ", " + std::to_string(point->y()) +
               ") lies outside \"" + object + "\"");
    }
    return target;
  }
};

// With the window still at this size, a scale-2 screenshot is 1920 by 1280 pixels.
constexpr int kWindowWidth = 960;
// How long a screenshot on a real display waits for the window to settle.
constexpr uint64_t kSettleMs = 800;
constexpr int kWindowHeight = 640;
// The largest device pixel ratio a screenshot renders at.
constexpr int kMaxShotScale = 4;

}  // namespace

ViewSteps::ViewSteps() = default;
ViewSteps::~ViewSteps() = default;

// Maps each step kind to the reader that checks its fields and builds its play. The table is
// allocated once and never destroyed, so it stays valid even in code that runs at exit.
const std::vector<StepKind>& ViewSteps::Kinds() {
  static const auto* kinds = new std::vector<StepKind>{
      {"build_extension", &ReadBuildExtension},
      {"release", &ReadRelease},
      {"load_qt_ui", &ReadLoadQtUi},
      {"unload_qt_ui", &ReadUnloadQtUi},
      {"show", &ReadShow},
      {"hide", &ReadHide},
      {"view_action", &ReadViewAction},
      {"alert_answer", &ReadAlertAnswer},
      {"lifecycle", &ReadLifecycle},
      {"click", &ReadClick},
      {"pointer", &ReadPointer},
      {"finish_animations", &ReadFinishAnimations},
      {"screenshot", &ReadScreenshot},
  };
  return *kinds;
}

// Lists the names now live in one name space, in the order they were made. Any other space gives
// an empty list.
std::vector<std::string> ViewSteps::Names(const std::string& space) const {
  std::vector<std::string> names;
  if (space == kShownNames) {
    for (const auto& [as, shown] : shown_) names.push_back(as);
  } else if (space == kBuiltNames) {
    for (const auto& [as, built] : built_) names.push_back(as);
  }
  return names;
}

// Linear search by name; null when nothing is shown under `name`.
ShownContribution* ViewSteps::shown(const std::string& name) const {
  for (const auto& [as, shown] : shown_) {
    if (as == name) return shown.get();
  }
  return nullptr;
}

void ViewSteps::SyncVisibility() {
  for (auto& [as, shown] : shown_) shown->SyncVisibility();
}

// Makes the animation clock and the window independently on first need, so a later call reuses
// both. The vertical layout is where ReadShow stacks each contribution's frame, in the order they
// are shown.
QWidget* ViewSteps::EnsureWindow() {
  if (!animation_clock_) animation_clock_ = std::make_unique<host::qtkit::ManualAnimationClock>();
  if (!window_) {
    // The host's own window, there before anything of a module's is shown.
    const host::ScopedStandInWork stand_in;
    window_ = std::make_unique<QWidget>();
    window_->setObjectName("host_window");
    window_->resize(kWindowWidth, kWindowHeight);
    new QVBoxLayout(window_.get());
    window_->show();
  }
  return window_.get();
}

// The view model is released first; the extension then hears OnUninit before it is freed. Every
// entry kept in built_ has a non-null extension, because ReadBuildExtension fails before keeping
// one without it.
void ViewSteps::Drop(Built& built) {
  built.view_model.reset();
  built.extension->OnUninit();
  built.extension.reset();
}

// Undoes the run's views newest first, with each hide traced as its own step marked "cleanup". A
// single release step covers all built entries, and it is traced only when there are any.
void ViewSteps::FinishContributions(StepContext& ctx) {
  for (auto it = shown_.rbegin(); it != shown_.rend(); ++it) {
    ctx.trace().Step("hide", {{"as", it->first}, {"cleanup", true}});
    it->second->Hide();
  }
  shown_.clear();
  if (!built_.empty()) ctx.trace().Step("release", {{"cleanup", true}});
  for (auto it = built_.rbegin(); it != built_.rend(); ++it) Drop(it->second);
  built_.clear();
}

// Unloads only while the module library is still open. The flag is cleared either way, so a second
// call does nothing.
void ViewSteps::FinishQtUi(StepContext& ctx) {
  if (qt_ui_loaded_ && ctx.lifecycle().library_open()) {
    ctx.trace().Step("unload_qt_ui", {{"cleanup", true}});
    host::UnloadQtUi(ctx.module());
  }
  qt_ui_loaded_ = false;
}

void ViewSteps::DropWindow() {
  window_.reset();
  animation_clock_.reset();
}

// At read time the name defaults to the extension id and is declared in the built space, so later
// steps can need it.
StepPlay ViewSteps::ReadBuildExtension(StepFields& f) {
  const std::string id = f.Text("extension");
  const Json* given = f.Object("params", /*required=*/false);
  const Json params = given ? *given : Json();
  const std::string as = f.Text("as", id);
  f.Makes(kBuiltNames, as);
  return [id, params, as](StepContext& ctx) {
    ViewSteps& self = ctx.views();
    // Names must be unique, so a second build under the same name fails before anything is built.
    if (!ctx.NeedRuntime()) return false;
    for (const auto& [name, built] : self.built_) {
      if (name == as) return ctx.Fail("\"" + as + "\" is built already");
    }
    framework::extension::IExtensionProvider* extensions =
        ctx.runtime()->GetExtensionProvider();
    framework::IViewModelProvider* view_models = ctx.runtime()->GetViewModelProvider();
    if (!extensions) return ctx.Fail("the runtime has no extension provider");
    if (!view_models) return ctx.Fail("the runtime has no view-model provider");
    Built built;
    // Params that are absent, or not an object, reach the extension as an empty map.
    built.extension = extensions->BuildExtension(
        {id, params.is_object() ? ToVariant(params) : Variant::EmptyMap()});
    if (!built.extension) return ctx.Fail("no extension for " + id);
    const Variant item = built.extension->GetItem();
    const int type = built.extension->GetViewModelType();
    built.view_model = view_models->BuildViewModel(type);
    // The extension gets a fresh serial on every build, even when the same id is built again.
    const int extension_serial = ctx.FreshSerial();
    const Json view_model_serial =
        built.view_model ? Json(ctx.trace().ViewModelSerialOf(
                               host::ViewModelSerial(built.view_model.get())))
                         : Json(nullptr);
    // Recorded before the view-model check, so a failed build still shows the extension's item and
    // type, with "view_model" null.
    ctx.Result({{"as", as},
                {"extension", extension_serial},
                {"item", ToJson(item)},
                {"view_model_type", type},
                {"view_model", view_model_serial}});
    // The extension is uninitialized here; `built` frees it on return, since it is never kept.
    if (!built.view_model) {
      built.extension->OnUninit();
      return ctx.Fail("no view model of type " + std::to_string(type));
    }
    self.built_.emplace_back(as, std::move(built));
    return true;
  };
}

// With "as" only that name is released; without it every built entry goes, newest first.
StepPlay ViewSteps::ReadRelease(StepFields& f) {
  const bool one = f.Has("as");
  const std::string as = f.Text("as", "");
  if (one) {
    f.Needs(kBuiltNames, as, "as");
    f.Drops(kBuiltNames, as);
  } else {
    f.DropsAll(kBuiltNames);
  }
  return [one, as](StepContext& ctx) {
    ViewSteps& self = ctx.views();
    Json released = Json::array();
    for (auto it = self.built_.rbegin(); it != self.built_.rend();) {
      if (one && it->first != as) {
        ++it;
        continue;
      }
      Drop(it->second);
      released.push_back(it->first);
      // Erasing through a reverse iterator. With [a, b, c] and `it` on c, next(it).base() points
      // at c. Erase returns end(), and the reverse iterator made from it points at b, so the walk
      // goes on toward the front.
      it = decltype(it)(self.built_.erase(std::next(it).base()));
    }
    // A release of everything succeeds even when nothing was built. A named release that finds
    // nothing fails.
    if (one && released.empty()) return ctx.Fail("nothing is built as \"" + as + "\"");
    ctx.Result({{"released", std::move(released)}});
    return true;
  };
}

StepPlay ViewSteps::ReadLoadQtUi(StepFields&) {
  return [](StepContext& ctx) {
    ViewSteps& self = ctx.views();
    if (!ctx.NeedRuntime() || !ctx.NeedWidgets()) return false;
    // Registrations from index `before` on are taken as this load's: with 3 before and 5 after,
    // entries 3 and 4 are reported as {point, id}.
    const size_t before = host::qtkit::ViewFuncRegistrations().size();
    if (!host::LoadQtUi(ctx.module(), ctx.runtime()))
      return ctx.Fail("the module registered no Qt UI");
    self.qt_ui_loaded_ = true;
    Json views = Json::array();
    const auto registrations = host::qtkit::ViewFuncRegistrations();
    for (size_t i = before; i < registrations.size(); ++i) {
      views.push_back(
          {{"point", registrations[i].point}, {"id", registrations[i].extension_id}});
    }
    ctx.Result({{"views", std::move(views)}});
    return true;
  };
}

StepPlay ViewSteps::ReadUnloadQtUi(StepFields&) {
  return [](StepContext& ctx) {
    // Unlike loading, this needs no runtime check. The loaded flag is cleared only when the host
    // found UI to unload.
    if (!host::UnloadQtUi(ctx.module())) return ctx.Fail("the module registered no Qt UI");
    ctx.views().qt_ui_loaded_ = false;
    return true;
  };
}

// The view kind defaults to "qt". Only "declarative" reads a widget name, and any other value
// fails the step at read time.
StepPlay ViewSteps::ReadShow(StepFields& f) {
  Contribution c;
  c.point = f.Text("point");
  c.extension_id = f.Text("extension");
  const Json* given = f.Object("params", /*required=*/false);
  const Json params = given ? *given : Json();
  const std::string view = f.Text("view", "qt");
  if (view == "declarative") {
    c.view = ContributionView::kDeclarative;
    c.widget = f.Text("widget");
  } else if (view == "none") {
    c.view = ContributionView::kNone;
  } else if (view != "qt") {
    f.Fail("field \"view\": expected \"qt\" or \"declarative\", or \"none\" for no view",
           "view");
  }
  const std::string as = f.Text("as", c.extension_id);
  f.Makes(kShownNames, as);
  return [c, params, as](StepContext& ctx) {
    ViewSteps& self = ctx.views();
    // A contribution without a view makes no widget and needs no window.
    const bool widgets = c.view != ContributionView::kNone;
    // With view "none" the window is never made, and widgets are not required.
    if (!ctx.NeedRuntime() || (widgets && !ctx.NeedWidgets())) return false;
    if (self.shown(as)) return ctx.Fail("\"" + as + "\" is shown already");
    Contribution contribution = c;
    // Params replace the contribution's default only when they form an object.
    if (params.is_object()) contribution.params = ToVariant(params);
    QWidget* window = widgets ? self.EnsureWindow() : nullptr;
    ContainerHelper containers(ctx.runtime());
    std::string error;
    std::unique_ptr<ShownContribution> shown = containers.Show(contribution, window, &error);
    if (!shown) return ctx.Fail(error);
    // Frames are added to the host window's vertical layout, so contributions appear top to bottom
    // in show order.
    if (shown->frame()) window->layout()->addWidget(shown->frame());
    const int extension_serial = ctx.FreshSerial();
    Json result = {{"as", as}, {"extension", extension_serial},
                   {"view_model", ctx.trace().ViewModelSerialOf(shown->view_model_serial())}};
    // A fresh serial is drawn only when the contribution has a view object, so serials stay dense
    // across shows without one.
    if (shown->view()) result["view"] = ctx.FreshSerial();
    // The widget field echoes the requested widget name, not an object of the host.
    if (shown->widget()) result["widget"] = contribution.widget;
    result["frame"] =
        shown->frame() ? Json(shown->frame()->objectName().toStdString()) : Json(nullptr);
    result["visible"] = shown->visible();
    ctx.Result(std::move(result));
    self.shown_.emplace_back(as, std::move(shown));
    return true;
  };
}

StepPlay ViewSteps::ReadHide(StepFields& f) {
  const std::string as = f.Text("as");
  f.Needs(kShownNames, as, "as");
  f.Drops(kShownNames, as);
  return [as](StepContext& ctx) {
    ViewSteps& self = ctx.views();
    for (auto it = self.shown_.begin(); it != self.shown_.end(); ++it) {
      if (it->first != as) continue;
      // Hidden before it is erased, because erasing destroys the contribution. Only the first
      // entry with this name is touched.
      it->second->Hide();
      self.shown_.erase(it);
      return true;
    }
    return ctx.Fail("nothing is shown as \"" + as + "\"");
  };
}

// A shown contribution wins over a built entry of the same name. Serial 0 means the name was found
// in neither list.
framework::ViewModel* ViewSteps::ViewModelOf(StepContext& ctx, const std::string& as) const {
  int serial = 0;
  if (ShownContribution* contribution = shown(as)) {
    serial = contribution->view_model_serial();
  } else {
    for (const auto& [name, built] : built_) {
      if (name == as) serial = host::ViewModelSerial(built.view_model.get());
    }
    if (serial == 0) return ctx.Fail("nothing is shown or built as \"" + as + "\""), nullptr;
  }
  // The serial can outlive its view model, so the lookup may come back empty and the step fails.
  framework::ViewModel* view_model = host::FindViewModel(serial);
  if (!view_model) ctx.Fail("the view model of \"" + as + "\" is gone");
  return view_model;
}

StepPlay ViewSteps::ReadViewAction(StepFields& f) {
  const std::string as = f.Text("as");
  const int action = static_cast<int>(f.Id("action", kMinInt32, kMaxInt32));
  // A payload given as JSON null still counts as a payload and is sent as a null variant. An
  // absent payload sends a null pointer.
  const Json* given = f.Value("payload");
  const bool has_payload = given != nullptr;
  const Json payload = given ? *given : Json();
  f.NeedsEither(kShownNames, kBuiltNames, as, "as");
  return [as, action, has_payload, payload](StepContext& ctx) {
    framework::ViewModel* view_model = ctx.views().ViewModelOf(ctx, as);
    if (!view_model) return false;
    const Variant value = has_payload ? ToVariant(payload) : Variant();
    const std::string refused = host::SendViewAction(host::ViewModelSerial(view_model), action,
                                                     has_payload ? &value : nullptr);
    // The host answers with a non-empty text when it refuses the action, and that text becomes the
    // step's error.
    if (!refused.empty()) return ctx.Fail(refused);
    return true;
  };
}

// The latest alert still waiting, as the user would answer it.
StepPlay ViewSteps::ReadAlertAnswer(StepFields& f) {
  const int button = static_cast<int>(f.Integer("button", kMinInt32, kMaxInt32));
  return [button](StepContext& ctx) {
    // Zero means no alert is open. The content is looked up among the shown alerts before the
    // answer goes in; the last match wins, and it stays empty when none matches.
    const int64_t alert_id = host::LatestOpenAlert();
    if (alert_id == 0) return ctx.Fail("no alert is waiting for an answer");
    std::string content;
    for (const host::AlertShown& alert : host::ShownAlerts()) {
      if (alert.alert_id == alert_id) content = alert.content;
    }
    const std::string refused = host::AnswerAlert(alert_id, button);
    if (!refused.empty()) return ctx.Fail(refused);
    ctx.Result({{"content", content}, {"button", button}});
    return true;
  };
}

StepPlay ViewSteps::ReadLifecycle(StepFields& f) {
  const std::string as = f.Text("as");
  // The read-time range admits six values, each cast directly to ViewLifecycle.
  const int to = static_cast<int>(f.Integer("to", 0, 5));
  f.NeedsEither(kShownNames, kBuiltNames, as, "as");
  return [as, to](StepContext& ctx) {
    framework::ViewModel* view_model = ctx.views().ViewModelOf(ctx, as);
    if (!view_model) return false;
    // The host's answer is the step's error: a view model that was never
    // attached, or a transition its state does not allow, hears nothing.
    const std::string refused =
        host::ReportViewLifecycle(view_model, static_cast<framework::ViewLifecycle>(to));
    if (!refused.empty()) return ctx.Fail(refused);
    return true;
  };
}

StepPlay ViewSteps::ReadClick(StepFields& f) {
  // A "tag" hands the whole step over to the declarative reader.
  if (f.Has("tag")) return DeclarativeSteps::ReadClickTag(f);
  // With "at" the widget there gets the click (a picture or a button
  // without a name of its own).
  const ObjectPoint named = ObjectPoint::Read(f);
  return [named](StepContext& ctx) {
    if (!ctx.NeedWidgets()) return false;
    const std::string& object = named.object;
    const QString name = QString::fromStdString(object);
    if (named.has_at) {
      QPoint at;
      QPoint local;
      QPointer<QWidget> target = named.Under(ctx, &at, &local);
      if (!target) return false;
      if (!target->isEnabled()) return ctx.Fail("the widget there is disabled");
      // Class and name are read before the click, because the click's handlers may delete the
      // widget.
      const std::string class_name = target->metaObject()->className();
      const std::string hit = target->objectName().toStdString();
      host::qtkit::ClickWidgetAt(target, local);
      ctx.Result({{"object", object},
                  {"at", {at.x(), at.y()}},
                  {"class", class_name},
                  {"hit", hit}});
      return true;
    }
    QPointer<QWidget> target;
    // The first top-level widget that has this name itself, or has a descendant with it, supplies
    // the target.
    for (QWidget* top : QApplication::topLevelWidgets()) {
      target = top->objectName() == name ? top : top->findChild<QWidget*>(name);
      if (target) break;
    }
    if (!target) return ctx.Fail("no widget named \"" + object + "\"");
    if (!target->isVisible()) return ctx.Fail("\"" + object + "\" is not visible");
    if (!target->isEnabled()) return ctx.Fail("\"" + object + "\" is disabled");
    const std::string class_name = target->metaObject()->className();
    const QPoint center = target->rect().center();
    // Press and release go to the widget's centre, sent synchronously with sendEvent. The release
    // carries no buttons, because none is held once it is over.
    QMouseEvent press(QEvent::MouseButtonPress, center, target->mapToGlobal(center),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    // The press may have taken the widget away.
    if (target) {
      QMouseEvent release(QEvent::MouseButtonRelease, center, target->mapToGlobal(center),
                          Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
      QCoreApplication::sendEvent(target, &release);
    }
    ctx.Result({{"object", object}, {"class", class_name}});
    return true;
  };
}

StepPlay ViewSteps::ReadPointer(StepFields& f) {
  // An "as" names a declarative canvas, so the step goes to the declarative reader.
  if (f.Has("as")) return DeclarativeSteps::ReadPointerOnCanvas(f);
  if (f.Has("leave")) {
    // "leave" must be true, and an earlier failure takes precedence over this one.
    if (!f.Flag("leave") && f.ok()) f.Fail("field \"leave\": expected true", "leave");
    if (f.ok() && (f.Has("object") || f.Has("at")))
      f.Fail("\"leave\" takes no \"object\" or \"at\"");
    return [](StepContext& ctx) {
      if (!ctx.NeedWidgets()) return false;
      // The widget under the pointer is kept across steps, so one move's target is the next
      // leave's "left".
      QPointer<QWidget>* over = ctx.views().pointer();
      QPointer<QWidget> was = *over;
      Json result = {{"left", was ? Json(was->objectName().toStdString()) : Json()}};
      host::qtkit::LeavePointer(over);
      // What the widget shows once the pointer has gone: its own leave may
      // have reset it.
      if (was) result["cursor"] = host::qtkit::CursorShapeName(was->cursor().shape());
      ctx.Result(std::move(result));
      return true;
    };
  }
  const ObjectPoint named = ObjectPoint::Read(f);
  return [named](StepContext& ctx) {
    if (!ctx.NeedWidgets()) return false;
    QPoint point;
    QPoint local;
    QWidget* target = named.Under(ctx, &point, &local);
    if (!target) return false;
    // Moving updates *over to the widget now under the pointer. The result reports that widget,
    // which can differ from `target`.
    QPointer<QWidget>* over = ctx.views().pointer();
    host::qtkit::MovePointer(target, local, over);
    Json result = {{"object", named.object}, {"at", {point.x(), point.y()}}};
    // A handler may have taken the widget away.
    if (QWidget* under = *over) {
      result["hit"] = under->objectName().toStdString();
      result["class"] = under->metaObject()->className();
      result["cursor"] = host::qtkit::CursorShapeName(under->cursor().shape());
    } else {
      result["hit"] = nullptr;
    }
    ctx.Result(std::move(result));
    return true;
  };
}

StepPlay ViewSteps::ReadFinishAnimations(StepFields&) {
  return [](StepContext& ctx) {
    ViewSteps& self = ctx.views();
    // Sums the animations finished on the host window (0 without one) and on each shown
    // contribution's view object.
    int finished = self.window_ ? host::qtkit::FinishAnimations(self.window_.get()) : 0;
    for (auto& [as, shown] : self.shown_)
      finished += host::qtkit::FinishAnimations(shown->view_object());
    ctx.Result({{"finished", finished}});
    return true;
  };
}

StepPlay ViewSteps::ReadScreenshot(StepFields& f) {
  const std::string file = f.Text("file");
  // The name needs at least one character before ".png", so ".png" alone is rejected.
  const bool png = file.size() > 4 && file.compare(file.size() - 4, 4, ".png") == 0;
  if (f.ok() && (!png || file.find('/') != std::string::npos))
    f.Fail("field \"file\": expected a file name ending in .png, without a directory", "file");
  const int scale = static_cast<int>(f.Integer("scale", 1, kMaxShotScale, 1));
  return [file, scale](StepContext& ctx) {
    if (!ctx.NeedWidgets()) return false;
    // Makes the window if needed, so a shot with nothing shown still gives the empty host window.
    QWidget* window = ctx.views().EnsureWindow();
    DeclarativeSteps::WaitForPictures(ctx);
    QCoreApplication::processEvents();
    // On a real display the window is left to settle (animations end, the
    // window system draws it), and then taken as the display shows it.
    if (ctx.options().real_time) WaitOnEventLoop(kSettleMs);
    const std::string& shots = ctx.options().shots_dir;
    const QString dir = QString::fromStdString(shots);
    if (!QDir().mkpath(dir)) return ctx.Fail("cannot make the directory " + shots);
    QPixmap shot;
    // Above scale 1 the window renders into a pixmap of scale times its size, at that device pixel
    // ratio. The transparent fill stays wherever the window and its children paint nothing.
    if (scale != 1) {
      // As a screen of that ratio would show it: every widget paints at it.
      shot = QPixmap(window->size() * scale);
      shot.setDevicePixelRatio(scale);
      shot.fill(Qt::transparent);
      window->render(&shot, QPoint(), QRegion(),
                     QWidget::DrawWindowBackground | QWidget::DrawChildren);
    } else if (ctx.options().real_time && window->windowHandle() && window->screen()) {
      // Grabbing from the screen needs a native window handle and a screen. A null result falls
      // back to grab below.
      shot = window->screen()->grabWindow(window->winId());
    }
    if (shot.isNull()) shot = window->grab();
    const QString path = QDir(dir).filePath(QString::fromStdString(file));
    if (!shot.save(path, "PNG")) return ctx.Fail("cannot write " + path.toStdString());
    // Width and height are in pixels of the saved file: scale 2 on a 960 by 640 window gives 1920
    // by 1280.
    ctx.Result({{"file", file}, {"width", shot.width()}, {"height", shot.height()}});
    return true;
  };
}

}  // namespace testing
}  // namespace host
