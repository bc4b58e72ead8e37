/*
 * Keeps a registry of live views keyed by each view's address, holding weak handles so that a
 * lookup never keeps a view alive, and steps a view through activate, deactivate and dispose.
 * RegisterLiveView adds a view only when a shared_ptr owns it and it is not disposed, and Dispose
 * removes it. FindLiveView and LiveViewCount drop entries whose view is gone. ForgetModuleViews
 * finds views whose class comes from the library being unloaded by where their type information
 * lives, reports them as misuse and drops them, along with matching web views that browsers still
 * reach.
 */
#include "qtkit/app_base_view.h"

#include <cxxabi.h>
#include <dlfcn.h>

#include <cstdlib>
#include <set>
#include <string>
#include <typeinfo>

#include "base/log/log.h"
#include "host/qtkit/qtkit_state.h"
#include "host/qtkit/stand_in_browser.h"
#include "qtkit/webview_base_view.h"

namespace {

// The pointer's integer form is both the registry key and what ViewAddress hands out; here it is
// only compared and never turned back into a pointer.
uint64_t AddressOf(const AppBaseView* view) {
  return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(view));
}

// Erasing inside the loop goes on from the iterator that erase returns, so the loop stays valid.
void PruneDeadViews() {
  auto& views = host::qtkit::State().live_views;
  for (auto it = views.begin(); it != views.end();)
    it = it->second.expired() ? views.erase(it) : std::next(it);
}

// Where the loaded object holding address starts; null for an address in
// no loaded object.
const void* ObjectBase(const void* address) {
  Dl_info info;
  return dladdr(address, &info) != 0 ? info.dli_fbase : nullptr;
}

std::string ClassName(const std::type_info& type) {
  int status = 0;
  // The demangler allocates with malloc. A nonzero status or a null result keeps the mangled name,
  // and freeing null does nothing.
  char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && readable ? readable : type.name();
  std::free(readable);
  return name;
}

}  // namespace

void AppBaseView::Deactivate() {
  active_ = false;
  OnDeactivate();
}

// A second call returns at once. The view is deactivated before OnDispose, and disposed_ is set
// before unregistering, so a later RegisterLiveView refuses it.
void AppBaseView::Dispose() {
  if (disposed_) return;
  if (active_) Deactivate();
  OnDispose();
  disposed_ = true;
  UnregisterLiveView();
}

void AppBaseView::OnDispose() {}

void AppBaseView::HandleViewEvent(int event, const Variant* data) {
  if (framework::StatefulViewModel* vm = view_model()) vm->Handle(event, data);
}

void AppBaseView::ActiveViewModel() {}

void AppBaseView::DisposeViewModel() { view_model_.reset(); }

void AppBaseView::Activate(const Variant* params) {
  // A null params is stored as an empty Variant; activated_with_params_ keeps the difference.
  Variant copy = params ? *params : Variant();
  activated_with_params_ = params != nullptr;
  activation_params_ = std::move(copy);
  ++activation_count_;
  active_ = true;
  OnActivate();
}

std::shared_ptr<AppBaseView> AppBaseView::FindLiveView(uint64_t address) {
  if (address == 0) return nullptr;
  auto& views = host::qtkit::State().live_views;
  auto it = views.find(address);
  if (it == views.end()) return nullptr;
  std::shared_ptr<AppBaseView> view = it->second.lock();
  // A stale address erases its entry on the way and returns null.
  if (!view) views.erase(it);
  return view;
}

void AppBaseView::ReportMisuse(const char* message) {
  const std::string text = message ? message : "";
  host::qtkit::State().misuse_reports.push_back(text);
  // Every report is kept in misuse_reports; it is only printed at log level 1 or above.
  if (base::log::GetLogLevel() >= 1) {
    base::log::PrintLog("qtkit", "app_base_view.cc", __LINE__, __func__, 1,
                        std::string(text));
  }
}

void AppBaseView::RegisterLiveView() {
  // The handle is expired when no shared_ptr owns the view, as for a view on the stack.
  std::weak_ptr<AppBaseView> self = weak_from_this();
  // Only views the host shares can be found again safely.
  if (self.expired() || disposed_) return;
  // A new view at a reused address overwrites the old entry.
  PruneDeadViews();
  host::qtkit::State().live_views[AddressOf(this)] = std::move(self);
}

void AppBaseView::UnregisterLiveView() {
  host::qtkit::State().live_views.erase(AddressOf(this));
}

namespace host {
namespace qtkit {

uint64_t ViewAddress(const AppBaseView* view) { return AddressOf(view); }

size_t LiveViewCount() {
  PruneDeadViews();
  return State().live_views.size();
}

// module_address may be any address inside the library. If it lies in no loaded object, module is
// null, no live view matches, and only entries of gone views are removed. Returns how many views
// were reported.
size_t ForgetModuleViews(const void* module_address) {
  const void* module = ObjectBase(module_address);
  size_t dropped = 0;
  std::set<uint64_t> reported;
  auto& views = State().live_views;
  for (auto it = views.begin(); it != views.end();) {
    std::shared_ptr<AppBaseView> view = it->second.lock();
    // An entry's weak handle is cleaned up by code of the library that made
    // the view: a gone view's entry goes while that code is still there.
    if (!view) {
      it = views.erase(it);
      continue;
    }
    // A class's type information lives in the library that defines it.
    const AppBaseView& object = *view;
    const std::type_info& type = typeid(object);
    if (!module || ObjectBase(&type) != module) {
      ++it;
      continue;
    }
    AppBaseView::ReportMisuse(
        ("view still alive at its module's unload: " + ClassName(type)).c_str());
    // Kept so that a web view reported here is not reported again from the browser list.
    reported.insert(it->first);
    it = views.erase(it);
    ++dropped;
  }
  // A web view's browser reaches it from the event loop too.
  const auto of_module = [module](const QtView::WebviewBaseView& view) {
    const std::type_info& type = typeid(view);
    return module && ObjectBase(&type) == module;
  };
  for (const QtView::WebviewBaseView* view : ForgetBrowsers(of_module)) {
    if (reported.count(AddressOf(view)) > 0) continue;
    const std::type_info& type = typeid(*view);
    AppBaseView::ReportMisuse(
        ("view still alive at its module's unload: " + ClassName(type)).c_str());
    ++dropped;
  }
  return dropped;
}

}  // namespace qtkit
}  // namespace host
