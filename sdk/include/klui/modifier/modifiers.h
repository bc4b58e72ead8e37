// The library's modifier types, one per kind of view, each with the
// operation families its view honours. Each default constructor starts an
// empty chain.
#ifndef KLUI_MODIFIER_MODIFIERS_H_
#define KLUI_MODIFIER_MODIFIERS_H_

#include <utility>

#include "klui/modifier/modifier_base.h"
#include "klui/modifier/modifier_mixins.h"
#include "klui/modifier/modifier_t.h"

namespace klui {

class BoxModifier : public FillModifierT<BoxModifier>,
                    public SizeNegotiationModifierT<BoxModifier>,
                    public ClipModifierT<BoxModifier> {};

class BoxChildModifier : public FillModifierT<BoxChildModifier>,
                         public BackgroundModifierT<BoxChildModifier>,
                         public AlignmentModifierT<BoxChildModifier> {};

class RowModifier : public FillModifierT<RowModifier>,
                    public SizeModifierT<RowModifier>,
                    public PaddingModifierT<RowModifier> {};

class RowChildModifier : public RowChildModifierT<RowChildModifier> {};

class ColumnModifier : public WrapContentModifierT<ColumnModifier>,
                       public PaddingModifierT<ColumnModifier> {};

class TextModifier : public SizeModifierT<TextModifier>,
                     public TextStyleModifierT<TextModifier>,
                     public TextPropertyModifierT<TextModifier>,
                     public SemanticsModifierT<TextModifier>,
                     public PaddingModifierT<TextModifier> {};

class SpacerModifier : public SizeModifierT<SpacerModifier> {};

// The modifier of buttons.
class InteractionViewModifier : public CursorShapeModifierT<InteractionViewModifier>,
                                public SemanticsModifierT<InteractionViewModifier> {};

// The modifier of plain images.
class ImageModifier : public FillModifierT<ImageModifier>,
                      public SizeModifierT<ImageModifier>,
                      public ImagePropertyModifierT<ImageModifier> {};

// How a conditional node sits in its parent: the chain of a box child's
// modifier, taken over whole.
class ConditionalViewModifier : public ModifierBaseT<ConditionalViewModifier> {
 public:
  ConditionalViewModifier() = default;
  ConditionalViewModifier(ModifierBase&& placement) {  // NOLINT(google-explicit-constructor)
    ModifierBase::Then(std::move(placement));
  }
};

namespace component {

// The modifier of the image component.
class ImageModifier : public ModifierT<ImageModifier> {};

}  // namespace component
}  // namespace klui

#endif  // KLUI_MODIFIER_MODIFIERS_H_
