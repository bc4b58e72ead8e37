// The base of view models that drive an extension's contribution: links the
// view model and its extension, weakly both ways, when the view is created.
#ifndef ZORVAN_EXTENSION_VIEW_MODEL_H_
#define ZORVAN_EXTENSION_VIEW_MODEL_H_

#include <memory>

#include "base/variant/variant.h"
#include "framework/extension/extension.h"
#include "framework/view_model/view_model.h"

namespace zorvan {

template <class Base, auto kTag = nullptr>
class ExtensionViewModelT : public Base {
 public:
  ExtensionViewModelT() = default;
  ~ExtensionViewModelT() override = default;

  void OnViewCreated(const base::variant::Variant* params) override {
    Base::OnViewCreated(params);
    if (!params || !params->Has("extension_ptr")) return;
    const base::variant::Variant* handle = params->Get("extension_ptr");
    if (!handle->IsWeak()) return;
    // Only a handle made from the extension interface itself is taken.
    std::shared_ptr<framework::IExtensionInterface> extension =
        handle->LockWeak<framework::IExtensionInterface>();
    if (!extension) return;
    extension->SetViewModel(this->weak_from_this());
    extension_ = extension;
  }

  std::weak_ptr<framework::IExtensionInterface> GetExtension() const {
    return extension_;
  }

 private:
  std::weak_ptr<framework::IExtensionInterface> extension_;
};

}  // namespace zorvan

#endif  // ZORVAN_EXTENSION_VIEW_MODEL_H_
