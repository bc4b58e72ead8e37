// The host's parsed web address.
#ifndef BASE_NET_URL_H_
#define BASE_NET_URL_H_

#include <string>
#include <utility>
#include <vector>

namespace base {
namespace net {

class URL {
 public:
  // An address that did not parse is invalid: no scheme, no host, no query.
  static URL From(const std::string& text);

  URL() = default;

  bool IsValid() const { return valid_; }
  // Lower case, without the colon; empty for an invalid address.
  const std::string& scheme() const { return scheme_; }
  const std::string& host() const { return host_; }
  // The decoded value of the first query parameter named `key`; empty when
  // there is none.
  std::string GetQueryValue(const std::string& key) const;
  bool HasQueryValue(const std::string& key) const;

 private:
  bool valid_ = false;
  std::string scheme_;
  std::string host_;
  std::vector<std::pair<std::string, std::string>> query_;
};

}  // namespace net
}  // namespace base

#endif  // BASE_NET_URL_H_
