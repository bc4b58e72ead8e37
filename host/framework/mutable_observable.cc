/*
 * Holds one value and tells its observers about every Set, passing the new and the previous value.
 * Values are kept as shared immutable variants, so a delivery keeps its value even if a callback
 * sets the observable again or destroys it. Each observer has a shared slot with an alive flag. A
 * shared generation counter, bumped on each Set and on destruction, lets a running delivery stop
 * once it is out of date.
 */
#include "framework/observable/mutable_observable.h"

namespace framework {

namespace {

const std::shared_ptr<const base::variant::Variant>& EmptyValue() {
  // One empty value, shared by every default-constructed observable and never freed.
  static const auto* empty =
      new std::shared_ptr<const base::variant::Variant>(std::make_shared<base::variant::Variant>());
  return *empty;
}

}  // namespace

MutableObservable::MutableObservable() : value_(EmptyValue()) {}

MutableObservable::MutableObservable(base::variant::Variant initial)
    : value_(std::make_shared<const base::variant::Variant>(std::move(initial))) {}

const base::variant::Variant& GetEmptyVariant() { return *EmptyValue(); }

MutableObservable::~MutableObservable() {
  // Snapshots held by a running Notify share these slots, so marking them dead makes that delivery
  // skip them.
  for (Entry& e : observers_) e.slot->alive = false;
  if (generation_) ++*generation_;
}

void MutableObservable::Set(base::variant::Variant&& value) {
  // Bumped before the value changes, so an outer delivery stops. For example, generation 3 is
  // delivering and a callback calls Set: the counter goes to 4, the inner delivery runs with 4,
  // and then the outer loop sees 4 != 3 and returns.
  if (generation_) ++*generation_;
  const std::shared_ptr<const base::variant::Variant> previous = std::move(value_);
  value_ = std::make_shared<const base::variant::Variant>(std::move(value));
  Notify(*previous);
}

bool MutableObservable::SetIfNotEqual(base::variant::Variant&& value) {
  // An equal value notifies no one.
  if (value == *value_) return false;
  Set(std::move(value));
  return true;
}

int MutableObservable::AddObserver(Observer observer) {
  // An id is used up even for an empty observer, which is not stored; removing that id finds
  // nothing.
  const int id = next_id_++;
  if (observer) {
    observers_.push_back({id, std::make_shared<Slot>(Slot{std::move(observer), true})});
  }
  return id;
}

void MutableObservable::RemoveObserver(int observer_id) {
  for (auto it = observers_.begin(); it != observers_.end(); ++it) {
    if (it->id == observer_id) {
      it->slot->alive = false;
      observers_.erase(it);
      return;
    }
  }
}

void MutableObservable::Notify(const base::variant::Variant& previous) {
  if (observers_.empty()) return;
  // Created lazily on the first delivery that has observers; until then Set and the destructor
  // have no counter to bump.
  if (!generation_) generation_ = std::make_shared<unsigned long>(0);
  // A copy, so observers added during delivery are not called this round, and removed ones are
  // skipped through their alive flag.
  const std::vector<Entry> snapshot = observers_;
  // Observers may destroy this observable or set it again; the value they
  // are given stays.
  const std::shared_ptr<const base::variant::Variant> current = value_;
  // A local reference keeps the counter alive after the observable is destroyed, so the check in
  // the loop reads valid memory.
  const std::shared_ptr<unsigned long> generation = generation_;
  const unsigned long delivering = *generation;
  for (const Entry& e : snapshot) {
    if (*generation != delivering) return;
    if (e.slot->alive) e.slot->callback(current.get(), &previous);
  }
}

}  // namespace framework
