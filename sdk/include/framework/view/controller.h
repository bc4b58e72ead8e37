// A scheme controller with nothing behind it: the registry's answer for a
// uri it has no controller for. Registered controllers override it.
#ifndef FRAMEWORK_VIEW_CONTROLLER_H_
#define FRAMEWORK_VIEW_CONTROLLER_H_

#include <memory>
#include <string>

#include "zorvan/scheme_controller_interface.h"

namespace framework {

class Controller : public zorvan::SchemeControllerInterface {
 public:
  std::shared_ptr<AppBaseView> GetSchemeView() override { return nullptr; }
  ~Controller() override = default;
  void Call(const std::string&,
            std::unique_ptr<base::variant::Variant>) override {}
  std::unique_ptr<base::variant::Variant> CallHasResult(
      const std::string&, std::unique_ptr<base::variant::Variant>) override {
    return nullptr;
  }
};

}  // namespace framework

#endif  // FRAMEWORK_VIEW_CONTROLLER_H_
