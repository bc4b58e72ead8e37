#include "host/qtkit/text_bounds_cache.h"

#include <algorithm>
#include <iterator>

#include <QFontMetrics>

namespace host {
namespace qtkit {

TextBoundsCache& TextBoundsCache::Shared() {
  // Never destroyed: its fonts would outlive the application at exit.
  static TextBoundsCache* const cache = new TextBoundsCache;
  return *cache;
}

QRect TextBoundsCache::Bounds(const QString& text, const QFont& font, int dpi,
                              int width, int height, int flags) {
  const auto found =
      std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) {
        return entry.width == width && entry.height == height &&
               entry.flags == flags && entry.dpi == dpi &&
               entry.text == text && entry.font == font;
      });
  if (found != entries_.end()) {
    ++hits_;
    const QRect bounds = found->bounds;
    std::rotate(found, std::next(found), entries_.end());
    return bounds;
  }
  const QRect bounds =
      QFontMetrics(font).boundingRect(0, 0, width, height, flags, text);
  if (entries_.size() >= kMaxEntries) entries_.erase(entries_.begin());
  entries_.push_back(Entry{text, font, dpi, width, height, flags, bounds});
  return bounds;
}

}  // namespace qtkit
}  // namespace host
