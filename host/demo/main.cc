// The demo host: loads the module's shared library the way the client does,
// drives it through one load / activate / build / deactivate / unload cycle,
// and prints a JSON-lines trace of everything the module did to the host.
// Exit status 0 when every step succeeded, 1 when one failed, 2 on bad
// arguments.

#include <QApplication>
#include <QByteArray>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/variant/variant.h"
#include "framework/extension/extension.h"
#include "framework/module/module_runtime.h"
#include "framework/module/module_runtime_base.h"
#include "host/base/log_control.h"
#include "host/common/clock.h"
#include "host/framework/extension_control.h"
#include "host/framework/manifest_control.h"
#include "host/framework/module_service_control.h"
#include "host/testing/fake_host.h"
#include "host/testing/module_library.h"
#include "host/testing/trace_recorder.h"

#ifndef ADV_MODULE_PATH
#define ADV_MODULE_PATH "libadvertisements.so"
#endif

namespace {

using base::variant::Variant;
using host::testing::TraceRecorder;
using Json = TraceRecorder::Json;

constexpr char kModuleName[] = "advertisements";
constexpr int kOperatingContentModelId = 10053;
constexpr int kDefaultLogLevel = 6;

struct Contribution {
  const char* extension_id;
  const char* point;
};

// What Activate must have registered, in its order.
constexpr Contribution kContributions[] = {
    {"extension:advertisements.easter_egg", "contributes:app.inmeeting_float"},
    {"extension:advertisements.wait_room", "contributes:waiting_room.container"},
    {"advertisements:extension:home_banner", "contributes:app.home_banner"},
};

struct Options {
  std::string module_path = ADV_MODULE_PATH;
  std::string trace_path;  // empty: standard output
  int log_level = kDefaultLogLevel;
};

void PrintUsage(std::FILE* out) {
  std::fprintf(out,
               "usage: demo [--module PATH] [--trace FILE] [--log-level N]\n"
               "  --module PATH    the module library (default %s)\n"
               "  --trace FILE     write the trace there instead of stdout\n"
               "  --log-level N    host log level, 0-7 (default %d)\n",
               ADV_MODULE_PATH, kDefaultLogLevel);
}

// 0: go on; otherwise the exit status.
int ParseOptions(int argc, char** argv, Options* options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--help" || arg == "-h") {
      PrintUsage(stdout);
      return -1;
    } else if (arg == "--module" && has_value) {
      options->module_path = argv[++i];
    } else if (arg == "--trace" && has_value) {
      options->trace_path = argv[++i];
    } else if (arg == "--log-level" && has_value) {
      char* end = nullptr;
      const long level = std::strtol(argv[++i], &end, 10);
      if (!end || *end || level < 0 || level > 7) {
        std::fprintf(stderr, "demo: bad log level %s\n", argv[i]);
        return 2;
      }
      options->log_level = static_cast<int>(level);
    } else {
      std::fprintf(stderr, "demo: unknown or incomplete argument %s\n",
                   arg.c_str());
      PrintUsage(stderr);
      return 2;
    }
  }
  return 0;
}

std::shared_ptr<framework::module::ModuleManifest> DemoManifest() {
  auto manifest = std::make_shared<framework::module::ModuleManifest>();
  manifest->name = kModuleName;
  // No Qt resource file yet: the Qt views come with a later demo.
  manifest->klui_config.Set("module", kModuleName);
  return manifest;
}

class Demo {
 public:
  explicit Demo(TraceRecorder* trace) : trace_(trace) {
    // Present before the banner is built, so that it subscribes to it.
    host_.Model(kOperatingContentModelId);
  }

  bool Run(const std::string& module_path) {
    const bool ok = Cycle(module_path);
    // Whatever failed, the module leaves the process in order.
    if (library_.is_open()) {
      if (activated_) {
        trace_->Step("deactivate");
        library_.Deactivate();
      }
      library_.Close();
    }
    return ok;
  }

 private:
  struct Built {
    std::string id;
    std::shared_ptr<framework::IExtensionInterface> extension;
    std::shared_ptr<framework::StatefulViewModel> view_model;
  };

  bool Fail(const std::string& what) {
    trace_->Step("failed", {{"error", what}});
    std::fprintf(stderr, "demo: %s\n", what.c_str());
    return false;
  }

  bool Cycle(const std::string& module_path) {
    trace_->Step("load", {{"library", LibraryName(module_path)}});
    if (!library_.Open(module_path)) return Fail(library_.error());

    const size_t registered_before = host::ExtensionRegistrations().size();
    trace_->Step("activate");
    library_.Activate();
    activated_ = true;
    if (!CheckRegistrations(registered_before)) return false;

    trace_->Step("create_runtime");
    framework::module::IModuleRuntime* runtime =
        host::CallRuntimeCreator(kModuleName);
    if (!runtime) return Fail("the runtime creator gave no runtime");
    framework::module::IModuleRuntime* again =
        host::CallRuntimeCreator(kModuleName);
    trace_->Step("runtime_created",
                 {{"runtime", trace_->SerialOf(runtime)},
                  {"second_call", trace_->SerialOf(again)}});
    if (again != runtime) return Fail("a second creator call gave another runtime");
    if (!CheckModuleConstant(runtime)) return false;

    trace_->Step("activate_runtime");
    runtime->Activate();
    if (!runtime->IsActivated()) return Fail("the runtime did not activate");

    std::vector<Built> built;
    for (const Contribution& c : kContributions) {
      Built b;
      if (!Build(runtime, c.extension_id, &b)) return false;
      built.push_back(std::move(b));
    }

    // The host drops its contributions before it deactivates a module.
    trace_->Step("release");
    for (auto it = built.rbegin(); it != built.rend(); ++it) {
      it->view_model.reset();
      it->extension->OnUninit();
      it->extension.reset();
    }
    built.clear();

    trace_->Step("deactivate");
    library_.Deactivate();
    activated_ = false;
    if (host::HasRuntimeCreator(kModuleName))
      return Fail("the runtime creator is still registered after Deactivate");

    // Whatever the module subscribed to on the host must be gone with it.
    trace_->Step("host_events");
    host::testing::FakeModel& content = host_.Model(kOperatingContentModelId);
    Variant payload = Variant::EmptyMap();
    payload.Set("bm_id", 1);
    for (unsigned event : {0u, 1u, 2u}) content.Fire(event, payload);

    trace_->Step("unload");
    if (!library_.Close()) return Fail(library_.error());
    trace_->Step("done");
    return true;
  }

  bool CheckRegistrations(size_t registered_before) {
    if (!host::HasRuntimeCreator(kModuleName))
      return Fail("Activate registered no runtime creator");
    const std::vector<host::ExtensionRegistration> all =
        host::ExtensionRegistrations();
    for (const Contribution& c : kContributions) {
      bool found = false;
      for (size_t i = registered_before; i < all.size() && !found; ++i) {
        found = all[i].extension_id == c.extension_id &&
                all[i].contribution_point == c.point &&
                all[i].module == kModuleName;
      }
      if (!found)
        return Fail(std::string("missing registration ") + c.extension_id);
    }
    return true;
  }

  // Every runtime of this host derives from its runtime base; that is where
  // the manifest the module received lives. Its constant is secret: only its
  // length is traced.
  bool CheckModuleConstant(framework::module::IModuleRuntime* runtime) {
    auto* base = static_cast<framework::module::ModuleRuntimeBaseImpl*>(runtime);
    const auto& manifest = base->manifest();
    if (!manifest) return Fail("the runtime holds no manifest");
    trace_->Step("manifest", {{"module", manifest->name},
                              {"module_constant_length",
                               manifest->module_constant.size()}});
    if (manifest->module_constant.empty())
      return Fail("the module constant was not written");
    return true;
  }

  bool Build(framework::module::IModuleRuntime* runtime, const std::string& id,
             Built* out) {
    out->id = id;
    Variant params = Variant::EmptyMap();
    if (id == "advertisements:extension:home_banner") params.Set("bm_id", 1);
    trace_->Step("build_extension",
                 {{"id", id}, {"params", TraceRecorder::VariantToJson(params)}});
    framework::extension::IExtensionProvider* extensions =
        runtime->GetExtensionProvider();
    if (!extensions) return Fail("the runtime has no extension provider");
    out->extension = extensions->BuildExtension({id, params});
    if (!out->extension) return Fail("no extension for " + id);
    const Variant item = out->extension->GetItem();
    const int type = out->extension->GetViewModelType();
    trace_->Step("extension_built",
                 {{"id", id},
                  {"extension", trace_->SerialOf(out->extension.get())},
                  {"item", TraceRecorder::VariantToJson(item)},
                  {"view_model_type", type}});

    trace_->Step("build_view_model", {{"view_model_type", type}});
    framework::IViewModelProvider* view_models = runtime->GetViewModelProvider();
    if (!view_models) return Fail("the runtime has no view-model provider");
    out->view_model = view_models->BuildViewModel(type);
    if (!out->view_model)
      return Fail("no view model of type " + std::to_string(type));
    trace_->Step("view_model_built",
                 {{"view_model_type", type},
                  {"view_model", trace_->SerialOf(out->view_model.get())}});
    return true;
  }

  // The trace names the library, not where this machine keeps it.
  static std::string LibraryName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
  }

  TraceRecorder* trace_;
  host::testing::FakeHost host_;
  host::testing::ModuleLibrary library_;
  bool activated_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (int status = ParseOptions(argc, argv, &options); status != 0)
    return status < 0 ? 0 : status;

  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
  QApplication app(argc, argv);

  std::FILE* out = stdout;
  if (!options.trace_path.empty()) {
    out = std::fopen(options.trace_path.c_str(), "w");
    if (!out) {
      std::fprintf(stderr, "demo: cannot write %s\n", options.trace_path.c_str());
      return 1;
    }
  }

  // Time moves only when the demo says so: the cycle arms no timer that it
  // waits for, and a trace that does not depend on the machine's speed can
  // be compared run to run.
  host::clock::UseManualClock();

  bool ok = false;
  {
    TraceRecorder trace;
    trace.SetLineSink([out](const std::string& line) {
      std::fputs(line.c_str(), out);
      std::fputc('\n', out);
      std::fflush(out);
    });
    Demo demo(&trace);  // its FakeHost first, so that the trace's log sink wins
    host::SetModuleManifest(kModuleName, DemoManifest());
    base::log::SetLogLevel(options.log_level);
    trace.Start();
    ok = demo.Run(options.module_path);
    trace.Stop();
  }
  if (out != stdout) std::fclose(out);
  return ok ? 0 : 1;
}
