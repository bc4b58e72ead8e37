/*
 * Converts text between std::string and QString as UTF-8.
 */
#include "qtkit/qt_string_utils.h"

#include <algorithm>
#include <climits>

QString QTStringUtils::StdStr2QStr(const std::string& text) {
  // fromUtf8 takes an int length, so anything past INT_MAX bytes is cut off.
  return QString::fromUtf8(text.data(), static_cast<int>(std::min<size_t>(text.size(), INT_MAX)));
}

std::string QTStringUtils::QStr2StdStr(const QString& text) {
  return text.toStdString();
}
