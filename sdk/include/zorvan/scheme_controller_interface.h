// What the host's scheme-controller registry hands out for a uri.
#ifndef ZORVAN_SCHEME_CONTROLLER_INTERFACE_H_
#define ZORVAN_SCHEME_CONTROLLER_INTERFACE_H_

#include <memory>
#include <string>

#include "base/variant/variant.h"

// Only declared here, so GetSchemeView can name a shared pointer to the view without needing its
// definition.
class AppBaseView;

namespace zorvan {

class SchemeControllerInterface {
 public:
  virtual std::shared_ptr<AppBaseView> GetSchemeView() = 0;
  virtual ~SchemeControllerInterface() = default;
  // The argument is taken by value as a unique_ptr, so the controller owns it once the call is
  // made.
  virtual void Call(const std::string& uri,
                    std::unique_ptr<base::variant::Variant> argument) = 0;
  // Like Call, but the controller returns a Variant whose ownership passes to the caller.
  virtual std::unique_ptr<base::variant::Variant> CallHasResult(
      const std::string& uri,
      std::unique_ptr<base::variant::Variant> argument) = 0;
};

}  // namespace zorvan

#endif  // ZORVAN_SCHEME_CONTROLLER_INTERFACE_H_
