/*
 * Implements the native_view and native_click scenario steps and keeps the native views they make,
 * by name. Each reader checks its fields at read time and returns a closure that plays later
 * against a StepContext, reaching this object through ctx.native_views(). native_view drops any
 * view of the same name, creates the view inside a fresh NativeContainerView through the factory,
 * traces its events, applies properties, measures and places it, and adds the container to the
 * host window; native_click sends a press and a release to the view's widget. Drop and Finish
 * delete views and containers, Finish newest first.
 */
#include "host/testing/native_view_steps.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include "host/klui/native_container_view.h"
#include "host/testing/trace_recorder.h"
#include "host/testing/view_steps.h"
#include "klui/color.h"
#include "klui/kl_qt_abstract_view.h"
#include "klui/kl_qt_view_customizable_factory.h"
#include "klui/native_view.h"

namespace host {
namespace testing {
namespace {

using Json = nlohmann::ordered_json;
using base::variant::Variant;

// An end longer than the text gives false before compare could be handed an out-of-range position.
bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A colour may be written as "#RRGGBB" or "#AARRGGBB": it travels as the
// 32-bit value a declarative colour does. A path names a file beside the
// scenario.
Variant PropertyValue(const StepContext& ctx, const std::string& name, const Json& value) {
  // Any string property whose name ends in _color is parsed, with Color(0) passed as Parse's
  // fallback.
  if (EndsWith(name, "_color") && value.is_string())
    return klui::Color::Parse(value.get<std::string>(), klui::Color(0)).ToVariant();
  // An empty path string is not resolved and goes on to ToVariant unchanged.
  if (EndsWith(name, "_path") && value.is_string() && !value.get<std::string>().empty())
    return Variant(ctx.ScenarioFile(value.get<std::string>()));
  return ToVariant(value);
}

}  // namespace

NativeViewSteps::NativeViewSteps() = default;
NativeViewSteps::~NativeViewSteps() = default;

const std::vector<StepKind>& NativeViewSteps::Kinds() {
  // Allocated once and never freed, so the reference Kinds returns stays valid even during static
  // teardown.
  static const auto* kinds = new std::vector<StepKind>{
      {"native_view", &ReadNativeView},
      {"native_click", &ReadNativeClick},
  };
  return *kinds;
}

std::vector<std::string> NativeViewSteps::Names() const {
  std::vector<std::string> names;
  // Names come in the order the views were made; the scenario player seeds the native name space
  // with them before reading steps.
  for (const auto& [as, held] : held_) names.push_back(as);
  return names;
}

// A linear search suffices and finds the only match, since native_view drops an old view before
// adding one under the same name.
NativeViewSteps::Held* NativeViewSteps::Find(const std::string& as) {
  for (auto& [name, held] : held_) {
    if (name == as) return &held;
  }
  return nullptr;
}

void NativeViewSteps::Drop(const std::string& as) {
  for (auto it = held_.begin(); it != held_.end(); ++it) {
    if (it->first != as) continue;
    // The entry is moved out and erased before anything is deleted, so held_ no longer names a
    // view whose destructor is running.
    Held gone = std::move(it->second);
    held_.erase(it);
    // The view first: its widget is the container's child.
    if (gone.widget || !gone.view->AsQtAbstractView()) delete gone.view;
    // data() is null when Qt already destroyed the container, and deleting null does nothing.
    delete gone.container.data();
    return;
  }
}

void NativeViewSteps::Finish(StepContext& ctx) {
  // Takes from the back, so views go in the reverse of their making, each traced as a cleanup step
  // before it is dropped.
  while (!held_.empty()) {
    const std::string as = held_.back().first;
    ctx.trace().Step("native_view_drop", {{"as", as}, {"cleanup", true}});
    Drop(as);
  }
}

StepPlay NativeViewSteps::ReadNativeView(StepFields& f) {
  const std::string as = f.Text("as");
  // Fails only when no earlier field has failed, so the first error is the one reported.
  if (f.ok() && as.empty()) f.Fail("field \"as\": expected a name", "as");
  const std::string type = f.Text("type");
  if (f.ok() && type.empty()) f.Fail("field \"type\": expected a view type", "type");
  const Json* properties = f.Object("properties", /*required=*/false);
  const Json given = properties ? *properties : Json::object();
  const int width = static_cast<int>(f.Integer("width", 0, 4096));
  const int height = static_cast<int>(f.Integer("height", 0, 4096));
  // Records that this step makes the name in the native space, so later steps that need it pass
  // the name check at read time.
  f.Makes(kNativeNames, as);
  // Fields are captured by value because the closure plays after reading has finished.
  return [as, type, given, width, height](StepContext& ctx) {
    if (!ctx.NeedWidgets()) return false;
    NativeViewSteps& self = ctx.native_views();
    // A view made again under its name replaces the earlier one.
    self.Drop(as);
    // The container stays owned by the unique_ptr until the view exists, so a failed Create frees
    // it when the closure returns.
    auto container = std::make_unique<klui::NativeContainerView>();
    container->setObjectName(QString::fromStdString(as));
    container->setFixedSize(width, height);
    klui::NativeView* view = klui::KLQtViewCustomizableFactory::Instance()->Create(
        type, container.get(), container->TakeSubViewIndex());
    if (!view) return ctx.Fail("no native view is registered for \"" + type + "\"");
    klui::KLQtAbstractView* qt = view->AsQtAbstractView();
    if (qt) qt->PaintWithContentHook();
    // The widget is watched through a QPointer so Drop can tell later whether Qt already destroyed
    // it; a view without a Qt side has a null widget.
    Held& held = self.held_
                     .emplace_back(as, Held{container.release(), view,
                                            qt ? qt->AsQWidget() : nullptr})
                     .second;
    TraceRecorder* trace = &ctx.trace();
    // The handler captures the recorder pointer and the name by value, so every event of this view
    // is traced under this step's name.
    view->SetEventHandler([trace, as](long id, const Variant& args, Variant&) {
      trace->Record({{"kind", "view_event"},
                     {"as", as},
                     {"id", id},
                     {"args", TraceRecorder::VariantToJson(args)}});
    });
    Json applied = Json::array();
    // Properties are applied in the order the JSON object keeps, and each name applied is echoed
    // in the result.
    for (const auto& [name, value] : given.items()) {
      const Variant variant = PropertyValue(ctx, name, value);
      view->ApplyProperty(name, &variant);
      applied.push_back(name);
    }
    // The container fixes the size, as a layout that gives the view its
    // place does.
    const KLDSize size{static_cast<double>(width), static_cast<double>(height)};
    KLDSize measured{-1.0, -1.0};
    // Measure gets the same size as both bounds; measured starts at -1 by -1, so a view that
    // leaves it untouched reports -1 in the result.
    view->Measure(0, size, size, measured);
    view->Place(0, 0, width, height);
    QWidget* window = ctx.views().EnsureWindow();
    // With a box layout the container joins it at the top left; otherwise it is only reparented to
    // the window.
    if (QBoxLayout* layout = qobject_cast<QBoxLayout*>(window->layout())) {
      layout->addWidget(held.container, 0, Qt::AlignLeft | Qt::AlignTop);
    } else {
      held.container->setParent(window);
    }
    held.container->show();
    // Handles pending events so the show and layout are processed before the result is recorded.
    QCoreApplication::processEvents();
    ctx.Result({{"as", as},
                {"type", view->ViewType()},
                {"properties", applied},
                {"measured", {{"width", measured.width}, {"height", measured.height}}}});
    return true;
  };
}

StepPlay NativeViewSteps::ReadNativeClick(StepFields& f) {
  const std::string as = f.Text("as");
  const int x = static_cast<int>(f.Integer("x", 0, 4096));
  const int y = static_cast<int>(f.Integer("y", 0, 4096));
  const std::string button = f.Text("button", "left");
  if (f.ok() && button != "left" && button != "right")
    f.Fail("field \"button\": expected \"left\" or \"right\"", "button");
  // At read time the name must have been made by an earlier step or already be held by the runner.
  f.Needs(kNativeNames, as, "as");
  return [as, x, y, button](StepContext& ctx) {
    if (!ctx.NeedWidgets()) return false;
    Held* held = ctx.native_views().Find(as);
    klui::KLQtAbstractView* qt = held ? held->view->AsQtAbstractView() : nullptr;
    // A QPointer, so a press handler that destroys the widget is noticed before the release is
    // sent.
    QPointer<QWidget> target = qt ? qt->AsQWidget() : nullptr;
    // Covers an unknown name, a view without a Qt side, and one whose widget is gone.
    if (!target) return ctx.Fail("\"" + as + "\" has no Qt widget");
    // What is clicked has been painted.
    target->repaint();
    const Qt::MouseButton pressed = button == "left" ? Qt::LeftButton : Qt::RightButton;
    const QPoint at(x, y);
    // The press carries the button both as its cause and among the buttons held; the release lists
    // no buttons held, as after a real click.
    QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), pressed, pressed,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    if (target) {
      QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), pressed,
                          Qt::NoButton, Qt::NoModifier);
      QCoreApplication::sendEvent(target, &release);
    }
    ctx.Result({{"as", as}, {"x", x}, {"y", y}, {"button", button}});
    return true;
  };
}

}  // namespace testing
}  // namespace host
