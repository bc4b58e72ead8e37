// A modifier: a one-way builder of a chain of elements. Each operation
// consumes its receiver and returns a new modifier that owns the whole
// chain, so the elements stand in the order of the calls.
#ifndef KLUI_MODIFIER_MODIFIER_BASE_H_
#define KLUI_MODIFIER_MODIFIER_BASE_H_

#include <memory>
#include <vector>

#include "klui/kl_context.h"
#include "klui/modifier/modifier_element.h"
#include "klui/values.h"

namespace klui {

class ModifierContext : public KLContext {
 public:
  ModifierContext();
  ~ModifierContext() override;

  std::vector<std::unique_ptr<ModifierElement>> elements;
  // The text style of a text modifier; empty values are unset.
  KLValue<Color> text_color;
  KLValue<TextUnit> font_size;
  KLValue<FontWeight> font_weight;
};

class ModifierObject;

class ModifierBase : public KLContextObject {
 public:
  // Starts an empty chain.
  ModifierBase();
  ModifierBase(ModifierBase&&) noexcept = default;

  // Appends the element and owns it.
  void Then(ModifierElement* element);
  // Appends the other modifier's chain after this one's; the other is left
  // with none.
  void Then(ModifierBase&& other);

  // The chain as the modifier object a view applies; this modifier is
  // left with none.
  operator ModifierObject() &&;  // NOLINT(google-explicit-constructor)

  // Null once the chain has been handed on.
  ModifierContext* modifier_context() const {
    return static_cast<ModifierContext*>(context());
  }
  size_t ElementCount() const;
  // The element at index; null past the end.
  const ModifierElement* ElementAt(size_t index) const;

 private:
  ModifierContext* EnsureContext();
};

// A modifier's chain on its way to the view that applies it.
class ModifierObject : public KLContextObject {
 public:
  ModifierObject() = default;
  ModifierObject(ModifierObject&&) noexcept = default;
  ModifierObject& operator=(ModifierObject&&) noexcept = default;
};

inline ModifierBase::operator ModifierObject() && {
  ModifierObject object;
  object.MoveContext(*this);
  return object;
}

template <class M>
class ModifierBaseT : public virtual ModifierBase {
 public:
  M Then(ModifierElement* element) && {
    ModifierBase::Then(element);
    return Next();
  }
  M Then(ModifierBase&& other) && {
    ModifierBase::Then(std::move(other));
    return Next();
  }

 protected:
  // The chain step: a new modifier of the result type takes the chain.
  M Next() {
    M next;
    next.MoveContext(*this);
    ResetContext();
    return next;
  }
};

}  // namespace klui

#endif  // KLUI_MODIFIER_MODIFIER_BASE_H_
