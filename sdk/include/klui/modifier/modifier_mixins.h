// The operation families of modifiers. Each is a stateless mixin over the
// modifier base of the result type M; every operation is called on an
// rvalue, adds one element (or a text-style value) to the receiver's chain
// and returns a new M that owns the chain, leaving the receiver none.
#ifndef KLUI_MODIFIER_MODIFIER_MIXINS_H_
#define KLUI_MODIFIER_MODIFIER_MIXINS_H_

#include <utility>

#include "klui/modifier/modifier_base.h"
#include "klui/modifier/modifier_element.h"
#include "klui/values.h"

namespace klui {

// The clip record around a shape: a neutral transform and alpha, the pivot
// at the centre, the clip flag set, and opaque black for the shadow.
inline RenderLayerProperties ClipLayerRecord(const Shape& shape) {
  // The numbers fill RenderLayerProperties by field position, so the meanings in the comment above
  // hold only while that struct keeps its field order.
  return RenderLayerProperties{1.0, 1.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.5, 0.5,
                               shape, true, 0, 0xFF000000u};
}

// The flag word of the clipping layer element.
inline constexpr unsigned long kClipLayerFlags = 0x1800;

// Every sizing form ends in SizeIn(min, max), which zips both bounds into one closed range and
// appends a single size element; an axis the caller leaves out gets UnsetSizeBound on both ends.
template <class M>
class SizeModifierT : public virtual ModifierBaseT<M> {
 public:
  // The copy follows the same source in a context of its own, so min and max both track height;
  // for example, Height(40 dp) gives height bounds 40..40 and an unset width.
  M Height(KLValue<Dp> height) && {
    KLValue<Dp> max = height;
    return std::move(*this).HeightIn(std::move(height), std::move(max));
  }
  // Only the height is bounded: both width bounds are UnsetSizeBound.
  M HeightIn(KLValue<Dp> min, KLValue<Dp> max) && {
    return std::move(*this).SizeIn(KLValue<Dp>(Dp(UnsetSizeBound())), std::move(min),
                                   KLValue<Dp>(Dp(UnsetSizeBound())), std::move(max));
  }
  // The three copies and size itself all follow one source, so all four bounds move together:
  // Size(24 dp) fixes both sides at 24.
  M Size(KLValue<Dp> size) && {
    KLValue<Dp> min_height = size;
    KLValue<Dp> max_width = size;
    KLValue<Dp> max_height = size;
    return std::move(*this).SizeIn(std::move(size), std::move(min_height),
                                   std::move(max_width), std::move(max_height));
  }
  // Each axis gets equal min and max, so the view is fixed at width by height while both sources
  // hold.
  M Size(KLValue<Dp> width, KLValue<Dp> height) && {
    KLValue<Dp> max_width = width;
    KLValue<Dp> max_height = height;
    return std::move(*this).SizeIn(std::move(width), std::move(height),
                                   std::move(max_width), std::move(max_height));
  }
  // Each Zip consumes its two inputs, so the four arguments are empty afterwards; for example,
  // SizeIn(10, 20, 30, 40) yields min {10, 20} and max {30, 40}.
  M SizeIn(KLValue<Dp> min_width, KLValue<Dp> min_height, KLValue<Dp> max_width,
           KLValue<Dp> max_height) && {
    KLValue<KLDSize> min = KLOperators::Zip<KLDSize, Dp, Dp>(
        std::move(min_width), std::move(min_height),
        [](const Dp& w, const Dp& h) { return KLDSize{w.value, h.value}; }, 0);
    KLValue<KLDSize> max = KLOperators::Zip<KLDSize, Dp, Dp>(
        std::move(max_width), std::move(max_height),
        [](const Dp& w, const Dp& h) { return KLDSize{w.value, h.value}; }, 0);
    return std::move(*this).SizeIn(std::move(min), std::move(max));
  }
  // The range recomputes whenever either size changes; enforce is always passed as true from here.
  M SizeIn(KLValue<KLDSize> min, KLValue<KLDSize> max) && {
    KLValue<KLClosedRange<KLDSize>> range =
        KLOperators::Zip<KLClosedRange<KLDSize>, KLDSize, KLDSize>(
            std::move(min), std::move(max),
            [](const KLDSize& low, const KLDSize& high) {
              return KLClosedRange<KLDSize>{low, high};
            },
            0);
    // The qualified call reaches the plain appender; the ModifierBaseT overloads also return an M,
    // which would take the chain before Next below could.
    this->ModifierBase::Then(new SizeModifierElement(std::move(range), true));
    // Next must come after the append: it moves the whole chain, new element included, into the
    // returned M and leaves this receiver with none.
    return this->Next();
  }
};

template <class M>
class SizeNegotiationModifierT : public virtual ModifierBaseT<M> {
 public:
  // The mode is fixed when the modifier is built, held as a constant value.
  M SizeNegotiation(int mode) && {
    this->ModifierBase::Then(new SizeNegotiationModifierElement(KLValue<int>(mode)));
    return this->Next();
  }
};

template <class M>
class PaddingModifierT : public virtual ModifierBaseT<M> {
 public:
  // Arguments and KLPadding fields share the order start, top, end, bottom.
  M Padding(KLValue<Dp> start, KLValue<Dp> top, KLValue<Dp> end, KLValue<Dp> bottom) && {
    KLValue<KLPadding> padding = KLOperators::Zip<KLPadding, Dp, Dp, Dp, Dp>(
        std::move(start), std::move(top), std::move(end), std::move(bottom),
        [](const Dp& s, const Dp& t, const Dp& e, const Dp& b) {
          return KLPadding{s.value, t.value, e.value, b.value};
        },
        0);
    this->ModifierBase::Then(new PaddingModifierElement(std::move(padding)));
    return this->Next();
  }
  M PaddingStart(KLValue<Dp> start) && {
    // Map leaves start untouched and follows it; PaddingStart(8 dp) yields {8, 0, 0, 0}, so the
    // other three sides are zero, not unset.
    this->ModifierBase::Then(new PaddingModifierElement(start.template Map<KLPadding>(
        [](const Dp& d) { return KLPadding{d.value, 0.0, 0.0, 0.0}; }, 0)));
    return this->Next();
  }
  M PaddingEnd(KLValue<Dp> end) && {
    this->ModifierBase::Then(new PaddingModifierElement(end.template Map<KLPadding>(
        [](const Dp& d) { return KLPadding{0.0, 0.0, d.value, 0.0}; }, 0)));
    return this->Next();
  }
};

template <class M>
class FillModifierT : public virtual ModifierBaseT<M> {
 public:
  // The element takes the fill's observable, so the caller's value ends empty.
  M Fill(KLValue<KLFill>&& fill) && {
    this->ModifierBase::Then(new FillModifierElement(std::move(fill)));
    return this->Next();
  }
};

template <class M>
class ClipModifierT : public virtual ModifierBaseT<M> {
 public:
  // Every change of the shape is remapped to a full clip record, and the layer element always
  // carries kClipLayerFlags.
  M Clip(KLValue<Shape> shape) && {
    KLValue<RenderLayerProperties> record =
        shape.template Map<RenderLayerProperties>(&ClipLayerRecord, 0);
    this->ModifierBase::Then(new SimpleLayerModifierElement(std::move(record), kClipLayerFlags));
    return this->Next();
  }
};

template <class M>
class BackgroundModifierT : public virtual ModifierBaseT<M> {
 public:
  // Only the colour part is given; the other three parts of the background are nullopt.
  M Background(KLValue<klui::Color> color) && {
    KLValue<klui::Background> background = color.template Map<klui::Background>(
        [](const klui::Color& c) {
          return klui::Background(c, std::nullopt, std::nullopt, std::nullopt);
        },
        0);
    this->ModifierBase::Then(new BackgroundModifierElement(std::move(background)));
    return this->Next();
  }
};

template <class M>
class SemanticsModifierT : public virtual ModifierBaseT<M> {
 public:
  // The value is consumed; the policy decides whether it replaces or merges with a same-named
  // semantics property further out.
  M Semantics(const char* property, KLObservableObject&& value,
              SemanticsPropertyMergePolicy policy) && {
    this->ModifierBase::Then(new SemanticsModifierElement(property, std::move(value), policy));
    return this->Next();
  }
};

// The library's own operations: each a property element named for it.
template <class M>
class AlignmentModifierT : public virtual ModifierBaseT<M> {
 public:
  // The element stores the observable under the name "alignment", which a renderer finds through
  // name(); the argument is left empty.
  M Alignment(KLValue<klui::Alignment> alignment) && {
    this->ModifierBase::Then(new PropertyModifierElement("alignment", alignment.TakeObservable()));
    return this->Next();
  }
};

template <class M>
class RowChildModifierT : public virtual ModifierBaseT<M> {
 public:
  // Stored as property "weight"; the number is passed through unchanged.
  M Weight(KLValue<double> weight) && {
    this->ModifierBase::Then(new PropertyModifierElement("weight", weight.TakeObservable()));
    return this->Next();
  }
  // Stored as property "measure_priority".
  M MeasurePriority(KLValue<int> priority) && {
    this->ModifierBase::Then(
        new PropertyModifierElement("measure_priority", priority.TakeObservable()));
    return this->Next();
  }
};

template <class M>
class WrapContentModifierT : public virtual ModifierBaseT<M> {
 public:
  // The direction is fixed at 1; the element's values hold the alignment first, then the unbounded
  // flag.
  M WrapContent(KLValue<klui::Alignment::Vertical> alignment, KLValue<bool> unbounded) && {
    this->ModifierBase::Then(
        new WrapContentSizeModifierElement(alignment.TakeObservable(), std::move(unbounded), 1));
    return this->Next();
  }
};

// Text style values live in the context, not on the chain; a later call
// replaces an earlier one.
template <class M>
class TextStyleModifierT : public virtual ModifierBaseT<M> {
 public:
  // No element is added: the colour goes into the context's text_color slot, replacing any earlier
  // one.
  M Color(KLValue<klui::Color> color) && {
    SetTextStyle(&ModifierContext::text_color, std::move(color));
    return this->Next();
  }
  M FontSize(KLValue<TextUnit> size) && {
    SetTextStyle(&ModifierContext::font_size, std::move(size));
    return this->Next();
  }
  M FontWeight(KLValue<klui::FontWeight> weight) && {
    SetTextStyle(&ModifierContext::font_weight, std::move(weight));
    return this->Next();
  }

 private:
  // Writes one text-style slot of the chain's context, creating a context first when the receiver
  // has none.
  template <class T>
  void SetTextStyle(KLValue<T> ModifierContext::*slot, KLValue<T>&& value) {
    ModifierContext* context = this->modifier_context();
    if (!context) {
      this->AttachContext(new ModifierContext());
      context = this->modifier_context();
    }
    KLValue<T>& held = context->*slot;
    // When the slot already holds a value, it keeps its own object and swaps in the new context,
    // freeing the old one; otherwise it is move-assigned. Either way value ends empty, so
    // Color(red) then Color(blue) leaves only blue.
    if (held.HasContext()) {
      held.MoveContext(value);
      value.ResetContext();
    } else {
      held = std::move(value);
    }
  }
};

template <class M>
class TextPropertyModifierT : public virtual ModifierBaseT<M> {
 public:
  // Stored as property "max_lines".
  M MaxLines(KLValue<unsigned int> lines) && {
    this->ModifierBase::Then(new PropertyModifierElement("max_lines", lines.TakeObservable()));
    return this->Next();
  }
  // Stored as property "overflow".
  M Overflow(KLValue<TextOverflow> overflow) && {
    this->ModifierBase::Then(new PropertyModifierElement("overflow", overflow.TakeObservable()));
    return this->Next();
  }
};

template <class M>
class CursorShapeModifierT : public virtual ModifierBaseT<M> {
 public:
  // Stored as property "cursor_shape"; the enumerator codes are the Qt cursor codes.
  M CursorShape(KLValue<klui::CursorShape> shape) && {
    this->ModifierBase::Then(new PropertyModifierElement("cursor_shape", shape.TakeObservable()));
    return this->Next();
  }
};

template <class M>
class ImagePropertyModifierT : public virtual ModifierBaseT<M> {
 public:
  // Stored as property "content_scale".
  M ContentScale(KLValue<klui::ContentScale> scale) && {
    this->ModifierBase::Then(new PropertyModifierElement("content_scale", scale.TakeObservable()));
    return this->Next();
  }
  // Stored as property "color_filter"; the colour is passed through as it is, not mapped.
  M ColorFilter(KLValue<klui::Color> color) && {
    this->ModifierBase::Then(new PropertyModifierElement("color_filter", color.TakeObservable()));
    return this->Next();
  }
};

}  // namespace klui

#endif  // KLUI_MODIFIER_MODIFIER_MIXINS_H_
