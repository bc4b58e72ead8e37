#include "host/framework/model_registry.h"

#include <unordered_map>

#include "framework/model/model_impl.h"

namespace host {
namespace {

std::unordered_map<int, framework::ModelImpl*>& Registry() {
  static auto* registry = new std::unordered_map<int, framework::ModelImpl*>();
  return *registry;
}

}  // namespace

void RegisterHostModel(int model_id, framework::ModelImpl* model) {
  if (model) {
    Registry()[model_id] = model;
  } else {
    Registry().erase(model_id);
  }
}

void UnregisterHostModel(int model_id) { Registry().erase(model_id); }

framework::ModelImpl* FindHostModel(int model_id) {
  auto it = Registry().find(model_id);
  return it == Registry().end() ? nullptr : it->second;
}

void ClearHostModels() { Registry().clear(); }

size_t ForgetHostModelSubscriptions() {
  size_t count = 0;
  for (const auto& entry : Registry()) count += entry.second->ForgetSubscriptions();
  return count;
}

}  // namespace host
