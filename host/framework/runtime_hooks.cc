/*
 * Keeps host-side records that the framework base code writes into: navigate service calls in
 * order, localized strings by id, and a lifetime token for each runtime. A token is a shared_ptr
 * created when a runtime is constructed and dropped when it is gone. RuntimeLifetime hands out
 * weak pointers, so holders notice destruction through expiry. Only the token map is guarded by a
 * mutex.
 */
#include "host/framework/runtime_hooks.h"

#include <map>
#include <memory>
#include <mutex>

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
  // An unknown id gives an empty string.
  return it == GetHooks().strings.end() ? std::string() : it->second;
}

namespace {

struct Lifetimes {
  std::mutex mutex;
  std::map<framework::module::IModuleRuntime*, std::shared_ptr<const int>>
      tokens;
};

Lifetimes& GetLifetimes() {
  static auto* lifetimes = new Lifetimes();
  return *lifetimes;
}

}  // namespace

void OnRuntimeConstructed(framework::module::IModuleRuntime* runtime) {
  std::lock_guard<std::mutex> lock(GetLifetimes().mutex);
  // A new runtime at the same address replaces the token, which expires weak pointers taken from
  // the old one.
  GetLifetimes().tokens[runtime] = std::make_shared<const int>(0);
}

void OnRuntimeGone(framework::module::IModuleRuntime* runtime) {
  std::shared_ptr<const int> token;
  {
    std::lock_guard<std::mutex> lock(GetLifetimes().mutex);
    auto it = GetLifetimes().tokens.find(runtime);
    if (it == GetLifetimes().tokens.end()) return;
    // Moved out so that the last strong reference is released at the end of the function, after
    // the lock is gone.
    token = std::move(it->second);
    GetLifetimes().tokens.erase(it);
  }
}

std::weak_ptr<const void> RuntimeLifetime(
    framework::module::IModuleRuntime* runtime) {
  std::lock_guard<std::mutex> lock(GetLifetimes().mutex);
  auto it = GetLifetimes().tokens.find(runtime);
  // An empty weak_ptr, which is already expired, for a runtime with no token.
  if (it == GetLifetimes().tokens.end()) return std::weak_ptr<const void>();
  return it->second;
}

void ResetRuntimeHooks() {
  // Lifetime tokens are not touched by a reset.
  GetHooks().navigate_calls.clear();
  GetHooks().strings.clear();
}

}  // namespace host
