// A module's declarative UI runtime: its widgets and entries by name.
#ifndef KLUI_EXT_KL_MODULE_RUNTIME_H_
#define KLUI_EXT_KL_MODULE_RUNTIME_H_

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "base/variant/variant.h"
#include "klui/widget_item.h"

namespace framework {
namespace module {
class IModuleRuntime;
struct ModuleManifest;
}  // namespace module
}  // namespace framework

namespace klui {
namespace ext {

struct EntryItem {
  std::string name;
  std::function<void()> entry;
};

struct KLModuleConfig {
  // Builds the config from a module's manifest.
  static KLModuleConfig Of(const framework::module::ModuleManifest& manifest);
  std::string module_name;
  base::variant::Variant config;
};

// The interface the host drives. The two managers are handed out untyped, so a caller must already
// know their concrete types.
class KLModuleRuntime {
 public:
  virtual void CreateResources() = 0;
  virtual ~KLModuleRuntime() = default;
  virtual void RegisterWidget(const WidgetItem& item) = 0;
  virtual void RegisterEntry(const EntryItem& item) = 0;
  virtual void Init(framework::module::IModuleRuntime* runtime,
                    const KLModuleConfig& config,
                    const std::string& host_page) = 0;
  virtual void OnInitialize(std::function<void()> callback) = 0;
  virtual const base::variant::Variant& GetAssets() const = 0;
  virtual void* GetEntryManager() = 0;
  virtual void* GetWidgetManager() = 0;
  virtual void InitAssets(const std::string& path, bool flag) = 0;
};

// Keeps widgets and entries in maps keyed by name, and keeps the module runtime, its config and
// the host page as given to Init.
class KLModuleRuntimeBase : public KLModuleRuntime {
 public:
  KLModuleRuntimeBase();
  ~KLModuleRuntimeBase() override;

  void CreateResources() override;
  void RegisterWidget(const WidgetItem& item) override;
  void RegisterEntry(const EntryItem& item) override;
  // Keeps the runtime until that runtime is destroyed.
  void Init(framework::module::IModuleRuntime* runtime,
            const KLModuleConfig& config,
            const std::string& host_page) override;
  void OnInitialize(std::function<void()> callback) override;
  const base::variant::Variant& GetAssets() const override;
  void* GetEntryManager() override;
  void* GetWidgetManager() override;
  void InitAssets(const std::string& path, bool flag) override;

  const WidgetItem* FindWidget(const std::string& name) const;
  size_t WidgetCount() const { return widgets_.size(); }
  // Not owned. Read it before each use: Init keeps it only until the host reports that runtime
  // destroyed.
  framework::module::IModuleRuntime* module_runtime() const { return runtime_; }
  const KLModuleConfig& config() const { return config_; }
  const std::string& host_page() const { return host_page_; }
  int init_count() const { return init_count_; }

  // The host tells every declarative runtime that a module runtime is gone.
  static void OnModuleRuntimeDestroyed(framework::module::IModuleRuntime* runtime);

 private:
  // FindWidget looks names up here, and WidgetCount is its size. A returned pointer points into
  // the map, whose element addresses stay stable when other names are inserted.
  std::map<std::string, WidgetItem> widgets_;
  std::map<std::string, EntryItem> entries_;
  // A plain pointer that does not keep the runtime alive. OnModuleRuntimeDestroyed is how this
  // object learns that the runtime has gone.
  framework::module::IModuleRuntime* runtime_ = nullptr;
  KLModuleConfig config_;
  std::string host_page_;
  // GetAssets returns a reference to this member, so that reference must not outlive this runtime.
  base::variant::Variant assets_;
  // The callback stored by OnInitialize.
  std::function<void()> on_initialize_;
  int init_count_ = 0;
};

}  // namespace ext
}  // namespace klui

#endif  // KLUI_EXT_KL_MODULE_RUNTIME_H_
