/*
 * Implements the base classes that module runtimes and their providers derive from. The runtime
 * builds each provider lazily through its virtual Create* factory on the first Get*, and Activate
 * forces all four. The model provider caches models by id in creation order, initialising each one
 * as it is made and un-initialising them newest first. The service provider caches services by id.
 * A runtime's construction and destruction are reported to host hooks, which lets holders of its
 * raw pointer see its lifetime end.
 */
#include "framework/module/module_runtime_base.h"

#include "framework/model/model_impl.h"
#include "framework/view_model/view_model.h"
#include "host/framework/runtime_hooks.h"
#include "klui/ext/kl_module_runtime.h"

namespace framework {

namespace {

// The host's navigate service: numbered calls are recorded for the host.
class HostNavigateService : public Service {
 public:
  bool Call(int id, const base::variant::Variant* in,
            base::variant::Variant*) override {
    // Logs the id and input and reports success; the output argument is left untouched.
    host::RecordNavigateServiceCall(id, in);
    return true;
  }
};

class HostAssetProvider : public IAssetProvider {
 public:
  std::string GetLocalizedString(int string_id) override {
    // An id the host never set gives an empty string.
    return host::LocalizedString(string_id);
  }
};

}  // namespace

Resource* Resource::GetInstance() {
  static auto* resource = new Resource();
  return resource;
}

ModelProviderBaseImpl::ModelProviderBaseImpl(module::IModuleRuntime* runtime)
    : runtime_(runtime) {}

ModelProviderBaseImpl::~ModelProviderBaseImpl() {
  // Runs first, so every model still initialised gets its UnInit while all the other models still
  // exist.
  UnInit();
  // Newest first, like the members of a class.
  while (!models_.empty()) models_.pop_back();
}

void ModelProviderBaseImpl::Init() {}

void ModelProviderBaseImpl::UnInit() {
  // A model's UnInit that leads back into this method returns here at once instead of walking the
  // list a second time.
  if (in_uninit_) return;
  in_uninit_ = true;
  // A model's UnInit may look up another model, even make one.
  for (size_t i = models_.size(); i-- > 0;) {
    // The flag makes a second UnInit, from Unactivate and then from the destructor, skip models
    // already done.
    if (!models_[i].initialised) continue;
    models_[i].initialised = false;
    models_[i].model->UnInit();
  }
  in_uninit_ = false;
}

ModelImpl* ModelProviderBaseImpl::ModelOf(int model_id) {
  auto it = index_.find(model_id);
  // index_ holds positions in models_, which stay valid because entries are removed only in the
  // destructor.
  if (it != index_.end()) return models_[it->second].model.get();
  ModelImpl* model = CreateModelById(model_id);
  // A failed creation is not cached, so the next request for the id calls the factory again.
  if (!model) return nullptr;
  model->set_model_id(model_id);
  // Indexed and stored before Init, so a model whose Init asks for its own id gets itself back
  // rather than a second instance.
  index_[model_id] = models_.size();
  models_.push_back({std::unique_ptr<ModelImpl>(model), true});
  model->Init();
  return model;
}

ServiceProviderBaseImpl::ServiceProviderBaseImpl() = default;
ServiceProviderBaseImpl::~ServiceProviderBaseImpl() = default;
void ServiceProviderBaseImpl::Init() {}
void ServiceProviderBaseImpl::UnInit() {}

Service* ServiceProviderBaseImpl::ServiceOf(int service_id) {
  auto it = services_.find(service_id);
  if (it != services_.end()) return it->second.get();
  Service* service = CreateServiceById(service_id);
  // As with models, a null service is not cached and a later call tries the factory again.
  if (service) services_[service_id].reset(service);
  return service;
}

Service* ServiceProviderBaseImpl::GetRouterService() { return nullptr; }

Service* ServiceProviderBaseImpl::GetNavigateService() {
  static auto* navigate = new HostNavigateService();
  return navigate;
}

Service* ServiceProviderBaseImpl::GetExtensionViewService() { return nullptr; }

ViewModelProviderBaseImpl::ViewModelProviderBaseImpl(
    module::IModuleRuntime* runtime)
    : runtime_(runtime) {}

ViewModelProviderBaseImpl::~ViewModelProviderBaseImpl() = default;

std::shared_ptr<StatefulViewModel> ViewModelProviderBaseImpl::BuildViewModel(
    int type) {
  std::shared_ptr<StatefulViewModel> view_model = CreateViewModel(type);
  if (!view_model) return nullptr;
  // The runtime is handed over before InitState, so the state setup can already reach the runtime.
  view_model->SetModuleParams(runtime_);
  view_model->InitState();
  return view_model;
}

namespace module {

ModuleRuntimeBaseImpl::ModuleRuntimeBaseImpl(
    std::shared_ptr<ModuleManifest> manifest, IResourceProvider* resources)
    : manifest_(std::move(manifest)), resources_(resources) {
  host::OnRuntimeConstructed(this);
}

ModuleRuntimeBaseImpl::~ModuleRuntimeBaseImpl() {
  // The derived runtime is gone already; the model provider un-initialises
  // whatever models are still initialised as it goes.
  extension_provider_.reset();
  // Released after the extension provider and before the service and model providers.
  view_model_provider_.reset();
  service_provider_.reset();
  model_provider_.reset();
  // Host hooks come last: OnRuntimeDestroyed removes the runtime from the module service's map,
  // and OnRuntimeGone expires its lifetime token.
  klui::ext::KLModuleRuntimeBase::OnModuleRuntimeDestroyed(this);
  host::OnRuntimeDestroyed(this);
  host::OnRuntimeGone(this);
}

IModelProvider* ModuleRuntimeBaseImpl::GetModelProvider() {
  if (!model_provider_) {
    model_provider_.reset(CreateModelProvider());
    // Only the model and service providers get Init here; the view model and extension providers
    // get none.
    if (model_provider_) model_provider_->Init();
  }
  return model_provider_.get();
}

IServiceProvider* ModuleRuntimeBaseImpl::GetServiceProvider() {
  if (!service_provider_) {
    service_provider_.reset(CreateServiceProvider());
    if (service_provider_) service_provider_->Init();
  }
  return service_provider_.get();
}

IAssetProvider* ModuleRuntimeBaseImpl::GetAssetProvider() {
  static auto* assets = new HostAssetProvider();
  return assets;
}

IViewModelProvider* ModuleRuntimeBaseImpl::GetViewModelProvider() {
  if (!view_model_provider_) view_model_provider_.reset(CreateViewModelProvider());
  return view_model_provider_.get();
}

extension::IExtensionProvider* ModuleRuntimeBaseImpl::GetExtensionProvider() {
  if (!extension_provider_) extension_provider_.reset(CreateExtensionProvider());
  return extension_provider_.get();
}

bool ModuleRuntimeBaseImpl::IsActivated() { return activated_; }

void ModuleRuntimeBaseImpl::Activate() {
  activated_ = true;
  // Forces every provider into being, calling Init on the model and service providers.
  GetModelProvider();
  GetServiceProvider();
  GetViewModelProvider();
  GetExtensionProvider();
}

void ModuleRuntimeBaseImpl::Unactivate() {
  activated_ = false;
  // Providers and their cached models are kept; only UnInit runs.
  if (model_provider_) model_provider_->UnInit();
  if (service_provider_) service_provider_->UnInit();
}

IResourceProvider* ModuleRuntimeBaseImpl::GetResourceProvider() {
  return resources_;
}

}  // namespace module
}  // namespace framework
