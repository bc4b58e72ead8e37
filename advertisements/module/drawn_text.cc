#include "advertisements/module/drawn_text.h"

#include "qtkit/qt_string_utils.h"

namespace advertisements {

QString DrawnText(QString text) {
  if (text.size() <= kMaxDrawnTextLength) return text;
  int length = kMaxDrawnTextLength;
  if (text.at(length - 1).isHighSurrogate()) --length;
  text.truncate(length);
  return text;
}

QString DrawnText(const std::string& utf8) {
  return DrawnText(QTStringUtils::StdStr2QStr(utf8));
}

}  // namespace advertisements
