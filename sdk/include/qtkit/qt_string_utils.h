// Text conversions of the host kit: std::string holds UTF-8.
#ifndef QTKIT_QT_STRING_UTILS_H_
#define QTKIT_QT_STRING_UTILS_H_

#include <string>

#include <QString>

class QTStringUtils {
 public:
  // Bytes that are not UTF-8 become replacement characters.
  static QString StdStr2QStr(const std::string& text);
  static std::string QStr2StdStr(const QString& text);
};

#endif  // QTKIT_QT_STRING_UTILS_H_
