// The bounds of a line of text as QFontMetrics lays it out, shared by every
// kit label of the process: each new egg's labels measure the same texts in
// the same fonts again.
#ifndef HOST_QTKIT_TEXT_BOUNDS_CACHE_H_
#define HOST_QTKIT_TEXT_BOUNDS_CACHE_H_

#include <cstddef>

#include <QFont>
#include <QRect>
#include <QString>

#include "host/qtkit/recent_cache.h"

namespace host {
namespace qtkit {

class TextBoundsCache {
 public:
  // Beyond this many, the least recently measured entry goes first.
  static constexpr size_t kMaxEntries = 32;

  // The one cache of the process (GUI thread only).
  static TextBoundsCache& Shared();

  // QFontMetrics(font).boundingRect(0, 0, width, height, flags, text) for a
  // font at dpi (the metrics of a font depend on the screen it is for).
  QRect Bounds(const QString& text, const QFont& font, int dpi, int width,
               int height, int flags);

  // Back to a fresh process's cache: nothing kept, no hits.
  void Forget();

  // Entries kept, and the measures found among them so far.
  size_t size() const { return entries_.size(); }
  size_t hits() const { return hits_; }

 private:
  struct Entry {
    QString text;
    QFont font;
    int dpi = 0;
    int width = 0;
    int height = 0;
    int flags = 0;
    QRect bounds;
  };

  RecentCache<Entry> entries_{kMaxEntries};
  size_t hits_ = 0;
};

}  // namespace qtkit
}  // namespace host

#endif  // HOST_QTKIT_TEXT_BOUNDS_CACHE_H_
