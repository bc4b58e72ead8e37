// The host's navigation between its own pages.
#ifndef FRAMEWORK_MODULE_NAVIGATOR_H_
#define FRAMEWORK_MODULE_NAVIGATOR_H_

#include <memory>
#include <string>

#include "base/variant/variant.h"

namespace framework {

struct Context;

// The host's page stacks, known by number (the main window's content pages
// are stack 1).
enum class PageStack : int {};

namespace module {

// Pushes client pages onto one page stack, on behalf of the view model whose
// context it was made from.
class Navigator {
 public:
  static Navigator Of(std::shared_ptr<const Context> context, PageStack stack);

  // Opens the internal page at `address` (such as "zorvan://page/...") with
  // the page's parameters.
  void Push(const std::string& address, base::variant::Variant params);

 private:
  Navigator(std::shared_ptr<const Context> context, PageStack stack);

  std::shared_ptr<const Context> context_;
  PageStack stack_;
};

}  // namespace module
}  // namespace framework

#endif  // FRAMEWORK_MODULE_NAVIGATOR_H_
