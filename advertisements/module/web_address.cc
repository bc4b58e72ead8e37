#include "advertisements/module/web_address.h"

#include "base/net/url.h"

namespace advertisements {

bool IsWebAddress(const std::string& address) {
  // The parsed scheme is lower case whatever the text's case.
  const base::net::URL url = base::net::URL::From(address);
  return url.IsValid() && !url.host().empty() &&
         (url.scheme() == "http" || url.scheme() == "https");
}

}  // namespace advertisements
