/*
 * Lays out a view tree in two walks. Measure narrows each view's bounds by its modifiers, measures
 * content by view kind, and records every size in sizes_ and each child's position inside its
 * parent in offsets_. Place then turns those offsets into absolute frames and places native views.
 * A container's content measure assigns its children's offsets before Measure adds padding and
 * wrap shifts, so that order must hold.
 */
#include "host/klui/layout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "host/klui/content_measure.h"
#include "host/klui/text_metrics.h"
#include "klui/dimension.h"
#include "klui/drawable.h"
#include "klui/layout_values.h"
#include "klui/native_view.h"
#include "klui/text_values.h"

namespace klui {

namespace {

using base::variant::Variant;
using Kind = ModifierElement::Kind;

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr int kNegotiateFromChildren = 2;
constexpr int64_t kWrapHorizontal = 0;
constexpr int64_t kWrapVertical = 1;

struct Constraints {
  double min_w = 0.0;
  double max_w = kInfinity;
  double min_h = 0.0;
  double max_h = kInfinity;
};

struct Size {
  double w = 0.0;
  double h = 0.0;
};

// A NaN value takes the low bound, and an inverted range collapses to low: Clamp(5, 10, 3) gives
// 10.
double Clamp(double value, double low, double high) {
  if (std::isnan(value)) value = low;
  if (high < low) high = low;
  return std::min(std::max(value, low), high);
}

double Bounded(double value) { return std::isfinite(value) ? value : 0.0; }

// Narrows [low, high] to a bound of a size range; a NaN bound is free.
void Narrow(double* low, double* high, double min_bound, double max_bound) {
  // Both bounds are clamped into the old range, so a size range can only tighten it: with [0,
  // 200], bounds 50 and 300 give [50, 200].
  const double old_low = *low;
  const double old_high = *high;
  if (!std::isnan(min_bound)) *low = Clamp(min_bound, old_low, old_high);
  if (!std::isnan(max_bound)) *high = Clamp(max_bound, old_low, old_high);
  if (*high < *low) *high = *low;
}

// Fill fixes a side to a fraction of its finite max: max_w 300 with fraction 0.5 gives min_w =
// max_w = 150. A NaN fraction means 1 and a negative one means 0, raised to the min. An unbounded
// side is left alone.
void ApplyFill(Constraints* c, const KLFill& fill) {
  const bool width = fill.kind == KLFill::kWidth || fill.kind == KLFill::kBoth;
  const bool height = fill.kind == KLFill::kHeight || fill.kind == KLFill::kBoth;
  const double fraction = std::isnan(fill.fraction) ? 1.0 : std::max(0.0, fill.fraction);
  if (width && std::isfinite(c->max_w)) {
    c->min_w = c->max_w = Clamp(c->max_w * fraction, c->min_w, c->max_w);
  }
  if (height && std::isfinite(c->max_h)) {
    c->min_h = c->max_h = Clamp(c->max_h * fraction, c->min_h, c->max_h);
  }
}

// A view without an alignment map gets (-1, -1), which Offset puts at the start and top.
Alignment AlignmentOf(const View* view) {
  const Variant& value = view->PropertyElementValue("alignment");
  return value.IsMap() ? Alignment::From(value) : Alignment(-1.0, -1.0);
}

bool HasAlignment(const View* view) { return view->PropertyElementValue("alignment").IsMap(); }

// Maps a bias in [-1, 1] to a share of the spare room: with room 40, -1 gives 0, 0 gives 20 and 1
// gives 40.
double Offset(double room, double bias) { return room * (Clamp(bias, -1.0, 1.0) + 1.0) / 2.0; }

class LayoutPass {
 public:
  explicit LayoutPass(TextMetrics* texts) : texts_(texts) {}
  Size Measure(View* view, Constraints c, bool negotiating);
  void Place(View* view, double x, double y);

 private:
  Size MeasureContent(View* view, const Constraints& c, bool negotiating);
  Size MeasureText(View* view, const Constraints& c);
  Size MeasureLeaf(View* view, const Constraints& c);
  Size MeasurePicture(View* view, const Constraints& c, bool negotiating);
  Size MeasureStack(View* view, const Constraints& c, bool negotiating);
  Size MeasureLine(View* view, const Constraints& c, bool negotiating, bool horizontal);

  TextMetrics* texts_;
  // A view measured again keeps only its last size, and Place uses that one.
  std::map<const View*, Size> sizes_;
  std::map<const View*, std::pair<double, double>> offsets_;
};

Size LayoutPass::Measure(View* view, Constraints c, bool negotiating) {
  KLPadding padding;
  bool wrap_w = false;
  bool wrap_h = false;
  double wrap_bias_h = -1.0;
  double wrap_bias_v = -1.0;
  const ModifierBase& modifier = view->modifier();
  // Elements apply in order, so a fill after a size uses the narrowed max, while a size after a
  // fill is clamped into the fixed range. Padding from several elements adds up, and each side is
  // at least 0.
  for (size_t i = 0; i < modifier.ElementCount(); ++i) {
    const ModifierElement* element = modifier.ElementAt(i);
    const Variant& value = element->values().empty() ? framework::GetEmptyVariant()
                                                     : element->values().front().current();
    switch (element->kind()) {
      case Kind::kFill:
        ApplyFill(&c, KLFill::From(value));
        break;
      case Kind::kSize: {
        const KLClosedRange<KLDSize> range = KLClosedRange<KLDSize>::From(value);
        Narrow(&c.min_w, &c.max_w, range.min.width, range.max.width);
        Narrow(&c.min_h, &c.max_h, range.min.height, range.max.height);
        break;
      }
      case Kind::kPadding: {
        const KLPadding p = KLPadding::From(value);
        padding.start += std::max(0.0, Bounded(p.start));
        padding.top += std::max(0.0, Bounded(p.top));
        padding.end += std::max(0.0, Bounded(p.end));
        padding.bottom += std::max(0.0, Bounded(p.bottom));
        break;
      }
      case Kind::kWrapContentSize: {
        // A map gives separate vertical and horizontal biases; a plain number is the bias of both
        // sides.
        const double bias = value.IsMap() ? Alignment::From(value).vertical() : value.AsDouble();
        // kWrapVertical wraps only the height, kWrapHorizontal only the width, and any other flags
        // value wraps both.
        if (element->flags() != kWrapVertical) {
          wrap_w = true;
          wrap_bias_h = value.IsMap() ? Alignment::From(value).horizontal() : bias;
        }
        if (element->flags() != kWrapHorizontal) {
          wrap_h = true;
          wrap_bias_v = bias;
        }
        break;
      }
      default:
        break;
    }
  }
  const double pad_w = padding.start + padding.end;
  const double pad_h = padding.top + padding.bottom;
  Constraints inner;
  // Wrapped content may come out smaller than the view's min. The view still takes the min, and
  // the content is aligned in the rest. With max_w 200 and padding 10 on each side, the content
  // gets at most 180.
  inner.min_w = wrap_w ? 0.0 : std::max(0.0, c.min_w - pad_w);
  inner.max_w = std::max(0.0, c.max_w - pad_w);
  inner.min_h = wrap_h ? 0.0 : std::max(0.0, c.min_h - pad_h);
  inner.max_h = std::max(0.0, c.max_h - pad_h);
  const Size content = MeasureContent(view, inner, negotiating);
  const Size size{Clamp(content.w + pad_w, c.min_w, c.max_w),
                  Clamp(content.h + pad_h, c.min_h, c.max_h)};
  // Children sit inside the padding, and a wrapped content at its
  // alignment in what the view must be.
  const double dx = padding.start + (wrap_w ? Offset(size.w - pad_w - content.w, wrap_bias_h) : 0);
  const double dy = padding.top + (wrap_h ? Offset(size.h - pad_h - content.h, wrap_bias_v) : 0);
  // The shift is added to the offsets, not assigned, so it lands on top of what the content
  // measure set.
  for (const std::unique_ptr<View>& child : view->children()) {
    auto& offset = offsets_[child.get()];
    offset.first += dx;
    offset.second += dy;
  }
  sizes_[view] = size;
  return size;
}

Size LayoutPass::MeasureContent(View* view, const Constraints& c, bool negotiating) {
  switch (view->kind()) {
    case ViewKind::kText:
      return MeasureText(view, c);
    case ViewKind::kSpacer:
      return Size{c.min_w, c.min_h};
    case ViewKind::kImage:
    case ViewKind::kComponentImage:
      return MeasurePicture(view, c, negotiating);
    case ViewKind::kRow:
      return MeasureLine(view, c, negotiating, /*horizontal=*/true);
    case ViewKind::kColumn:
      return MeasureLine(view, c, negotiating, /*horizontal=*/false);
    case ViewKind::kWidget:
    case ViewKind::kConditional:
    case ViewKind::kVisibility:
    case ViewKind::kBox:
    case ViewKind::kButton:
      return MeasureStack(view, c, negotiating);
    case ViewKind::kLeaf:
      return MeasureLeaf(view, c);
  }
  return Size{};
}

Size LayoutPass::MeasureText(View* view, const Constraints& c) {
  double pixel_size = 0.0;
  // Without a modifier context or font values, text is measured at pixel size 0 and weight 400.
  // texts_ replaces the default metrics when given.
  int weight = 400;
  if (const ModifierContext* context = view->modifier().modifier_context()) {
    if (!context->font_size.IsEmpty()) pixel_size = context->font_size.Get().value;
    if (!context->font_weight.IsEmpty()) weight = context->font_weight.Get().weight;
  }
  const std::string line = view->Property("text").AsStr();
  const ContentSize text = texts_ ? texts_->Measure(line, pixel_size, weight)
                                  : klui::MeasureText(line, pixel_size, weight);
  return Size{Clamp(text.width, c.min_w, c.max_w), Clamp(text.height, c.min_h, c.max_h)};
}

// The native side measures itself in mode 0 (the size within the bounds);
// an unbounded side reaches it as the largest widget side.
Size LayoutPass::MeasureLeaf(View* view, const Constraints& c) {
  NativeView* native = view->native_view();
  if (!native) return Size{c.min_w, c.min_h};
  constexpr double kLargest = 16777215.0;
  // A NaN or infinite min becomes 0 and an infinite max becomes kLargest, both kept within [0,
  // kLargest].
  auto low = [&](double v) { return std::isfinite(v) ? Clamp(v, 0.0, kLargest) : 0.0; };
  auto high = [&](double v) { return std::isfinite(v) ? Clamp(v, 0.0, kLargest) : kLargest; };
  KLDSize out{-1.0, -1.0};
  native->Measure(0, KLDSize{low(c.min_w), low(c.min_h)}, KLDSize{high(c.max_w), high(c.max_h)},
                  out);
  // The out size starts at -1, so a side the native view leaves unset, negative or NaN makes the
  // view take its min size.
  if (!(out.width >= 0.0) || !(out.height >= 0.0)) return Size{c.min_w, c.min_h};
  return Size{Clamp(out.width, c.min_w, c.max_w), Clamp(out.height, c.min_h, c.max_h)};
}

Size LayoutPass::MeasurePicture(View* view, const Constraints& c, bool negotiating) {
  const bool fixed_w = std::isfinite(c.max_w) && c.min_w == c.max_w;
  const bool fixed_h = std::isfinite(c.max_h) && c.min_h == c.max_h;
  ContentSize own;
  bool known = false;
  // While a box negotiates its size, a picture counts only by its set sizes.
  if (!negotiating || view->kind() == ViewKind::kImage) {
    std::string source;
    if (view->kind() == ViewKind::kComponentImage) {
      source = view->Property("url").AsStr();
      known = ImageSourceSize(source, &own);
      // A component image uses its url's size, or its placeholder drawable's size when that is
      // unknown.
      if (!known) known = ImageSourceSize(Drawable::From(view->Property("placeholder")).source(), &own);
    } else {
      known = ImageSourceSize(Drawable::From(view->Property("drawable")).source(), &own);
    }
  }
  if (!known || own.width <= 0.0 || own.height <= 0.0) return Size{c.min_w, c.min_h};
  if (fixed_w && fixed_h) return Size{c.min_w, c.min_h};
  // One fixed side gives the other by aspect ratio: a 200 by 100 picture at height 50 is 100 wide,
  // then clamped to the width bounds.
  if (fixed_h) return Size{Clamp(c.min_h * own.width / own.height, c.min_w, c.max_w), c.min_h};
  if (fixed_w) return Size{c.min_w, Clamp(c.min_w * own.height / own.width, c.min_h, c.max_h)};
  // Otherwise the picture only shrinks to fit both maxima: 400 by 200 with max_w 100 and no height
  // bound scales by 0.25 to 100 by 50. An infinite max gives an infinite ratio, which drops out of
  // the min.
  const double scale = std::min({1.0, c.max_w / own.width, c.max_h / own.height});
  return Size{Clamp(own.width * scale, c.min_w, c.max_w), Clamp(own.height * scale, c.min_h, c.max_h)};
}

Size LayoutPass::MeasureStack(View* view, const Constraints& c, bool negotiating) {
  // Children get no min, so the box is the largest child on each side, clamped to the box's
  // bounds.
  const Constraints loose{0.0, c.max_w, 0.0, c.max_h};
  const ModifierElement* negotiation = view->FindElement(Kind::kSizeNegotiation);
  const bool from_children = negotiation && !negotiation->values().empty() &&
                             negotiation->values().front().current().AsInt32() ==
                                 kNegotiateFromChildren;
  Size most;
  for (const std::unique_ptr<View>& child : view->children()) {
    // Under from_children the first pass runs as negotiating, so pictures count only their set
    // sizes. The second pass re-measures each child within the box found, using the caller's flag,
    // and its sizes replace the first.
    const Size s = Measure(child.get(), loose, negotiating || from_children);
    most.w = std::max(most.w, s.w);
    most.h = std::max(most.h, s.h);
  }
  const Size box{Clamp(most.w, c.min_w, c.max_w), Clamp(most.h, c.min_h, c.max_h)};
  if (from_children) {
    const Constraints settled{0.0, box.w, 0.0, box.h};
    for (const std::unique_ptr<View>& child : view->children())
      Measure(child.get(), settled, negotiating);
  }
  // A conditional or visibility box with an alignment hands it to children that have none.
  const bool passes_alignment =
      (view->kind() == ViewKind::kConditional || view->kind() == ViewKind::kVisibility) &&
      HasAlignment(view);
  for (const std::unique_ptr<View>& child : view->children()) {
    const Size s = sizes_[child.get()];
    const Alignment at =
        !HasAlignment(child.get()) && passes_alignment ? AlignmentOf(view) : AlignmentOf(child.get());
    offsets_[child.get()] = {Offset(box.w - s.w, at.horizontal()),
                             Offset(box.h - s.h, at.vertical())};
  }
  return box;
}

Size LayoutPass::MeasureLine(View* view, const Constraints& c, bool negotiating, bool horizontal) {
  const std::vector<std::unique_ptr<View>>& children = view->children();
  const double spacing =
      horizontal ? std::max(0.0, Bounded(Arrangement::From(view->Property("arrangement")).spacing()))
                 : 0.0;
  const double cross_bias =
      horizontal ? Alignment::Vertical::From(view->Property("vertical_alignment")).bias() : -1.0;
  const double main_max = horizontal ? c.max_w : c.max_h;
  const double cross_max = horizontal ? c.max_h : c.max_w;
  auto main_of = [horizontal](const Size& s) { return horizontal ? s.w : s.h; };
  auto cross_of = [horizontal](const Size& s) { return horizontal ? s.h : s.w; };
  auto constraints = [horizontal, cross_max](double main_min, double main_limit) {
    return horizontal ? Constraints{main_min, main_limit, 0.0, cross_max}
                      : Constraints{0.0, cross_max, main_min, main_limit};
  };

  std::vector<View*> fixed;
  std::vector<View*> weighted;
  double total_weight = 0.0;
  for (const std::unique_ptr<View>& child : children) {
    const double weight = child->PropertyElementValue("weight").AsDouble();
    // Only a positive finite weight takes a share; any other weight, 0 included, is measured as
    // fixed.
    if (weight > 0.0 && std::isfinite(weight)) {
      weighted.push_back(child.get());
      total_weight += weight;
    } else {
      fixed.push_back(child.get());
    }
  }
  // Fixed children are measured in ascending measure_priority, with ties in child order, so lower
  // values take the room first.
  std::stable_sort(fixed.begin(), fixed.end(), [](const View* a, const View* b) {
    return a->PropertyElementValue("measure_priority").AsInt32() <
           b->PropertyElementValue("measure_priority").AsInt32();
  });
  double used = children.empty() ? 0.0 : spacing * static_cast<double>(children.size() - 1);
  double cross = 0.0;
  for (View* child : fixed) {
    // Each fixed child gets what is left of a finite main max after all gaps and earlier children.
    const double room = std::isfinite(main_max) ? std::max(0.0, main_max - used) : kInfinity;
    const Size s = Measure(child, constraints(0.0, room), negotiating);
    used += main_of(s);
    cross = std::max(cross, cross_of(s));
  }
  // A row 300 wide with spacing 10 and three children (one fixed at 80, two weighted 1 and 2) has
  // used 100, leaving a rest of 200: shares of 66.7 and 133.3, each both min and max.
  const double rest = std::isfinite(main_max) ? std::max(0.0, main_max - used) : 0.0;
  for (View* child : weighted) {
    const double share =
        rest * child->PropertyElementValue("weight").AsDouble() / total_weight;
    const Size s = std::isfinite(main_max) ? Measure(child, constraints(share, share), negotiating)
                                           : Measure(child, constraints(0.0, kInfinity), negotiating);
    used += main_of(s);
    cross = std::max(cross, cross_of(s));
  }
  const Size line = horizontal ? Size{Clamp(used, c.min_w, c.max_w), Clamp(cross, c.min_h, c.max_h)}
                               : Size{Clamp(cross, c.min_w, c.max_w), Clamp(used, c.min_h, c.max_h)};
  // Children are placed in their own order, not the measuring order, each after the previous one
  // plus spacing. Across, they sit at cross_bias, which is always the start in a column.
  double at = 0.0;
  for (const std::unique_ptr<View>& child : children) {
    const Size s = sizes_[child.get()];
    const double across = Offset(cross_of(line) - cross_of(s), cross_bias);
    offsets_[child.get()] = horizontal ? std::make_pair(at, across) : std::make_pair(across, at);
    at += main_of(s) + spacing;
  }
  return line;
}

void LayoutPass::Place(View* view, double x, double y) {
  // A view that Measure never reached reads a zero size here.
  const Size s = sizes_[view];
  view->set_frame(Rect{x, y, s.w, s.h});
  if (NativeView* native = view->native_view()) native->Place(x, y, s.w, s.h);
  for (const std::unique_ptr<View>& child : view->children()) {
    const auto offset = offsets_[child.get()];
    Place(child.get(), x + offset.first, y + offset.second);
  }
}

}  // namespace

void LayoutTree(View* root, double width, double height, TextMetrics* texts) {
  if (!root) return;
  // The width is always fixed, and a non-finite or negative width becomes 0. A finite height is
  // fixed too; otherwise the height is free from 0.
  const double w = std::isfinite(width) ? std::max(0.0, width) : 0.0;
  Constraints c{w, w, 0.0, kInfinity};
  if (std::isfinite(height)) c.min_h = c.max_h = std::max(0.0, height);
  LayoutPass pass(texts);
  pass.Measure(root, c, /*negotiating=*/false);
  pass.Place(root, 0.0, 0.0);
  root->set_layout_stale(false);
}

void EnsureLayout(View* root, double width, double height, TextMetrics* texts) {
  if (!root) return;
  const Rect& last = root->frame();
  // After a run the frame width equals any finite, non-negative width asked for, so the same width
  // on a fresh root skips the run. An infinite height is not compared, because the frame holds the
  // measured height.
  const bool same_height = std::isfinite(height) ? last.height == height : true;
  if (!root->layout_stale() && last.width == width && same_height) return;
  LayoutTree(root, width, height, texts);
}

}  // namespace klui
