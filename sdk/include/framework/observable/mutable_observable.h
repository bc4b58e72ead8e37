// The one observable core: view-model properties and states, and the
// declarative library's values, are all observables of this kind.
#ifndef FRAMEWORK_OBSERVABLE_MUTABLE_OBSERVABLE_H_
#define FRAMEWORK_OBSERVABLE_MUTABLE_OBSERVABLE_H_

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "base/variant/variant.h"

namespace framework {

class MutableObservable : public std::enable_shared_from_this<MutableObservable> {
 public:
  // Called with the new and the previous value.
  using Observer = std::function<void(const base::variant::Variant* value,
                                      const base::variant::Variant* previous)>;

  MutableObservable();
  explicit MutableObservable(base::variant::Variant initial);
  MutableObservable(const MutableObservable&) = delete;
  MutableObservable& operator=(const MutableObservable&) = delete;
  virtual ~MutableObservable();

  const base::variant::Variant& Get() const { return *value_; }
  // The current value itself: it stays as it is whatever is set later, so
  // that it can be held without a copy.
  std::shared_ptr<const base::variant::Variant> Shared() const { return value_; }
  // Always notifies, also when the value is unchanged.
  void Set(base::variant::Variant&& value);
  // Notifies only when the value changes; true when it did.
  bool SetIfNotEqual(base::variant::Variant&& value);

  // Observers are called over a snapshot; one removed meanwhile is skipped.
  // A value set during a delivery is delivered in full, and the older
  // delivery stops there, so no observer sees the older value last.
  int AddObserver(Observer observer);
  void RemoveObserver(int observer_id);
  size_t ObserverCount() const { return observers_.size(); }

 private:
  // One allocation per observer: a delivery holds the slot, so an observer
  // removed meanwhile is still there to be skipped.
  struct Slot {
    Observer callback;
    bool alive = true;
  };
  struct Entry {
    int id;
    std::shared_ptr<Slot> slot;
  };
  void Notify(const base::variant::Variant& previous);

  // Never null, never changed in place: each Set puts a new one.
  std::shared_ptr<const base::variant::Variant> value_;
  std::vector<Entry> observers_;
  int next_id_ = 1;
  // Counts the values set; shared so that a delivery can tell, even after
  // an observer destroyed this observable, that a newer value took over.
  // Made by the first delivery: most values are never watched.
  std::shared_ptr<unsigned long> generation_;
};

// The shared empty (null) variant.
const base::variant::Variant& GetEmptyVariant();

// A typed state value; T is stored as its Variant.
template <class T>
class KLMutableValue : public MutableObservable {
 public:
  explicit KLMutableValue(T initial) : MutableObservable() {
    Set(base::variant::Variant(std::move(initial)));
  }
};

}  // namespace framework

#endif  // FRAMEWORK_OBSERVABLE_MUTABLE_OBSERVABLE_H_
