#include "klui/kl_qt_text_helper.h"

#include <QFontMetrics>
#include <QTextBoundaryFinder>
#include <QVector>

namespace {

// Where the text may be broken: after each line-break opportunity, with
// the text's end last.
QVector<int> BreakPositions(const QString& text) {
  QVector<int> positions;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
  for (int at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary()) {
    positions.append(at);
  }
  if (positions.isEmpty() || positions.last() != text.size()) positions.append(text.size());
  return positions;
}

// The end of the longest run of whole characters from start that fits
// width; at least one character, so that every step moves on.
int FitCharacters(const QString& text, int start, int end, const QFontMetrics& metrics,
                  int width) {
  QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
  graphemes.setPosition(start);
  int fit = graphemes.toNextBoundary();
  if (fit < 0 || fit > end) return end;
  for (int next = graphemes.toNextBoundary(); next > 0 && next <= end;
       next = graphemes.toNextBoundary()) {
    if (metrics.horizontalAdvance(text.mid(start, next - start)) > width) break;
    fit = next;
  }
  return fit;
}

}  // namespace

void KLQtTextHelper::SplitLinesByWord(const QString& text, const QFont& font, int width,
                                      QStringList& lines) {
  lines.clear();
  if (text.isEmpty() || width < 1) return;
  const QFontMetrics metrics(font);
  const QVector<int> breaks = BreakPositions(text);
  auto fits = [&](int from, int to) {
    return metrics.horizontalAdvance(text.mid(from, to - from).trimmed()) <= width;
  };
  int line_start = 0;
  int line_end = 0;  // the last break that still fits, or line_start
  for (int at : breaks) {
    if (fits(line_start, at)) {
      line_end = at;
      continue;
    }
    if (line_end > line_start) {
      lines.append(text.mid(line_start, line_end - line_start).trimmed());
      line_start = line_end;
      if (fits(line_start, at)) {
        line_end = at;
        continue;
      }
    }
    // One word wider than the line: broken between characters.
    while (line_start < at && !fits(line_start, at)) {
      const int end = FitCharacters(text, line_start, at, metrics, width);
      lines.append(text.mid(line_start, end - line_start).trimmed());
      line_start = end;
    }
    line_end = at;
  }
  if (line_end > line_start) {
    const QString last = text.mid(line_start, line_end - line_start).trimmed();
    if (!last.isEmpty() || lines.isEmpty()) lines.append(last);
  }
  lines.removeAll(QString());
}
