/*
 * Keeps the widget and entry registries of KL module runtimes and their link to a framework module
 * runtime. Each KLModuleRuntimeBase adds itself to a process-wide set when constructed and removes
 * itself when destroyed, so OnModuleRuntimeDestroyed can clear the runtime pointer in every live
 * instance that holds a destroyed runtime. Registry reads and writes share one global mutex,
 * separate from the mutex of the live set.
 */
#include "klui/ext/kl_module_runtime.h"

#include <mutex>
#include <set>

#include "framework/module/module_manifest.h"

namespace klui {
namespace ext {
namespace {

struct LiveRuntimes {
  std::mutex mutex;
  std::set<KLModuleRuntimeBase*> runtimes;
};

LiveRuntimes& Live() {
  static auto* live = new LiveRuntimes();
  return *live;
}

// Registrations come from static initialisers and from any thread that
// reaches the module first.
std::mutex& RegistryMutex() {
  static auto* mutex = new std::mutex();
  return *mutex;
}

}  // namespace

KLModuleConfig KLModuleConfig::Of(
    const framework::module::ModuleManifest& manifest) {
  KLModuleConfig config;
  config.module_name = manifest.name;
  config.config = manifest.klui_config;
  return config;
}

KLModuleRuntimeBase::KLModuleRuntimeBase() {
  std::lock_guard<std::mutex> lock(Live().mutex);
  // Registered here and unregistered in the destructor, so the set holds exactly the instances
  // still alive.
  Live().runtimes.insert(this);
}

KLModuleRuntimeBase::~KLModuleRuntimeBase() {
  std::lock_guard<std::mutex> lock(Live().mutex);
  Live().runtimes.erase(this);
}

void KLModuleRuntimeBase::CreateResources() {}

void KLModuleRuntimeBase::RegisterWidget(const WidgetItem& item) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  // A second registration under the same name replaces the earlier item.
  widgets_[item.name] = item;
}

void KLModuleRuntimeBase::RegisterEntry(const EntryItem& item) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  entries_[item.name] = item;
}

// Init may run more than once; init_count_ counts the calls, and the callback sees the fields
// already set.
void KLModuleRuntimeBase::Init(framework::module::IModuleRuntime* runtime,
                               const KLModuleConfig& config,
                               const std::string& host_page) {
  runtime_ = runtime;
  config_ = config;
  host_page_ = host_page;
  ++init_count_;
  if (on_initialize_) on_initialize_();
}

void KLModuleRuntimeBase::OnInitialize(std::function<void()> callback) {
  // Only a callback set before Init is called by it; setting it later does not call it at once.
  on_initialize_ = std::move(callback);
}

const base::variant::Variant& KLModuleRuntimeBase::GetAssets() const {
  return assets_;
}

// Untyped pointers to the maps themselves; callers must know the map types.
void* KLModuleRuntimeBase::GetEntryManager() { return &entries_; }
void* KLModuleRuntimeBase::GetWidgetManager() { return &widgets_; }
void KLModuleRuntimeBase::InitAssets(const std::string&, bool) {}

const WidgetItem* KLModuleRuntimeBase::FindWidget(const std::string& name) const {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  auto it = widgets_.find(name);
  // Null when no widget has that name.
  return it == widgets_.end() ? nullptr : &it->second;
}

void KLModuleRuntimeBase::OnModuleRuntimeDestroyed(
    framework::module::IModuleRuntime* runtime) {
  std::lock_guard<std::mutex> lock(Live().mutex);
  // Only instances holding this runtime are cleared; the rest keep theirs.
  for (KLModuleRuntimeBase* kl : Live().runtimes) {
    if (kl->runtime_ == runtime) kl->runtime_ = nullptr;
  }
}

}  // namespace ext
}  // namespace klui
