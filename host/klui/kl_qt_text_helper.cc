#include "klui/kl_qt_text_helper.h"

#include <QChar>
#include <QFontMetricsF>
#include <QHash>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <vector>

namespace {

// Breaks a text in one pass. What fits is decided on whole-line widths, as
// the line will be drawn (kerning, ligatures and joined forms included), but
// a line is only measured where an estimate says it may end: the width its
// graphemes have when measured one by one, summed as the text is read once.
// Measuring every candidate line in full made the split quadratic in a long
// word.
class LineBreaker {
 public:
  LineBreaker(const QString& text, const QFont& font, int width)
      : text_(text),
        metrics_(font),
        // An integer width of at most `width` once rounded.
        limit_(width + 0.5),
        before_(static_cast<size_t>(text.size()) + 1, 0.0) {
    QHash<ushort, qreal> advances;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text_);
    int start = 0;
    qreal sum = 0;
    for (int end = graphemes.toNextBoundary(); end > 0; end = graphemes.toNextBoundary()) {
      if (end - start == 1) {
        const QChar c = text_.at(start);
        auto known = advances.constFind(c.unicode());
        if (known == advances.constEnd()) {
          known = advances.insert(c.unicode(), metrics_.horizontalAdvance(c));
        }
        sum += *known;
      } else {
        sum += metrics_.horizontalAdvance(text_.mid(start, end - start));
      }
      for (int i = start + 1; i <= end; ++i) before_[static_cast<size_t>(i)] = sum;
      graphemes_.push_back(end);
      start = end;
    }
    QTextBoundaryFinder opportunities(QTextBoundaryFinder::Line, text_);
    for (int at = opportunities.toNextBoundary(); at > 0; at = opportunities.toNextBoundary()) {
      breaks_.push_back(at);
    }
    if (breaks_.empty() || breaks_.back() != text_.size()) breaks_.push_back(text_.size());
  }

  void Split(QStringList& lines) const {
    size_t next_break = 0;
    size_t next_grapheme = 0;
    int start = 0;
    while (start < text_.size()) {
      while (breaks_[next_break] <= start) ++next_break;
      while (graphemes_[next_grapheme] <= start) ++next_grapheme;
      int end = LastFit(start, breaks_, next_break, breaks_.size(), true);
      if (end < 0) {
        // Not even the next word fits: as much of it as fits, at least one
        // character, so that every line moves on.
        const auto word_end = std::lower_bound(graphemes_.begin() + next_grapheme,
                                               graphemes_.end(), breaks_[next_break]);
        const size_t last = static_cast<size_t>(word_end - graphemes_.begin());
        end = LastFit(start, graphemes_, next_grapheme, last + 1, false);
      }
      const QString line = text_.mid(start, end - start).trimmed();
      if (!line.isEmpty()) lines.append(line);
      start = end;
    }
  }

 private:
  bool Fits(qreal width) const { return width < limit_; }

  // What QString::trimmed keeps of [from, to).
  int ContentStart(int from) const {
    while (from < text_.size() && text_.at(from).isSpace()) ++from;
    return from;
  }
  int ContentEnd(int from, int to) const {
    while (to > from && text_.at(to - 1).isSpace()) --to;
    return to;
  }

  qreal Estimate(int from, int to) const {
    return to > from ? before_[static_cast<size_t>(to)] - before_[static_cast<size_t>(from)] : 0;
  }
  qreal Measure(int from, int to) const {
    return to > from ? metrics_.horizontalAdvance(text_.mid(from, to - from)) : 0;
  }

  // The start of the grapheme that ends at `at`, not before `from`.
  int GraphemeBefore(int from, int at) const {
    const auto it = std::lower_bound(graphemes_.begin(), graphemes_.end(), at);
    return it == graphemes_.begin() ? from : std::max(from, *(it - 1));
  }

  bool HasTab(int from, int to) const {
    const QChar* data = text_.constData();
    return std::find(data + from, data + to, QLatin1Char('\t')) != data + to;
  }

  // The last of ends[lo, hi) that a line from `start` may end at: trimmed,
  // the end of the last fitting run of words, or -1 when none fits;
  // untrimmed, the end of the longest fitting run of characters, at least
  // the first.
  int LastFit(int start, const std::vector<int>& ends, size_t lo, size_t hi,
              bool trimmed) const {
    const int from = trimmed ? ContentStart(start) : start;
    auto content_end = [&](size_t i) { return trimmed ? ContentEnd(from, ends[i]) : ends[i]; };
    size_t k = lo;  // one past the line's end
    while (k < hi && Fits(Estimate(from, content_end(k)))) ++k;
    // Joined forms may make a run far narrower than its graphemes apart.
    if (k == lo && k < hi && Estimate(from, content_end(k)) < 2 * limit_) ++k;
    qreal measured = 0;
    size_t overflow = hi;  // an end known not to fit
    for (; k > lo; --k) {
      measured = Measure(from, content_end(k - 1));
      if (Fits(measured)) break;
      overflow = k - 1;
    }
    if (k == lo) {
      if (trimmed) return -1;
      k = lo + 1;
      measured = Measure(from, ends[lo]);
    }
    // The next end is measured in full only when the line measured so far,
    // plus what the next piece adds beside the line's last two graphemes,
    // comes within a pixel of the limit (the sum is near, not exact). A
    // tab's width depends on where the line starts, so past one only the
    // whole line tells.
    while (k < hi && k != overflow) {
      const int end = content_end(k - 1);
      const int next_end = content_end(k);
      const int context = GraphemeBefore(from, GraphemeBefore(from, end));
      if (!HasTab(context, next_end) &&
          !Fits(measured - Measure(context, end) + Measure(context, next_end) - 1)) {
        break;
      }
      const qreal next = Measure(from, next_end);
      if (!Fits(next)) break;
      measured = next;
      ++k;
    }
    return ends[k - 1];
  }

  const QString& text_;
  const QFontMetricsF metrics_;
  const qreal limit_;
  // The estimated width of the text before each position; a position
  // inside a grapheme counts the whole grapheme.
  std::vector<qreal> before_;
  // Where each grapheme ends, in order.
  std::vector<int> graphemes_;
  // Where a line may end, in order, the text's end last.
  std::vector<int> breaks_;
};

}  // namespace

void KLQtTextHelper::SplitLinesByWord(const QString& text, const QFont& font, int width,
                                      QStringList& lines) {
  lines.clear();
  if (text.isEmpty() || width < 1) return;
  LineBreaker(text, font, width).Split(lines);
}
