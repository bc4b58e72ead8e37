// Breaking a text into lines that fit a width: at line-break opportunities,
// between characters only for a word that fits no line, and always ending.
#include <gtest/gtest.h>

#include <algorithm>

#include <QFont>
#include <QFontMetrics>
#include <QString>
#include <QStringList>

#include "klui/kl_qt_text_helper.h"

namespace {

// The pixel size is fixed, so the widths the tests measure with QFontMetrics on this font are the
// widths SplitLinesByWord measures with it.
QFont TwelvePixels() {
  QFont font;
  font.setPixelSize(12);
  return font;
}

// Each width is measured from the text itself. The whole text's width gives one line. The width of
// "alpha beta gamma" gives those three words, then the rest. The widest single word gives one word
// per line.
TEST(SplitLinesByWordTest, LinesFitTheWidthAndKeepEveryWord) {
  const QFont font = TwelvePixels();
  const QFontMetrics metrics(font);
  const QString text = "alpha beta gamma delta epsilon";
  struct Case {
    int width;
    QStringList lines;
  };
  const Case cases[] = {
      {metrics.horizontalAdvance(text), {text}},
      {metrics.horizontalAdvance("alpha beta gamma"), {"alpha beta gamma", "delta epsilon"}},
      {std::max({metrics.horizontalAdvance("alpha"), metrics.horizontalAdvance("gamma"),
                 metrics.horizontalAdvance("delta"), metrics.horizontalAdvance("epsilon")}),
       {"alpha", "beta", "gamma", "delta", "epsilon"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    // The list starts non-empty so the check shows that SplitLinesByWord replaces what the list
    // held rather than appending to it.
    QStringList lines = {"stale"};
    KLQtTextHelper::SplitLinesByWord(text, font, c.width, lines);
    EXPECT_EQ(lines, c.lines);
  }
}

TEST(SplitLinesByWordTest, AWordWiderThanTheLineBreaksBetweenCharacters) {
  const QFont font = TwelvePixels();
  const QFontMetrics metrics(font);
  QStringList lines;
  // "abcdefgh" is wider than a line "abcd" wide, so it is split between characters into two
  // four-character lines; "ij" then fits a line of its own.
  KLQtTextHelper::SplitLinesByWord("abcdefgh ij", font, metrics.horizontalAdvance("abcd"), lines);
  EXPECT_EQ(lines, (QStringList{"abcd", "efgh", "ij"}));
  for (const QString& line : lines) {
    EXPECT_LE(metrics.horizontalAdvance(line), metrics.horizontalAdvance("abcd"));
  }
}

TEST(SplitLinesByWordTest, EndsForAnyWidthAndMayGiveNoLine) {
  const QFont font = TwelvePixels();
  // This text is 200 copies of "word " followed by 300 ideographs, so without spaces it holds 200
  // × 4 + 300 = 1100 characters; the widths 1 and 2 below are expected to fit no character.
  const QString long_text = QString("word ").repeated(200) + QString(300, QChar(0x4E2D));
  struct Case {
    QString text;
    int width;
    int lines;  // -1: one line per character that is no space
  };
  // Empty or all-space text and a width of zero or less give no line; a width of 1 gives one line
  // per character.
  const Case cases[] = {
      {"", 100, 0},
      {"   ", 100, 0},
      {"abc", 0, 0},
      {"abc", -5, 0},
      {"abc", 1, 3},
      {long_text, 1, -1},
      {long_text, 2, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    QStringList lines;
    KLQtTextHelper::SplitLinesByWord(c.text, font, c.width, lines);
    // For -1 the expected count is the text's length with spaces removed, for example 1100 for
    // long_text.
    const int expected = c.lines >= 0 ? c.lines : QString(c.text).remove(' ').size();
    EXPECT_EQ(lines.size(), expected);
  }
  // Ideographs break between each other without spaces.
  QStringList lines;
  const QString ideographs(10, QChar(0x4E2D));
  // The width of five ideographs splits ten spaceless ideographs into two lines of five.
  KLQtTextHelper::SplitLinesByWord(ideographs, font,
                                   QFontMetrics(font).horizontalAdvance(ideographs.left(5)), lines);
  EXPECT_EQ(lines, (QStringList{ideographs.left(5), ideographs.left(5)}));
}

}  // namespace
