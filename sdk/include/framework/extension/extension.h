// Extensions: what a module contributes into a host container.
#ifndef FRAMEWORK_EXTENSION_EXTENSION_H_
#define FRAMEWORK_EXTENSION_EXTENSION_H_

#include <memory>
#include <string>

#include "base/variant/variant.h"
#include "framework/module/module_runtime.h"

namespace zorvan {
class ModuleExtension;
}  // namespace zorvan

namespace framework {

class ViewModel;
namespace extension {
class ExtensionImpl;
}  // namespace extension

struct ExtensionBuilderParam {
  std::string extension_id;
  // The contribution's parameters, handed to the extension's OnInit.
  base::variant::Variant params;
};

struct ExtensionInfo {
  ExtensionInfo(const std::string& id, const std::string& module)
      : id(id), module(module) {}
  std::string id;
  std::string module;
};

class IExtensionInterface {
 public:
  // Weak handles to an extension carry this type.
  static constexpr const char kVariantTypeToken[] = "framework.IExtensionInterface";
  using VariantTokenType = IExtensionInterface;

  virtual ~IExtensionInterface() = default;
  virtual void OnInit(const base::variant::Variant* params) = 0;
  virtual void OnUninit() = 0;
  virtual int GetViewModelType() = 0;
  virtual module::IModuleRuntime* GetModuleRuntime() = 0;
  virtual void SetViewModel(std::weak_ptr<ViewModel> view_model) = 0;
  // The contributed item's information for the host.
  virtual base::variant::Variant GetItem() = 0;
  // The id the extension was built for; set by the host.
  virtual void SetExtensionId(const std::string& id) = 0;
  // The extension as the framework's implementation, or null when it is of
  // another kind. Objects cross the host/module boundary, so kinds are asked,
  // never found with dynamic_cast.
  virtual extension::ExtensionImpl* AsExtensionImpl() { return nullptr; }
};

namespace extension {

class ExtensionImpl : public IExtensionInterface {
 public:
  ExtensionImpl();
  ~ExtensionImpl() override;

  void OnInit(const base::variant::Variant* params) override;
  void OnUninit() override;
  module::IModuleRuntime* GetModuleRuntime() override;
  void SetViewModel(std::weak_ptr<ViewModel> view_model) override;
  base::variant::Variant GetItem() override;
  ExtensionImpl* AsExtensionImpl() override { return this; }
  // The extension as the host's module extension, or null.
  virtual zorvan::ModuleExtension* AsModuleExtension() { return nullptr; }

  std::weak_ptr<ViewModel> GetViewModel() const { return view_model_; }
  void SetExtensionId(const std::string& id) override { extension_id_ = id; }
  const std::string& extension_id() const { return extension_id_; }
  std::string GetExtensionId() const { return extension_id_; }

  // Hands a named command with its arguments (may be null) to the host's
  // handlers of this extension. True when the host took it.
  virtual bool ExecuteCommand(const std::string& name,
                              const base::variant::Variant* args);

  // Hooks of GetItem.
  virtual void GetItemVisible(base::variant::Variant* item);
  virtual void InnerHandleGetItem(base::variant::Variant* item);

 private:
  std::weak_ptr<ViewModel> view_model_;
  std::string extension_id_;
};

class ExtensionProviderBase : public IExtensionProvider {
 public:
  ExtensionProviderBase();
  ~ExtensionProviderBase() override;
  // InnerBuild, then the extension's OnInit with the contribution's params.
  std::shared_ptr<IExtensionInterface> BuildExtension(
      const ExtensionBuilderParam& param) override;

 protected:
  virtual std::shared_ptr<IExtensionInterface> InnerBuild(
      const ExtensionBuilderParam& param) = 0;
};

class IExtensionService {
 public:
  virtual ~IExtensionService() = default;
  virtual void RegisterExtension(const char* contribution_point,
                                 const ExtensionInfo& info) = 0;
};

IExtensionService* GetExtensionService();

}  // namespace extension
}  // namespace framework

namespace zorvan {

class ModuleExtension : public framework::extension::ExtensionImpl {
 public:
  // Shows or hides the contributed item in its host container.
  void UpdateItemStatus(bool visible);

  ModuleExtension* AsModuleExtension() override { return this; }
  void InnerHandleGetItem(base::variant::Variant*) override {}
};

}  // namespace zorvan

#endif  // FRAMEWORK_EXTENSION_EXTENSION_H_
