#include "host/framework/runtime_hooks.h"

#include <map>

namespace host {
namespace {

struct Hooks {
  std::vector<NavigateServiceCall> navigate_calls;
  std::map<int, std::string> strings;
};

Hooks& GetHooks() {
  static auto* hooks = new Hooks();
  return *hooks;
}

}  // namespace

void RecordNavigateServiceCall(int id, const base::variant::Variant* in) {
  GetHooks().navigate_calls.push_back(
      {id, in != nullptr, in ? *in : base::variant::Variant()});
}

std::vector<NavigateServiceCall> NavigateServiceCalls() {
  return GetHooks().navigate_calls;
}

void SetLocalizedString(int string_id, const std::string& text) {
  GetHooks().strings[string_id] = text;
}

std::string LocalizedString(int string_id) {
  auto it = GetHooks().strings.find(string_id);
  return it == GetHooks().strings.end() ? std::string() : it->second;
}

void ResetRuntimeHooks() {
  GetHooks().navigate_calls.clear();
  GetHooks().strings.clear();
}

}  // namespace host
