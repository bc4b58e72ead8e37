// The client's web page opener: a page in the client's web view or in its
// in-client browser.
#ifndef ZORVAN_WEB_PAGE_H_
#define ZORVAN_WEB_PAGE_H_

#include <memory>
#include <string>

#include "base/variant/variant.h"
#include "zorvan/navigate_params.h"

namespace framework {
struct Context;
}  // namespace framework

namespace zorvan {

// The host's hold on an opened page; a caller that keeps nothing of the page
// releases it at once.
class WebPageHandle {
 public:
  virtual ~WebPageHandle() = default;
};

// Opens `url` for the view model whose context is given. The meaning of the
// flag and of the options map's keys is the host's; options may be null.
std::shared_ptr<WebPageHandle> OpenWebPage(
    const std::string& url, std::shared_ptr<const framework::Context> context,
    bool flag, const base::variant::Variant* options, NavigateParams&& params);

}  // namespace zorvan

#endif  // ZORVAN_WEB_PAGE_H_
