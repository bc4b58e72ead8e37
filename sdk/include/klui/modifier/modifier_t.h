// The full modifier of a library component: every operation family over one
// shared modifier base. Families without operations here are the library's
// extension points; they add nothing yet.
#ifndef KLUI_MODIFIER_MODIFIER_T_H_
#define KLUI_MODIFIER_MODIFIER_T_H_

#include "klui/modifier/modifier_base.h"
#include "klui/modifier/modifier_mixins.h"

namespace klui {

// Each family made here derives virtually from ModifierBaseT<M>, so a class that inherits several
// of them, as ModifierT does, holds one ModifierBaseT<M> subobject that they all share. With a
// plain base, each family would bring its own copy, and calls to base members through the derived
// class would be ambiguous.
#define KLUI_EMPTY_MODIFIER_FAMILY(Name) \
  template <class M>                     \
  class Name : public virtual ModifierBaseT<M> {};

// Each line defines one family template with no members. The macro is undefined right after this
// list, so it never reaches files that include this header, and a new family has to be added here,
// above the #undef. A family also reaches ModifierT only if it is named among ModifierT's bases
// below.
KLUI_EMPTY_MODIFIER_FAMILY(LayerModifierT)
KLUI_EMPTY_MODIFIER_FAMILY(ClipToBoundsModifierT)
KLUI_EMPTY_MODIFIER_FAMILY(BorderModifierT)
KLUI_EMPTY_MODIFIER_FAMILY(TransformModifierT)
KLUI_EMPTY_MODIFIER_FAMILY(ShadowModifierT)
KLUI_EMPTY_MODIFIER_FAMILY(TooltipModifierT)
KLUI_EMPTY_MODIFIER_FAMILY(ScrollModifierT)
KLUI_EMPTY_MODIFIER_FAMILY(PopoverModifierT)
KLUI_EMPTY_MODIFIER_FAMILY(AspectRadioModifierT)
KLUI_EMPTY_MODIFIER_FAMILY(OnPlacedModifierT)
KLUI_EMPTY_MODIFIER_FAMILY(FocusModifierT)
KLUI_EMPTY_MODIFIER_FAMILY(FocusEventModifierT)
KLUI_EMPTY_MODIFIER_FAMILY(FocusPropertiesModifierT)
KLUI_EMPTY_MODIFIER_FAMILY(FocusRequesterModifierT)
KLUI_EMPTY_MODIFIER_FAMILY(KeyInputEventModifierT)
KLUI_EMPTY_MODIFIER_FAMILY(IndicatorLineModifierT)
KLUI_EMPTY_MODIFIER_FAMILY(DrawModifierT)
KLUI_EMPTY_MODIFIER_FAMILY(IndicationModifierT)
KLUI_EMPTY_MODIFIER_FAMILY(OnSizeChangedModifierT)
KLUI_EMPTY_MODIFIER_FAMILY(BringIntoViewRequestModifierT)
KLUI_EMPTY_MODIFIER_FAMILY(BringIntoViewResponderModifierT)
KLUI_EMPTY_MODIFIER_FAMILY(ContentInViewModifierT)
KLUI_EMPTY_MODIFIER_FAMILY(FocusRestoreModifierT)
KLUI_EMPTY_MODIFIER_FAMILY(WindowInsetsModifierT)
KLUI_EMPTY_MODIFIER_FAMILY(NestedScrollModifierT)

#undef KLUI_EMPTY_MODIFIER_FAMILY

template <class M>
class ModifierT : public SizeModifierT<M>,
                  public SizeNegotiationModifierT<M>,
                  public PaddingModifierT<M>,
                  public FillModifierT<M>,
                  public LayerModifierT<M>,
                  public ClipToBoundsModifierT<M>,
                  public ClipModifierT<M>,
                  public BackgroundModifierT<M>,
                  public BorderModifierT<M>,
                  public TransformModifierT<M>,
                  public ShadowModifierT<M>,
                  public TooltipModifierT<M>,
                  public ScrollModifierT<M>,
                  public PopoverModifierT<M>,
                  public SemanticsModifierT<M>,
                  public AspectRadioModifierT<M>,
                  public OnPlacedModifierT<M>,
                  public FocusModifierT<M>,
                  public FocusEventModifierT<M>,
                  public FocusPropertiesModifierT<M>,
                  public FocusRequesterModifierT<M>,
                  public KeyInputEventModifierT<M>,
                  public IndicatorLineModifierT<M>,
                  public DrawModifierT<M>,
                  public IndicationModifierT<M>,
                  public OnSizeChangedModifierT<M>,
                  public BringIntoViewRequestModifierT<M>,
                  public BringIntoViewResponderModifierT<M>,
                  public ContentInViewModifierT<M>,
                  public FocusRestoreModifierT<M>,
                  public WindowInsetsModifierT<M>,
                  public NestedScrollModifierT<M> {};

}  // namespace klui

#endif  // KLUI_MODIFIER_MODIFIER_T_H_
