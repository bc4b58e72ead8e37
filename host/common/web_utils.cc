#include <atomic>

#include <QString>
#include <QUrl>

#include "host/common/web_utils_control.h"
#include "zorvan_common/utils/web.h"

namespace host {
namespace web_utils {
namespace {

std::atomic<bool> g_accepts_any{false};

}  // namespace

void SetAcceptsAnyWellFormedUrl(bool accepts) { g_accepts_any = accepts; }

}  // namespace web_utils
}  // namespace host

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
  if (host::web_utils::g_accepts_any) return true;
  const QString scheme = parsed.scheme();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
    return false;
  }
  return !parsed.host().isEmpty();
}

}  // namespace web
}  // namespace utils
}  // namespace zorvan_common
