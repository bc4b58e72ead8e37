#include "host/testing/module_library.h"

#include <dlfcn.h>

#include <QCoreApplication>

#include <string>
#include <vector>

#include "host/base/scope_control.h"
#include "host/common/ui_thread.h"
#include "host/framework/module_service_control.h"
#include "host/qtkit/qtkit_control.h"
#include "klui/kl_qt_view_customizable_factory.h"

#if defined(__SANITIZE_ADDRESS__)
#define ADV_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define ADV_LEAK_CHECKED 1
#endif
#endif
#if defined(ADV_LEAK_CHECKED)
#include <sanitizer/lsan_interface.h>
#endif

namespace host {
namespace testing {
namespace {

std::string LastLoaderError(const std::string& fallback) {
  const char* error = dlerror();
  return error ? std::string(error) : fallback;
}

}  // namespace

ModuleLibrary::ModuleLibrary() = default;

ModuleLibrary::~ModuleLibrary() {
  if (handle_) Close();
}

bool ModuleLibrary::Open(const std::string& path) {
  if (handle_) {
    error_ = "a library is open already";
    return false;
  }
  error_.clear();
  dlerror();
  // Local binding: a second module could never resolve into this one.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    error_ = LastLoaderError("dlopen failed: " + path);
    return false;
  }
  auto find = [&](const char* name, EntryPoint* out) {
    dlerror();
    void* symbol = dlsym(handle, name);
    if (!symbol) {
      error_ = LastLoaderError(std::string("no symbol ") + name);
      return false;
    }
    *out = reinterpret_cast<EntryPoint>(symbol);
    code_ = symbol;
    return true;
  };
  if (!find("Activate", &activate_) || !find("Deactivate", &deactivate_)) {
    activate_ = deactivate_ = nullptr;
    code_ = nullptr;
    dlclose(handle);
    return false;
  }
  handle_ = handle;
  return true;
}

bool ModuleLibrary::Close() {
  if (!handle_) return true;
  // The host's order: the singleton scope ends while the module's code is
  // still mapped, so the services' destroy callbacks run in it and cancel
  // what they still have in flight; the layer lets those requests go on the
  // turns after, which run here too. Nothing of the module is called after
  // the unload.
  base::EndSingletonScope();
  if (QCoreApplication::instance()) host::ui_thread::RunUntilIdle();
  // The registry of live views keeps nothing whose clean-up is the
  // module's code; a view of the module still alive is its fault.
  const size_t live_views = host::qtkit::ForgetModuleViews(code_);
  bool leaked = false;
#if defined(ADV_LEAK_CHECKED)
  // What a module keeps for the life of the process is reachable only from
  // its own data, which dlclose unmaps: the check at exit would take it for
  // leaked. Check now, while it is still mapped, with the check that can
  // run again for a later cycle; the plain one, which runs once per process,
  // then only rules out the check at exit.
  leaked = __lsan_do_recoverable_leak_check() != 0;
  __lsan_do_leak_check();
#endif
  // What the module handed the host points into the code about to go.
  const std::string swept = host::ForgetModuleCallbacks();
  host::qtkit::UnloadModuleResources();
  klui::KLQtViewCustomizableFactory::Instance()->Clear();
  void* handle = handle_;
  handle_ = nullptr;
  activate_ = deactivate_ = nullptr;
  code_ = nullptr;
  dlerror();
  if (dlclose(handle) != 0) {
    error_ = LastLoaderError("dlclose failed");
    return false;
  }
  std::vector<std::string> faults;
  if (live_views > 0) {
    faults.push_back("the module left " + std::to_string(live_views) +
                     (live_views == 1 ? " view" : " views") + " alive");
  }
  if (!swept.empty()) faults.push_back(swept);
  if (leaked) faults.push_back("the leak check found memory the module lost");
  error_.clear();
  for (const std::string& fault : faults)
    error_ += (error_.empty() ? "" : "; ") + fault;
  return faults.empty();
}

void ModuleLibrary::Activate() const {
  if (activate_) activate_();
}

void ModuleLibrary::Deactivate() const {
  if (deactivate_) deactivate_();
}

}  // namespace testing
}  // namespace host
