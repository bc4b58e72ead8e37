// What the files of the easter egg's business model share and no one else
// needs: the ways to its own advertisement model and to the host's models,
// and the duration rule.
#ifndef ADVERTISEMENTS_EASTER_EGG_INMEETING_ADVERTISEMENTS_BIZ_MODEL_INTERNAL_H_
#define ADVERTISEMENTS_EASTER_EGG_INMEETING_ADVERTISEMENTS_BIZ_MODEL_INTERNAL_H_

#include <cstdint>
#include <limits>
#include <string>

#include "advertisements/inmeeting_model/inmeeting_advertisements_model.h"
#include "advertisements/module/advertisements_module.h"
#include "advertisements/module/host_helpers.h"
#include "base/variant/variant.h"
#include "framework/model/model_impl.h"
#include "framework/module/module_runtime.h"
#include "framework/module/module_service.h"

namespace advertisements {
namespace biz_model_internal {

// Null while the module has no runtime or the runtime no provider.
inline framework::ModelImpl* OwnAdvertisementModel() {
  return GetRuntimeModel(GetAdvertisementsModuleRuntime(),
                         kInmeetingAdvertisementsModelId);
}

// The host runtime's model provider, where the host models are subscribed;
// null without the module service, the host runtime or its provider.
inline framework::IModelProvider* HostModelProvider() {
  framework::module::IModuleService* service =
      framework::module::GetModuleService();
  framework::module::IModuleRuntime* runtime =
      service ? service->GetHostModuleRuntime() : nullptr;
  return runtime ? runtime->GetModelProvider() : nullptr;
}

// The pair of ids by which the advertisement model finds a record.
inline base::variant::Variant AdvertisementIdsMap(const std::string& task_id,
                                               const std::string& material_id) {
  base::variant::Variant ids = base::variant::Variant::EmptyMap();
  ids.Set("task_id", task_id);
  ids.Set("material_id", material_id);
  return ids;
}

// Seconds to milliseconds, the largest count instead of an overflow.
inline uint64_t SecondsToMs(int64_t seconds) {
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  const uint64_t s = static_cast<uint64_t>(seconds);
  return s > kMax / 1000 ? kMax : s * 1000;
}

}  // namespace biz_model_internal
}  // namespace advertisements

#endif  // ADVERTISEMENTS_EASTER_EGG_INMEETING_ADVERTISEMENTS_BIZ_MODEL_INTERNAL_H_
