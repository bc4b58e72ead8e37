/*
 * Memoizes QFontMetrics::boundingRect results in a recent cache keyed by text, font, dpi, box size
 * and flags, and counts how many calls were answered from it. Forget empties the cache and resets
 * the count.
 */
#include "host/qtkit/text_bounds_cache.h"

#include <QFontMetrics>

namespace host {
namespace qtkit {

TextBoundsCache& TextBoundsCache::Shared() {
  // Never destroyed: its fonts would outlive the application at exit.
  static TextBoundsCache* const cache = new TextBoundsCache;
  return *cache;
}

void TextBoundsCache::Forget() {
  entries_.Clear();
  hits_ = 0;
}

QRect TextBoundsCache::Bounds(const QString& text, const QFont& font, int dpi,
                              int width, int height, int flags) {
  if (const Entry* kept = entries_.Find([&](const Entry& entry) {
        // The integer fields are compared before the costlier text and font comparisons.
        return entry.width == width && entry.height == height &&
               entry.flags == flags && entry.dpi == dpi &&
               entry.text == text && entry.font == font;
      })) {
    ++hits_;
    return kept->bounds;
  }
  const QRect bounds =
      QFontMetrics(font).boundingRect(0, 0, width, height, flags, text);
  // Keep evicts the least recently used entry once the cache is full.
  entries_.Keep(Entry{text, font, dpi, width, height, flags, bounds});
  return bounds;
}

}  // namespace qtkit
}  // namespace host
