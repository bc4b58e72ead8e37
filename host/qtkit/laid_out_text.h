// Text drawn as QPainter::drawText(rect, flags, text) draws it, with its
// layout kept: Qt shapes and breaks a text anew at every call, though for
// the same text, font, flags, direction and bounds the glyphs and their
// places never change. A text drawn again from here is drawn from the lines
// it was laid out in, the very glyphs at the very places, so the pixels are
// the same.
// What only drawText itself does (mnemonics, expanded tabs, justification,
// alignment to the right, right-to-left layouts, strings of several length
// variants, decorated fonts, kept trailing spaces, unshaped glyphs) is left
// to drawText. UI thread only.
#ifndef HOST_QTKIT_LAID_OUT_TEXT_H_
#define HOST_QTKIT_LAID_OUT_TEXT_H_

#include <cstddef>
#include <memory>

#include <QFont>
#include <QRectF>
#include <QString>

#include "host/qtkit/recent_cache.h"

class QPainter;
class QTextLayout;

namespace host {
namespace qtkit {

class LaidOutTextCache {
 public:
  // Beyond this many, the least recently drawn text goes first.
  static constexpr size_t kMaxEntries = 64;

  // The one cache of the process.
  static LaidOutTextCache& Shared();

  // painter->drawText(rect, flags, text), in the painter's font, pen and
  // state.
  void Draw(QPainter* painter, const QRectF& rect, int flags, const QString& text);

  // Back to a fresh process's cache: nothing kept, no hits.
  void Forget();

  // Texts kept, and the draws that found theirs among them so far.
  size_t size() const { return entries_.size(); }
  size_t hits() const { return hits_; }

 private:
  struct Entry {
    QString text;
    QFont font;
    int dpi = 0;
    int flags = 0;
    // The painter's, unless the flags force one: a text that sets its own
    // direction lays out otherwise under each.
    Qt::LayoutDirection direction = Qt::LeftToRight;
    // The bounds a layout depends on: the width when lines wrap, the
    // height when lines past it are cut; -1 where it does not.
    qreal width = 0;
    qreal height = 0;
    // The lines, and the block they make.
    std::shared_ptr<QTextLayout> layout;
    qreal block_width = 0;
    qreal block_height = 0;
  };

  static Entry LayOut(const QString& text, const QFont& font, int dpi, int flags,
                      const QRectF& rect, Qt::LayoutDirection direction);

  RecentCache<Entry> entries_{kMaxEntries};
  size_t hits_ = 0;
};

// LaidOutTextCache::Shared().Draw.
void DrawLaidOutText(QPainter* painter, const QRectF& rect, int flags, const QString& text);

}  // namespace qtkit
}  // namespace host

#endif  // HOST_QTKIT_LAID_OUT_TEXT_H_
