#include "zorvan_common/utils/web.h"

#include <QString>
#include <QUrl>

namespace zorvan_common {
namespace utils {
namespace web {

bool IsUrlValid(const std::string& url) {
  if (url.empty()) return false;
  // QUrl would quietly drop or encode these; an address holding one is not
  // taken as written.
  for (unsigned char c : url) {
    if (c <= 0x20 || c == 0x7f) return false;
  }
  const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
  if (!parsed.isValid() || parsed.isRelative()) return false;
  const QString scheme = parsed.scheme();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
    return false;
  }
  return !parsed.host().isEmpty();
}

}  // namespace web
}  // namespace utils
}  // namespace zorvan_common
