/*
 * Keeps a modifier chain as an ordered list of owned elements in a ModifierContext. Then appends
 * one element or drains another chain into this one. ElementCount and ElementAt read the list
 * back, treating a chain without a context as empty.
 */
#include "klui/modifier/modifier_base.h"

#include <utility>

namespace klui {

ModifierContext::ModifierContext() = default;
ModifierContext::~ModifierContext() = default;

ModifierBase::ModifierBase() : KLContextObject(new ModifierContext()) {}

ModifierContext* ModifierBase::EnsureContext() {
  // A modifier used again after it was consumed starts a chain of its own
  // rather than failing.
  if (!modifier_context()) AttachContext(new ModifierContext());
  return modifier_context();
}

void ModifierBase::Then(ModifierElement* element) {
  if (!element) return;
  EnsureContext()->elements.emplace_back(element);
}

void ModifierBase::Then(ModifierBase&& other) {
  // Merging a chain into itself is ignored, since it would move each element onto the list being
  // read.
  if (&other == this) return;
  ModifierContext* theirs = other.modifier_context();
  if (!theirs) return;
  ModifierContext* mine = EnsureContext();
  for (std::unique_ptr<ModifierElement>& element : theirs->elements)
    mine->elements.push_back(std::move(element));
  // The other chain is left with no context; using it again starts a fresh chain through
  // EnsureContext.
  theirs->elements.clear();
  other.ResetContext();
}

size_t ModifierBase::ElementCount() const {
  ModifierContext* context = modifier_context();
  return context ? context->elements.size() : 0;
}

const ModifierElement* ModifierBase::ElementAt(size_t index) const {
  ModifierContext* context = modifier_context();
  if (!context || index >= context->elements.size()) return nullptr;
  return context->elements[index].get();
}

}  // namespace klui
