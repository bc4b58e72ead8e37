#include "framework/observable/mutable_observable.h"

namespace framework {

MutableObservable::MutableObservable() = default;

MutableObservable::MutableObservable(base::variant::Variant initial)
    : value_(std::move(initial)) {}

MutableObservable::~MutableObservable() {
  for (Entry& e : observers_) *e.alive = false;
}

void MutableObservable::Set(base::variant::Variant&& value) {
  base::variant::Variant previous = std::move(value_);
  value_ = std::move(value);
  Notify(previous);
}

bool MutableObservable::SetIfNotEqual(base::variant::Variant&& value) {
  if (value == value_) return false;
  Set(std::move(value));
  return true;
}

int MutableObservable::AddObserver(Observer observer) {
  const int id = next_id_++;
  if (observer) {
    observers_.push_back({id, std::make_shared<Observer>(std::move(observer)),
                          std::make_shared<bool>(true)});
  }
  return id;
}

void MutableObservable::RemoveObserver(int observer_id) {
  for (auto it = observers_.begin(); it != observers_.end(); ++it) {
    if (it->id == observer_id) {
      *it->alive = false;
      observers_.erase(it);
      return;
    }
  }
}

void MutableObservable::Notify(const base::variant::Variant& previous) {
  const std::vector<Entry> snapshot = observers_;
  // Observers may destroy this observable; keep the value they are given.
  const base::variant::Variant current = value_;
  for (const Entry& e : snapshot) {
    if (*e.alive) (*e.callback)(&current, &previous);
  }
}

}  // namespace framework
