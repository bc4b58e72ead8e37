// Stand-in host: the pages the module asked the client to open, in its web
// page opener and on its page stacks, for the trace layer, tests and the
// demo. The stand-in records; it opens nothing. UI thread only.
#ifndef HOST_FRAMEWORK_NAVIGATION_CONTROL_H_
#define HOST_FRAMEWORK_NAVIGATION_CONTROL_H_

#include <functional>
#include <string>
#include <vector>

#include "base/variant/variant.h"
#include "zorvan/navigate_params.h"

namespace host {

// One zorvan::OpenWebPage.
struct WebPageOpening {
  std::string url;
  // The asking view model's type (its context); -1 without a context.
  int context_view_model_type = -1;
  bool flag = false;
  // has_options false: the options pointer was null.
  bool has_options = false;
  base::variant::Variant options;
  zorvan::NavigateParams params;
};

// One framework::module::Navigator::Of(context, stack).Push(address, params).
struct PagePush {
  std::string address;
  int page_stack = 0;
  int context_view_model_type = -1;
  base::variant::Variant params;
};

std::vector<WebPageOpening> WebPageOpenings();
std::vector<PagePush> PagePushes();

// Observers see each one as it happens; several may watch. Returns the id
// that removes it (0: an empty callback).
int AddWebPageObserver(std::function<void(const WebPageOpening&)> observer);
void RemoveWebPageObserver(int observer_id);
int AddPagePushObserver(std::function<void(const PagePush&)> observer);
void RemovePagePushObserver(int observer_id);

// Forgets what was recorded; observers stay.
void ResetNavigation();

}  // namespace host

#endif  // HOST_FRAMEWORK_NAVIGATION_CONTROL_H_
