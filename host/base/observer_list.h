// The observers of one host service: several at once (a test watches a
// service while the trace recorder does), each told of every event in the
// order it was added. An observer removed while an event is being told is
// not told of it any more; one added meanwhile waits for the next event.
#ifndef HOST_BASE_OBSERVER_LIST_H_
#define HOST_BASE_OBSERVER_LIST_H_

#include <algorithm>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace host {

// 0 is never an id.
using ObserverId = int;

template <typename Event>
class ObserverList {
 public:
  using Observer = std::function<void(const Event&)>;

  ObserverId Add(Observer observer) {
    if (!observer) return 0;
    std::lock_guard<std::mutex> lock(mutex_);
    const ObserverId id = ++last_id_;
    observers_.emplace_back(id, std::move(observer));
    return id;
  }

  void Remove(ObserverId id) {
    if (id == 0) return;
    std::lock_guard<std::mutex> lock(mutex_);
    RemoveLocked(id);
  }

  // The one observer of the older single-observer controls: replaces what
  // the last Set installed, leaving every added observer alone; empty
  // removes it.
  void Set(Observer observer) {
    std::lock_guard<std::mutex> lock(mutex_);
    RemoveLocked(slot_id_);
    slot_id_ = 0;
    if (!observer) return;
    slot_id_ = ++last_id_;
    observers_.emplace_back(slot_id_, std::move(observer));
  }

  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    observers_.clear();
    slot_id_ = 0;
  }

  bool empty() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return observers_.empty();
  }

  void Notify(const Event& event) const {
    std::vector<std::pair<ObserverId, Observer>> snapshot;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (observers_.empty()) return;
      snapshot = observers_;
    }
    for (const auto& [id, observer] : snapshot) {
      if (Contains(id)) observer(event);
    }
  }

 private:
  bool Contains(ObserverId id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::any_of(observers_.begin(), observers_.end(),
                       [id](const auto& entry) { return entry.first == id; });
  }
  void RemoveLocked(ObserverId id) {
    observers_.erase(std::remove_if(observers_.begin(), observers_.end(),
                                    [id](const auto& entry) { return entry.first == id; }),
                     observers_.end());
  }

  mutable std::mutex mutex_;
  std::vector<std::pair<ObserverId, Observer>> observers_;
  ObserverId last_id_ = 0;
  ObserverId slot_id_ = 0;
};

}  // namespace host

#endif  // HOST_BASE_OBSERVER_LIST_H_
