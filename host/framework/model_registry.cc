/*
 * Keeps one process-wide map from model id to a host ModelImpl, which FindHostModel reads, and
 * joins the unload sweep with two callbacks that walk every model in the map to drop or count the
 * subscriptions the module made on it. Registering a null pointer erases the id. The map never
 * deletes the models it points to.
 */
#include "host/framework/model_registry.h"

#include <cstddef>
#include <unordered_map>

#include "framework/model/model_impl.h"
#include "host/common/unload_sweep.h"
#include "host/framework/model_impl_access.h"

namespace host {
namespace {

std::unordered_map<int, framework::ModelImpl*>& Registry() {
  // Heap-allocated and never freed, so lookups and sweep callbacks that run during static
  // destruction still find the map.
  static auto* registry = new std::unordered_map<int, framework::ModelImpl*>();
  return *registry;
}

// The module's subscriptions to host models; the host's own code watches
// events through ModelImpl::SetFireObserver, or subscribes in its own work.
size_t ForgetModuleSubscriptions() {
  size_t count = 0;
  // Only models registered at sweep time are reached; a model unregistered earlier keeps whatever
  // the module subscribed on it.
  for (const auto& entry : Registry())
    count += ModelImplAccess::ForgetModuleSubscriptions(*entry.second);
  return count;
}

size_t CountModuleSubscriptions() {
  size_t count = 0;
  for (const auto& entry : Registry())
    count += ModelImplAccess::CountModuleSubscriptions(*entry.second);
  return count;
}

// Runs at static initialisation just to add both callbacks to the unload sweep; the flag itself is
// never read.
[[maybe_unused]] const bool g_swept =
    unload::JoinSweep({"model-event subscription", "model-event subscriptions", 60,
                       &ForgetModuleSubscriptions, &CountModuleSubscriptions});

}  // namespace

void RegisterHostModel(int model_id, framework::ModelImpl* model) {
  if (model) {
    // operator[] replaces any earlier model under the same id.
    Registry()[model_id] = model;
  } else {
    Registry().erase(model_id);
  }
}

void UnregisterHostModel(int model_id) { Registry().erase(model_id); }

framework::ModelImpl* FindHostModel(int model_id) {
  auto it = Registry().find(model_id);
  // Null for an id never registered or already erased.
  return it == Registry().end() ? nullptr : it->second;
}

void ClearHostModels() { Registry().clear(); }


}  // namespace host
