/*
 * Turns lifecycle step fields into plays that drive one module library through load, activate,
 * deactivate and unload, and through the module's manifest and runtime. Each Read function checks
 * its fields when the step is read and captures what it needs in a lambda. The lambda runs later
 * with a StepContext and reaches the shared LifecycleSteps through ctx.lifecycle(), whose
 * library_, activated_ and runtime_serial_ carry state from step to step. Order is enforced when
 * steps play: load before activate, contributions released before deactivate, deactivate and the
 * Qt UI gone before unload. FinishDeactivate and FinishUnload close whatever the steps left open.
 */
#include "host/testing/lifecycle_steps.h"

#include <memory>
#include <string>
#include <utility>

#include "framework/module/module_manifest.h"
#include "framework/module/module_runtime.h"
#include "framework/module/module_runtime_base.h"
#include "host/framework/manifest_control.h"
#include "host/framework/module_service_control.h"
#include "host/testing/trace_recorder.h"
#include "host/testing/view_steps.h"

namespace host {
namespace testing {
namespace {

using Json = nlohmann::ordered_json;

// The trace names the library, not where this machine keeps it.
std::string FileName(const std::string& path) {
  // With no slash, rfind gives npos and the path is kept whole; "/opt/mods/libdemo.so" gives
  // "libdemo.so".
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

const std::vector<StepKind>& LifecycleSteps::Kinds() {
  // Built once on the heap and never freed, so the table stays usable even during static
  // destruction.
  static const auto* kinds = new std::vector<StepKind>{
      {"load", &ReadLoad},
      {"activate", &ReadActivate},
      {"deactivate", &ReadDeactivate},
      {"unload", &ReadUnload},
      {"manifest", &ReadManifest},
      {"create_runtime", &ReadCreateRuntime},
      {"runtime_manifest", &ReadRuntimeManifest},
      {"activate_runtime", &ReadActivateRuntime},
  };
  return *kinds;
}

StepPlay LifecycleSteps::ReadLoad(StepFields& f) {
  // Whether the field is present is kept apart from its text, so an explicit empty "library" is
  // used as given; only a missing one falls back to the module path when the step plays.
  const bool named = f.Has("library");
  const std::string library = f.Text("library", "");
  return [named, library](StepContext& ctx) {
    LifecycleSteps& self = ctx.lifecycle();
    const std::string path = named ? library : ctx.options().module_path;
    // One library at a time: a second load fails rather than replacing the open one.
    if (self.library_.is_open()) return ctx.Fail("a library is loaded already");
    if (!self.library_.Open(path)) return ctx.Fail(self.library_.error());
    ctx.Result({{"library", FileName(path)}});
    return true;
  };
}

StepPlay LifecycleSteps::ReadActivate(StepFields&) {
  return [](StepContext& ctx) {
    LifecycleSteps& self = ctx.lifecycle();
    if (!self.library_.is_open()) return ctx.Fail("no library: play \"load\" first");
    self.library_.Activate();
    // activated_ is what deactivate and unload check; the result shows whether a runtime creator
    // and a Qt UI are present once activation has run.
    self.activated_ = true;
    ctx.Result({{"runtime_creator", host::HasRuntimeCreator(ctx.module())},
                {"qt_ui", host::HasQtUi(ctx.module())}});
    return true;
  };
}

StepPlay LifecycleSteps::ReadDeactivate(StepFields&) {
  return [](StepContext& ctx) {
    LifecycleSteps& self = ctx.lifecycle();
    if (!self.activated_) return ctx.Fail("the module is not activated");
    // The host drops its contributions before it deactivates a module.
    if (ctx.views().holds_contributions())
      return ctx.Fail("hide and release every contribution first");
    self.library_.Deactivate();
    self.activated_ = false;
    // Deactivate destroys the runtime.
    ctx.set_runtime(nullptr);
    ctx.Result({{"runtime_creator", host::HasRuntimeCreator(ctx.module())}});
    return true;
  };
}

StepPlay LifecycleSteps::ReadUnload(StepFields&) {
  return [](StepContext& ctx) {
    LifecycleSteps& self = ctx.lifecycle();
    if (!self.library_.is_open()) return ctx.Fail("no library is loaded");
    if (self.activated_) return ctx.Fail("deactivate the module first");
    if (ctx.views().qt_ui_loaded()) return ctx.Fail("unload the Qt UI first");
    // Answers still held would reach code that is about to go; a fresh
    // backend serves whatever module comes next.
    ctx.StopBackend();
    // The backend is restarted even when the close fails, so later steps still have one; the
    // failure is reported only after.
    const bool closed = self.library_.Close();
    ctx.StartBackend();
    if (!closed) return ctx.Fail(self.library_.error());
    // Addresses are forgotten only after a successful close; a failed close keeps them.
    ctx.trace().ForgetAddresses();
    return true;
  };
}

StepPlay LifecycleSteps::ReadManifest(StepFields& f) {
  // Required but may be null; each wrong type or unknown key is reported when the step is read,
  // before any play runs.
  const Json* manifest = f.Object("manifest", /*required=*/true, /*null_ok=*/true);
  if (manifest && manifest->is_object()) {
    for (auto it = manifest->begin(); it != manifest->end(); ++it) {
      const std::string& key = it.key();
      if (key == "klui_config") {
        if (!it->is_object()) f.Fail("manifest \"klui_config\": expected an object", "manifest");
      } else if (key == "name" || key == "qt_resource_path" || key == "qt_resource_root") {
        if (!it->is_string()) f.Fail("manifest \"" + key + "\": expected a string", "manifest");
      } else {
        f.Fail("manifest: unknown field \"" + key + "\"", "manifest");
      }
    }
  }
  // A null manifest becomes a play that clears the module's manifest with nullptr.
  const Json given = manifest ? *manifest : Json();
  return [given](StepContext& ctx) {
    if (given.is_null()) {
      host::SetModuleManifest(ctx.module(), nullptr);
      return true;
    }
    auto made = std::make_shared<framework::module::ModuleManifest>();
    // name defaults to the module's own name and both resource fields to empty; {"name":"x"} gives
    // name "x" with empty paths, and klui_config is converted only when given.
    made->name = given.value("name", ctx.module());
    made->qt_resource_path = given.value("qt_resource_path", "");
    made->qt_resource_root = given.value("qt_resource_root", "");
    if (given.contains("klui_config")) made->klui_config = ToVariant(given.at("klui_config"));
    host::SetModuleManifest(ctx.module(), std::move(made));
    return true;
  };
}

StepPlay LifecycleSteps::ReadCreateRuntime(StepFields& f) {
  const bool expect_same = f.Flag("expect_same", false);
  const bool expect_none = f.Flag("expect_none", false);
  // Both flags set is a read error, since one expects a runtime and the other none.
  if (expect_same && expect_none) f.Fail("\"expect_same\" and \"expect_none\" exclude each other");
  return [expect_same, expect_none](StepContext& ctx) {
    LifecycleSteps& self = ctx.lifecycle();
    framework::module::IModuleRuntime* before = ctx.runtime();
    const bool had_creator = host::HasRuntimeCreator(ctx.module());
    framework::module::IModuleRuntime* runtime = host::CallRuntimeCreator(ctx.module());
    // A fresh serial is drawn only for a runtime other than the current one, so repeated calls
    // that return the same runtime keep the serial it already had.
    if (runtime && runtime != before) self.runtime_serial_ = ctx.FreshSerial();
    Json result = {{"runtime", runtime ? Json(self.runtime_serial_) : Json(nullptr)}};
    // "same" is traced only when a runtime already existed to compare with.
    if (before) result["same"] = runtime == before;
    // The result is recorded before the expectations are checked, so a failing step still traces
    // what the creator gave.
    ctx.Result(std::move(result));
    if (expect_none) {
      if (runtime) return ctx.Fail("the runtime creator gave a runtime");
      return true;
    }
    if (!runtime) {
      // had_creator, taken before the call, tells an absent creator apart from one that returned
      // null.
      return ctx.Fail(had_creator ? "the runtime creator gave no runtime"
                                  : "no runtime creator is registered for " + ctx.module());
    }
    // The runtime becomes current before the expect_same check, so a different runtime is kept
    // even when the step fails.
    ctx.set_runtime(runtime);
    if (expect_same && runtime != before)
      return ctx.Fail("the runtime creator gave another runtime");
    return true;
  };
}

StepPlay LifecycleSteps::ReadRuntimeManifest(StepFields&) {
  return [](StepContext& ctx) {
    if (!ctx.NeedRuntime()) return false;
    // Every runtime of this host derives from its runtime base; that is
    // where the manifest the module received lives. Its constant is secret:
    // only its length is traced.
    auto* base = static_cast<framework::module::ModuleRuntimeBaseImpl*>(ctx.runtime());
    const auto& manifest = base->manifest();
    if (!manifest) return ctx.Fail("the runtime holds no manifest");
    // The length is traced before the emptiness check, so an unwritten constant shows as 0 and
    // then fails the step.
    ctx.Result({{"module", manifest->name},
                {"module_constant_length", manifest->module_constant.size()}});
    if (manifest->module_constant.empty()) return ctx.Fail("the module constant was not written");
    return true;
  };
}

StepPlay LifecycleSteps::ReadActivateRuntime(StepFields&) {
  return [](StepContext& ctx) {
    if (!ctx.NeedRuntime()) return false;
    ctx.runtime()->Activate();
    // The step fails unless the runtime reports itself activated after Activate.
    const bool activated = ctx.runtime()->IsActivated();
    ctx.Result({{"activated", activated}});
    if (!activated) return ctx.Fail("the runtime did not activate");
    return true;
  };
}

void LifecycleSteps::FinishDeactivate(StepContext& ctx) {
  // Deactivate is traced and called only for an open, activated library; activated_ and the
  // runtime are reset in every case.
  if (library_.is_open() && activated_) {
    ctx.trace().Step("deactivate", {{"cleanup", true}});
    library_.Deactivate();
  }
  activated_ = false;
  ctx.set_runtime(nullptr);
}

bool LifecycleSteps::FinishUnload(StepContext& ctx, std::string* error) {
  // With no library open there is nothing to close and the clean-up succeeds.
  if (!library_.is_open()) return true;
  ctx.trace().Step("unload", {{"cleanup", true}});
  const bool closed = library_.Close();
  // Unlike the unload step, addresses are forgotten whether or not the close succeeded.
  ctx.trace().ForgetAddresses();
  if (closed) return true;
  *error = "unload (clean-up): " + library_.error();
  // The failure goes both to the caller through error and into the trace as a "failed" line marked
  // as clean-up.
  ctx.trace().Step("failed", {{"do", "unload"}, {"error", library_.error()}, {"cleanup", true}});
  return false;
}

}  // namespace testing
}  // namespace host
