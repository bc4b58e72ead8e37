// A list of host observers for the trace layer and tests: several may watch
// the same host output, each removable by the id it was given. Delivery goes
// over a snapshot, and an observer removed meanwhile is skipped, so an
// observer may add or remove observers (itself included) while it is called.
#ifndef HOST_BASE_OBSERVER_LIST_H_
#define HOST_BASE_OBSERVER_LIST_H_

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace host {

template <class Event>
class ObserverList {
 public:
  using Observer = std::function<void(const Event&)>;

  // 0 for an empty callback, which is not kept.
  int Add(Observer observer) {
    if (!observer) return 0;
    const int id = next_id_++;
    entries_.push_back({id, std::make_shared<Observer>(std::move(observer)),
                        std::make_shared<bool>(true)});
    return id;
  }

  void Remove(int id) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->id != id) continue;
      *it->alive = false;
      entries_.erase(it);
      return;
    }
  }

  bool empty() const { return entries_.empty(); }

  void Notify(const Event& event) const {
    if (entries_.empty()) return;
    const std::vector<Entry> snapshot = entries_;
    for (const Entry& e : snapshot) {
      if (*e.alive) (*e.callback)(event);
    }
  }

 private:
  struct Entry {
    int id;
    std::shared_ptr<Observer> callback;
    std::shared_ptr<bool> alive;
  };
  std::vector<Entry> entries_;
  int next_id_ = 1;
};

}  // namespace host

#endif  // HOST_BASE_OBSERVER_LIST_H_
