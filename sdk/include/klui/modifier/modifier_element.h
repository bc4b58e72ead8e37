// The elements of a modifier chain. Each element keeps the observables of
// its values, so that what it describes follows their sources for the life
// of the view; a renderer reads every kind through the same four members.
#ifndef KLUI_MODIFIER_MODIFIER_ELEMENT_H_
#define KLUI_MODIFIER_MODIFIER_ELEMENT_H_

#include <cstdint>
#include <string>
#include <vector>

#include "klui/observable.h"
#include "klui/values.h"

namespace klui {

class ModifierElement {
 public:
  enum class Kind {
    kFill,
    kSizeNegotiation,
    kSimpleLayer,
    kBackground,
    kSize,
    kPadding,
    kWrapContentSize,
    kProperty,
    kSemantics,
  };

  ModifierElement(const ModifierElement&) = delete;
  ModifierElement& operator=(const ModifierElement&) = delete;
  virtual ~ModifierElement();

  Kind kind() const { return kind_; }
  // "fill", "size_negotiation", "layer", "background", "size", "padding",
  // "wrap_content", "property", "semantics".
  static const char* KindName(Kind kind);
  // The property name of property and semantics elements; "" otherwise.
  const std::string& name() const { return name_; }
  const std::vector<KLObservableObject>& values() const { return values_; }
  // The element's fixed argument: the layer's flag word, the size
  // element's boolean, the wrap-content direction, the merge policy.
  int64_t flags() const { return flags_; }

 protected:
  ModifierElement(Kind kind, const char* name, std::vector<KLObservableObject> values,
                  int64_t flags);

 private:
  Kind kind_;
  std::string name_;
  std::vector<KLObservableObject> values_;
  int64_t flags_;
};

class FillModifierElement : public ModifierElement {
 public:
  explicit FillModifierElement(KLValue<KLFill>&& fill);
};

class SizeNegotiationModifierElement : public ModifierElement {
 public:
  explicit SizeNegotiationModifierElement(KLValue<int>&& mode);
};

class SimpleLayerModifierElement : public ModifierElement {
 public:
  SimpleLayerModifierElement(KLValue<RenderLayerProperties>&& properties,
                             unsigned long flags);
};

class BackgroundModifierElement : public ModifierElement {
 public:
  explicit BackgroundModifierElement(KLValue<Background> background);
};

class SizeModifierElement : public ModifierElement {
 public:
  SizeModifierElement(KLValue<KLClosedRange<KLDSize>> range, bool enforce);
};

class PaddingModifierElement : public ModifierElement {
 public:
  explicit PaddingModifierElement(KLValue<KLPadding> padding);
};

class WrapContentSizeModifierElement : public ModifierElement {
 public:
  // values(): the alignment, then the flag.
  WrapContentSizeModifierElement(KLObservableObject alignment, KLValue<bool> unbounded,
                                 int direction);
};

class PropertyModifierElement : public ModifierElement {
 public:
  PropertyModifierElement(const char* property, KLObservableObject&& value);
};

class SemanticsModifierElement : public ModifierElement {
 public:
  SemanticsModifierElement(const char* property, KLObservableObject&& value,
                           SemanticsPropertyMergePolicy policy);
};

}  // namespace klui

#endif  // KLUI_MODIFIER_MODIFIER_ELEMENT_H_
