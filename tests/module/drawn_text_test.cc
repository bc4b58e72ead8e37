// The views' texts are cut in the units Qt decodes them to, whatever their
// bytes: what a view is handed decodes to the first thousand units of the
// whole text, never half a pair, and a text that has no more is handed on
// byte for byte.
#include <gtest/gtest.h>

#include <QString>

#include <string>

#include "advertisements/module/drawn_text.h"

namespace {

std::string Hex(const std::string& text) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : text) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
    hex += ' ';
  }
  return hex;
}

// Every four bytes of a set that starts, continues, ends or breaks
// sequences (pairs, a byte order mark, a surrogate's lead, a byte past
// U+10FFFF, a line feed, a zero), at the start of a text and across its
// thousandth unit.
TEST(DrawnTextTest, ACutIsTheStartOfTheWholeTextAsQtDecodesIt) {
  const char bytes[] = {'a',    '\n',   '\0',   '\x80', '\x9f', '\xbb', '\xbf',
                        '\xc2', '\xe0', '\xed', '\xef', '\xf0', '\xf4', '\xf5'};
  constexpr int kBytes = sizeof bytes;
  int failed = 0;
  std::string first;
  // A byte order mark that starts a text gives no unit.
  const std::string starts[] = {"", "\xef\xbb\xbf" + std::string(996, 'a'),
                                std::string(998, 'a')};
  for (const std::string& before : starts) {
    for (int code = 0; code < kBytes * kBytes * kBytes * kBytes; ++code) {
      std::string text = before;
      for (int k = 0, rest = code; k < 4; ++k, rest /= kBytes) text += bytes[rest % kBytes];
      text += 'z';
      const QString whole = QString::fromUtf8(text.data(), static_cast<int>(text.size()));
      const std::string drawn = advertisements::DrawnUtf8(text);
      QString line = QString::fromUtf8(text.c_str());
      line.remove(QLatin1Char('\n'));
      const bool right =
          text.compare(0, drawn.size(), drawn) == 0 &&
          QString::fromUtf8(drawn.data(), static_cast<int>(drawn.size())) ==
              advertisements::DrawnText(whole) &&
          (whole.size() > advertisements::kMaxDrawnTextLength || drawn == text) &&
          advertisements::DrawnText(text) == advertisements::DrawnText(whole) &&
          advertisements::DrawnLine(text) == advertisements::DrawnText(line);
      if (!right && failed++ == 0) first = Hex(text.substr(before.size()));
    }
  }
  EXPECT_EQ(failed, 0) << "first: " << first;
}

}  // namespace
