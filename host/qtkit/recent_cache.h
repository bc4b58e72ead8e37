// A few entries kept newest last, for the kit's caches of pictures and
// measures: an entry found moves to the back, and the oldest go first
// beyond a number of entries or a budget of bytes. UI thread only.
#ifndef HOST_QTKIT_RECENT_CACHE_H_
#define HOST_QTKIT_RECENT_CACHE_H_

#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

namespace host {
namespace qtkit {

template <typename Entry>
class RecentCache {
 public:
  explicit RecentCache(size_t max_entries,
                       qint64 max_bytes = std::numeric_limits<qint64>::max())
      : max_entries_(max_entries), max_bytes_(max_bytes) {}

  // The first entry that matches, moved to the back; null when none does.
  template <typename Match>
  Entry* Find(Match match) {
    const auto found = std::find_if(items_.begin(), items_.end(),
                                    [&](const Item& item) { return match(item.entry); });
    if (found == items_.end()) return nullptr;
    std::rotate(found, std::next(found), items_.end());
    return &items_.back().entry;
  }

  // Keeps entry at the back, making room; an entry over the whole budget of
  // bytes alone is not kept. The entry kept, or null.
  Entry* Keep(Entry entry, qint64 bytes = 0) {
    if (bytes > max_bytes_) return nullptr;
    while (!items_.empty() && (items_.size() >= max_entries_ || bytes_ + bytes > max_bytes_)) {
      bytes_ -= items_.front().bytes;
      items_.erase(items_.begin());
    }
    bytes_ += bytes;
    items_.push_back({std::move(entry), bytes});
    return &items_.back().entry;
  }

  template <typename Match>
  void RemoveIf(Match match) {
    const auto gone = std::remove_if(items_.begin(), items_.end(),
                                     [&](const Item& item) { return match(item.entry); });
    for (auto it = gone; it != items_.end(); ++it) bytes_ -= it->bytes;
    items_.erase(gone, items_.end());
  }

  void Clear() {
    items_.clear();
    bytes_ = 0;
  }

  size_t size() const { return items_.size(); }
  qint64 bytes() const { return bytes_; }

 private:
  struct Item {
    Entry entry;
    qint64 bytes;
  };

  const size_t max_entries_;
  const qint64 max_bytes_;
  // Least recently found or kept first.
  std::vector<Item> items_;
  qint64 bytes_ = 0;
};

}  // namespace qtkit
}  // namespace host

#endif  // HOST_QTKIT_RECENT_CACHE_H_
