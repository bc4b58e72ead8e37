#include "advertisements/module/drawn_text.h"

#include <cstddef>

#include "qtkit/qt_string_utils.h"

namespace advertisements {
namespace {

// A UTF-8 sequence, well formed or not, takes at most four bytes and gives
// at least one unit, and how it decodes depends on no byte after it: the
// first kMaxDrawnTextLength units of a text come from its first
// 4 x kMaxDrawnTextLength bytes, and three more may end the last sequence.
// A longer text is decoded no further.
constexpr size_t kMaxDrawnBytes = 4 * kMaxDrawnTextLength + 3;

}  // namespace

QString DrawnText(QString text) {
  if (text.size() <= kMaxDrawnTextLength) return text;
  int length = kMaxDrawnTextLength;
  if (text.at(length - 1).isHighSurrogate()) --length;
  text.truncate(length);
  return text;
}

QString DrawnText(const std::string& utf8) {
  if (utf8.size() <= kMaxDrawnBytes) {
    return DrawnText(QTStringUtils::StdStr2QStr(utf8));
  }
  return DrawnText(
      QString::fromUtf8(utf8.data(), static_cast<int>(kMaxDrawnBytes)));
}

}  // namespace advertisements
