/*
 * Parses an address with QUrl in strict mode into a lowercased scheme, a fully decoded host and
 * the decoded query pairs in their order, which the two lookups scan one by one.
 */
#include "base/net/url.h"

#include <QString>
#include <QUrl>
#include <QUrlQuery>

namespace base {
namespace net {

URL URL::From(const std::string& text) {
  URL url;
  const QUrl parsed(QString::fromStdString(text), QUrl::StrictMode);
  if (!parsed.isValid() || parsed.scheme().isEmpty()) return url;
  url.valid_ = true;
  url.scheme_ = parsed.scheme().toLower().toStdString();
  url.host_ = parsed.host(QUrl::FullyDecoded).toStdString();
  const QUrlQuery query(parsed);
  for (const auto& item : query.queryItems(QUrl::FullyDecoded))
    url.query_.emplace_back(item.first.toStdString(), item.second.toStdString());
  return url;
}

std::string URL::GetQueryValue(const std::string& key) const {
  for (const auto& [name, value] : query_) {
    // With a repeated key the first pair wins, and a missing key gives the same empty string as an
    // empty value.
    if (name == key) return value;
  }
  return std::string();
}

bool URL::HasQueryValue(const std::string& key) const {
  for (const auto& item : query_) {
    if (item.first == key) return true;
  }
  return false;
}

}  // namespace net
}  // namespace base
