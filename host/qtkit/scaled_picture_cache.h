// The scaled copies of the pictures that the kit's labels draw scaled to
// their size, shared by every label of the process.
#ifndef HOST_QTKIT_SCALED_PICTURE_CACHE_H_
#define HOST_QTKIT_SCALED_PICTURE_CACHE_H_

#include <cstddef>

#include <QPixmap>
#include <QSize>

#include "host/qtkit/recent_cache.h"

namespace host {
namespace qtkit {

class ScaledPictureCache {
 public:
  // Beyond this many, the least recently drawn entry goes first.
  static constexpr size_t kMaxEntries = 16;

  // The one cache of the process (GUI thread only).
  static ScaledPictureCache& Shared();

  // source at size (device pixels) as QLabel scales it for its scaled
  // contents, with ratio as its device pixel ratio.
  QPixmap Scaled(const QPixmap& source, const QSize& size, qreal ratio);

  // Back to a fresh process's cache: nothing kept.
  void Forget() { entries_.Clear(); }

  // Entries kept.
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    // Held so that an entry whose picture nobody else holds any more (each
    // label showing it changed picture or went) can be told apart: such an
    // entry can never be found again.
    QPixmap source;
    QSize size;
    qreal ratio = 1.0;
    QPixmap scaled;
  };

  RecentCache<Entry> entries_{kMaxEntries};
};

}  // namespace qtkit
}  // namespace host

#endif  // HOST_QTKIT_SCALED_PICTURE_CACHE_H_
