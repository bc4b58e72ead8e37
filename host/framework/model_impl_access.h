// Stand-in host: what the host does to a model's subscriptions that the
// module, which derives its own models from ModelImpl, must not reach.
#ifndef HOST_FRAMEWORK_MODEL_IMPL_ACCESS_H_
#define HOST_FRAMEWORK_MODEL_IMPL_ACCESS_H_

#include <cstddef>

#include "framework/model/model_impl.h"

namespace host {

class ModelImplAccess {
 public:
  // Drops every subscription the module made on `model`, its callback
  // uncalled (a delivery under way skips it). Returns how many.
  static size_t ForgetModuleSubscriptions(framework::ModelImpl& model);
  static size_t CountModuleSubscriptions(const framework::ModelImpl& model);
};

}  // namespace host

#endif  // HOST_FRAMEWORK_MODEL_IMPL_ACCESS_H_
