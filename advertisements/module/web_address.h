// The module's own test of a web address from backend data: the host's
// address check may accept any well-formed address, a local file or a
// script included, so whatever the module opens as a web page passes this
// test as well.
#ifndef ADVERTISEMENTS_MODULE_WEB_ADDRESS_H_
#define ADVERTISEMENTS_MODULE_WEB_ADDRESS_H_

#include <string>

namespace advertisements {

// True when `address` parses (base::net::URL) as an absolute http or https
// address, the scheme in any case ("HTTPS://..." too), that names a host.
// False for every other scheme (file:, javascript:, data:, ftp:, the
// client's own page addresses), for a relative or host-less address and
// for text that does not parse.
bool IsWebAddress(const std::string& address);

}  // namespace advertisements

#endif  // ADVERTISEMENTS_MODULE_WEB_ADDRESS_H_
