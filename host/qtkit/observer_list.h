// Several observers of one kind of host event, told over a snapshot so that
// an observer may add or remove observers while it is told.
#ifndef HOST_QTKIT_OBSERVER_LIST_H_
#define HOST_QTKIT_OBSERVER_LIST_H_

#include <functional>
#include <utility>
#include <vector>

namespace host {
namespace qtkit {

template <class Event>
class ObserverList {
 public:
  using Observer = std::function<void(const Event&)>;

  int Add(Observer observer) {
    const int id = next_id_++;
    observers_.push_back({id, std::move(observer)});
    return id;
  }
  void Remove(int id) {
    for (auto it = observers_.begin(); it != observers_.end(); ++it) {
      if (it->first == id) {
        observers_.erase(it);
        return;
      }
    }
  }
  void Notify(const Event& event) const {
    const auto snapshot = observers_;
    for (const auto& entry : snapshot) {
      if (IsRegistered(entry.first) && entry.second) entry.second(event);
    }
  }

 private:
  bool IsRegistered(int id) const {
    for (const auto& entry : observers_)
      if (entry.first == id) return true;
    return false;
  }

  std::vector<std::pair<int, Observer>> observers_;
  int next_id_ = 1;
};

}  // namespace qtkit
}  // namespace host

#endif  // HOST_QTKIT_OBSERVER_LIST_H_
