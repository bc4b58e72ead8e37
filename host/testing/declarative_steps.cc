#include "host/testing/declarative_steps.h"

#include <QLayout>
#include <QWidget>

#include <cmath>
#include <string>

#include "host/klui/view_inspector.h"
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
      if (window->layout()) window->layout()->activate();
    }
    shown->LayOutDeclarative(width >= 0 ? static_cast<double>(width) : std::nan(""));
    Json result = {{"as", as}, {"tag", tag}};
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
