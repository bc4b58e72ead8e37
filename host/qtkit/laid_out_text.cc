/*
 * Draws text as QPainter::drawText would, but keeps the QTextLayout it builds in a shared cache.
 * The cache is keyed by text, font, dpi, flags, direction, and the bounds width and height where
 * they matter, so repeated draws of one label skip layout. Cases laid out differently here, such
 * as right-to-left text, right or justified alignment, mnemonics, expanded tabs, decorated fonts
 * and some flags, go to drawText unchanged. LayOut stacks lines as drawText does, and Draw places
 * the cached block by its alignment flags, clipping only when the block does not fit.
 */
#include "host/qtkit/laid_out_text.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <QtMath>

#include <utility>

namespace host {
namespace qtkit {
namespace {

constexpr QChar kLengthVariantSeparator(ushort(0x9c));
// drawText's line width when lines do not wrap.
constexpr qreal kUnwrappedLineWidth = 0x01000000;

// What drawText does that is not laid out here, and flags whose handling
// here would only guess at its own.
bool OnlyDrawTextDoes(int flags, const QString& text, const QFont& font,
                      Qt::LayoutDirection direction) {
  if (direction == Qt::RightToLeft) return true;
  if (flags & (Qt::AlignRight | Qt::AlignJustify | Qt::TextJustificationForced | Qt::TextDontPrint |
               Qt::TextIncludeTrailingSpaces | Qt::TextBypassShaping))
    return true;
  // Mnemonic flags and tab expansion matter only when the text has an ampersand or a tab, so plain
  // text stays on the cached path.
  if ((flags & (Qt::TextShowMnemonic | Qt::TextHideMnemonic)) && text.contains(QLatin1Char('&')))
    return true;
  if ((flags & Qt::TextExpandTabs) && text.contains(QLatin1Char('\t'))) return true;
  if (text.contains(kLengthVariantSeparator)) return true;
  return font.underline() || font.overline() || font.strikeOut();
}

// The text as drawText lays it out: returns, and tabs that are not
// expanded, become spaces; a line feed breaks the line unless the text is
// one line.
QString LineText(QString text, bool single_line) {
  // For example, "a\r\nb" becomes "a", a space, a line separator and "b"; as a single line it
  // becomes "a", two spaces and "b".
  for (QChar& c : text) {
    if (c == QLatin1Char('\r') || c == QLatin1Char('\t') ||
        (single_line && c == QLatin1Char('\n'))) {
      c = QLatin1Char(' ');
    } else if (c == QLatin1Char('\n')) {
      c = QChar::LineSeparator;
    }
  }
  return text;
}

}  // namespace

LaidOutTextCache::Entry LaidOutTextCache::LayOut(const QString& text, const QFont& font, int dpi,
                                                 int flags, const QRectF& rect,
                                                 Qt::LayoutDirection direction) {
  const bool wraps = flags & (Qt::TextWordWrap | Qt::TextWrapAnywhere);
  const bool clips = !(flags & Qt::TextDontClip);
  // Width and height are -1 when they do not shape the layout, so draws in rectangles of other
  // sizes share the entry.
  Entry made{text, font, dpi, flags, direction, wraps ? rect.width() : -1,
             clips ? rect.height() : -1, nullptr, 0, 0};
  made.layout = std::make_shared<QTextLayout>(LineText(text, flags & Qt::TextSingleLine), font);
  QTextOption option;
  option.setTextDirection(direction);
  option.setAlignment(Qt::AlignLeft);
  if (flags & Qt::TextWrapAnywhere) option.setWrapMode(QTextOption::WrapAnywhere);
  made.layout->setTextOption(option);
  made.layout->setCacheEnabled(true);
  // drawText's own lines: each on a whole pixel, a leading apart, until one
  // reaches the bottom of bounds that clip.
  const qreal leading = QFontMetricsF(font).leading();
  // Starting one leading above zero puts the first line at 0.
  qreal bottom = -leading;
  made.layout->beginLayout();
  for (QTextLine line = made.layout->createLine(); line.isValid();
       line = made.layout->createLine()) {
    line.setLineWidth(wraps ? qMax<qreal>(0, rect.width()) : kUnwrappedLineWidth);
    bottom += leading;
    // For example, a bottom of 15.4 plus a leading of 1 gives 16.4, and the line starts at 17.
    bottom = qCeil(bottom);
    line.setPosition(QPointF(0., bottom));
    bottom += line.ascent() + line.descent();
    made.block_width = qMax(made.block_width, line.naturalTextWidth());
    // The line that crosses the bottom is kept, and no later line is made.
    if (clips && bottom >= rect.height()) break;
  }
  made.layout->endLayout();
  made.block_height = bottom;
  return made;
}

LaidOutTextCache& LaidOutTextCache::Shared() {
  // Never destroyed: its fonts would outlive the application at exit.
  static LaidOutTextCache* const cache = new LaidOutTextCache;
  return *cache;
}

// Dropping the entries also restarts the hit count.
void LaidOutTextCache::Forget() {
  entries_.Clear();
  hits_ = 0;
}

void LaidOutTextCache::Draw(QPainter* painter, const QRectF& rect, int flags,
                            const QString& text) {
  if (!painter || !painter->isActive() || text.isEmpty() || painter->pen().style() == Qt::NoPen)
    return;
  const Qt::LayoutDirection direction = (flags & Qt::TextForceLeftToRight)   ? Qt::LeftToRight
                                        : (flags & Qt::TextForceRightToLeft) ? Qt::RightToLeft
                                                                             : painter->layoutDirection();
  const QFont& font = painter->font();
  if (OnlyDrawTextDoes(flags, text, font, direction)) {
    painter->drawText(rect, flags, text);
    return;
  }
  const bool wraps = flags & (Qt::TextWordWrap | Qt::TextWrapAnywhere);
  const bool clips = !(flags & Qt::TextDontClip);
  const qreal width = wraps ? rect.width() : -1;
  const qreal height = clips ? rect.height() : -1;
  // A painter with no device gets dpi 0, which is part of the key.
  const int dpi = painter->device() ? painter->device()->logicalDpiY() : 0;
  // The key uses the same -1 width and height that LayOut stores, and the entries are searched in
  // order.
  const Entry* entry = entries_.Find([&](const Entry& e) {
    return e.flags == flags && e.direction == direction && e.width == width &&
           e.height == height && e.dpi == dpi && e.text == text && e.font == font;
  });
  if (entry) {
    ++hits_;
  } else {
    entry = entries_.Keep(LayOut(text, font, dpi, flags, rect, direction));
    // A null entry draws nothing.
    if (!entry) return;
  }
  // drawText's placing of the block and of each line in it.
  qreal y = 0;
  if (flags & Qt::AlignBottom) {
    // For example, a rect 40 high with a block 30 high gives y 10, or 5 when centred vertically.
    y = rect.height() - entry->block_height;
  } else if (flags & Qt::AlignVCenter) {
    y = (rect.height() - entry->block_height) / 2;
  }
  const qreal block_x =
      (flags & Qt::AlignHCenter) ? (rect.width() - entry->block_width) / 2 : 0;
  const QRectF block(rect.x() + block_x, rect.y() + y, entry->block_width, entry->block_height);
  // The painter state is saved and clipped only when the block spills out of the rect.
  const bool cut = clips && !rect.contains(block);
  if (cut) {
    painter->save();
    painter->setClipRect(rect, Qt::IntersectClip);
  }
  for (int i = 0; i < entry->layout->lineCount(); ++i) {
    const QTextLine line = entry->layout->lineAt(i);
    // Each line is centred by its own advance; the block's x above only decides whether to clip.
    const qreal x = (flags & Qt::AlignHCenter) ? (rect.width() - line.horizontalAdvance()) / 2 : 0;
    // Lines already hold their y within the layout, so the origin adds only the block's offset.
    line.draw(painter, QPointF(rect.x() + x, rect.y() + y));
  }
  if (cut) painter->restore();
}

void DrawLaidOutText(QPainter* painter, const QRectF& rect, int flags, const QString& text) {
  LaidOutTextCache::Shared().Draw(painter, rect, flags, text);
}

}  // namespace qtkit
}  // namespace host
