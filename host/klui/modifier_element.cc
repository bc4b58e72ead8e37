/*
 * Builds the modifier elements. Every subclass stores its kind, an optional name, its observable
 * values in a fixed order and one integer of flags in the shared ModifierElement fields. Readers
 * of a chain can then tell elements apart by kind and read values by position. KindName gives each
 * kind its text name.
 */
#include "klui/modifier/modifier_element.h"

#include <utility>

namespace klui {

ModifierElement::ModifierElement(Kind kind, const char* name,
                                 std::vector<KLObservableObject> values, int64_t flags)
    : kind_(kind), name_(name ? name : ""), values_(std::move(values)), flags_(flags) {}

ModifierElement::~ModifierElement() = default;

const char* ModifierElement::KindName(Kind kind) {
  switch (kind) {
    case Kind::kFill: return "fill";
    case Kind::kSizeNegotiation: return "size_negotiation";
    case Kind::kSimpleLayer: return "layer";
    case Kind::kBackground: return "background";
    case Kind::kSize: return "size";
    case Kind::kPadding: return "padding";
    case Kind::kWrapContentSize: return "wrap_content";
    case Kind::kProperty: return "property";
    case Kind::kSemantics: return "semantics";
  }
  // A Kind value outside the listed ones gets an empty name.
  return "";
}

// Each typed value gives up its observable through TakeObservable and becomes the element's only
// value, at index 0.
FillModifierElement::FillModifierElement(KLValue<KLFill>&& fill)
    : ModifierElement(Kind::kFill, nullptr, {fill.TakeObservable()}, 0) {}

SizeNegotiationModifierElement::SizeNegotiationModifierElement(KLValue<int>&& mode)
    : ModifierElement(Kind::kSizeNegotiation, nullptr, {mode.TakeObservable()}, 0) {}

// The layer's flags are widened to int64_t to fit the shared flags field.
SimpleLayerModifierElement::SimpleLayerModifierElement(
    KLValue<RenderLayerProperties>&& properties, unsigned long flags)
    : ModifierElement(Kind::kSimpleLayer, nullptr, {properties.TakeObservable()},
                      static_cast<int64_t>(flags)) {}

BackgroundModifierElement::BackgroundModifierElement(KLValue<Background> background)
    : ModifierElement(Kind::kBackground, nullptr, {background.TakeObservable()}, 0) {}

// enforce is stored in the flags as 1 or 0.
SizeModifierElement::SizeModifierElement(KLValue<KLClosedRange<KLDSize>> range, bool enforce)
    : ModifierElement(Kind::kSize, nullptr, {range.TakeObservable()}, enforce ? 1 : 0) {}

PaddingModifierElement::PaddingModifierElement(KLValue<KLPadding> padding)
    : ModifierElement(Kind::kPadding, nullptr, {padding.TakeObservable()}, 0) {}

// The alignment is value 0 and unbounded is value 1. The direction goes in the flags: 0
// horizontal, 1 vertical, 2 both.
WrapContentSizeModifierElement::WrapContentSizeModifierElement(KLObservableObject alignment,
                                                               KLValue<bool> unbounded,
                                                               int direction)
    : ModifierElement(Kind::kWrapContentSize, nullptr,
                      {std::move(alignment), unbounded.TakeObservable()}, direction) {}

// The property's name is the element's name and its value the only value.
PropertyModifierElement::PropertyModifierElement(const char* property,
                                                 KLObservableObject&& value)
    : ModifierElement(Kind::kProperty, property, {std::move(value)}, 0) {}

// The merge policy travels in the flags as its integer value.
SemanticsModifierElement::SemanticsModifierElement(const char* property,
                                                   KLObservableObject&& value,
                                                   SemanticsPropertyMergePolicy policy)
    : ModifierElement(Kind::kSemantics, property, {std::move(value)},
                      static_cast<int64_t>(policy)) {}

}  // namespace klui
