// What every step family of the scenario runner shares while a scenario
// plays: the host, the trace and its aliases, the run's directories, the
// module's runtime and the fixture backend, and the step being played. A
// family keeps the rest of its state itself; step kinds are registered in
// their family's table (StepKind).
#ifndef HOST_TESTING_STEP_CONTEXT_H_
#define HOST_TESTING_STEP_CONTEXT_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/variant/variant.h"
#include "host/testing/scenario_runner.h"
#include "host/testing/step_fields.h"

class QTemporaryDir;
namespace framework {
namespace module {
class IModuleRuntime;
}  // namespace module
}  // namespace framework

namespace host {
namespace testing {

class BackendSteps;
class DownloadSteps;
class FakeHost;
class FixtureBackend;
class LifecycleSteps;
class LoopbackHttpServer;
class NativeViewSteps;
class TraceRecorder;
class ViewSteps;

class StepContext;

// How a read step plays: false when it fails (the reason is the context's
// error()).
using StepPlay = std::function<bool(StepContext&)>;

struct StepKind {
  const char* name;
  // Reads and checks the step's fields and nothing else: it sees no host.
  // What it returns plays the step; anything, when a field is at fault.
  StepPlay (*read)(StepFields& fields);
};

class StepContext {
 public:
  using Json = nlohmann::ordered_json;

  StepContext(TraceRecorder* trace, FakeHost* host, ScenarioOptions options);
  StepContext(const StepContext&) = delete;
  StepContext& operator=(const StepContext&) = delete;
  ~StepContext();

  TraceRecorder& trace() { return *trace_; }
  FakeHost& host() { return *host_; }
  const ScenarioOptions& options() const { return options_; }
  // The module the scenario talks to.
  const std::string& module() const { return module_; }
  // The scenario's directory, where the files steps name are read.
  const std::string& base_dir() const { return base_dir_; }
  // A scenario, or a life of one, begins. A life after the first starts
  // over as the first did: nothing before it counts as its previous step.
  void BeginScenario(const Scenario& scenario, bool next_life = false);
  std::string ScenarioFile(const std::string& name) const;

  // The step being played, and the trace line where the latest step other
  // than "expect" that this runner played began, in this scenario or an
  // earlier one (a driver may play one scenario per step); before any, or
  // in a life after the first before its own, where the scenario began.
  void BeginStep(const std::string& kind);
  const std::string& step() const { return step_; }
  size_t mark() const { return mark_; }
  // Where the trace stood when the scenario being played began.
  size_t scenario_mark() const { return scenario_mark_; }
  // The trace's entries from line entries_mark(), the earlier of mark()
  // and scenario_mark(), on: each line is parsed once, however many steps
  // read it.
  const std::vector<Json>& Entries();
  size_t entries_mark() const { return entries_mark_; }

  // A result line of the step being played.
  void Result(Json fields);
  // Always false, so that a step returns ctx.Fail(...).
  bool Fail(const std::string& message);
  const std::string& error() const { return error_; }

  // Objects a step made are named by serials of their own: keyed by
  // address, a new object at an address the allocator handed out again would
  // take an old object's name, and the trace would vary from run to run.
  int FreshSerial();
  Json FreshSerialOrNull(const void* object);

  // The module's runtime as the latest create_runtime gave it; null once
  // the module is deactivated.
  framework::module::IModuleRuntime* runtime() const { return runtime_; }
  void set_runtime(framework::module::IModuleRuntime* runtime) { runtime_ = runtime; }
  // False, with the step failed, when there is none.
  bool NeedRuntime();
  bool NeedWidgets();

  // The advertisement directory and the package root of this runner, made
  // on the first play with their aliases in the trace; empty when they
  // cannot be made.
  void PrepareDirectories();
  void DropDirectories();
  std::string advertisement_dir() const;
  std::string packages_dir() const;

  // The in-process backend, there from the first step whenever a
  // QCoreApplication is; null otherwise.
  FixtureBackend* backend() { return backend_.get(); }
  void StartBackend();
  // Drops held answers with the backend.
  void StopBackend();
  // Turns the UI thread until every backend answer that is neither held nor
  // delayed has reached the module and no posted task is left, so that what
  // a step set off is traced within it however slow the machine is. False,
  // with the step failed, when that takes longer than a generous cap of
  // real time.
  bool DeliverAnswers();

  // The loopback server, made on first use; null when it does not listen.
  LoopbackHttpServer* server();
  void StopServer();
  // Writes the loopback server's address for every "<server>" in the
  // texts of `value`, as the trace writes it back; false, with the step
  // failed, when one is there and the server does not listen.
  bool ExpandServer(nlohmann::ordered_json* value);
  // ScenarioRunner::ForgetRecords.
  void ForgetRecords();
  // The module names a downloaded file by the MD5 of its address, which
  // holds the server's port: the trace shows "md5(<server>/path)" instead,
  // so that two runs still give the same trace.
  void AliasServedDigest(const std::string& url);

  // The families, for the few steps that look across them.
  LifecycleSteps& lifecycle() { return *lifecycle_; }
  ViewSteps& views() { return *views_; }
  BackendSteps& backend_steps() { return *backend_steps_; }
  DownloadSteps& downloads() { return *downloads_; }
  void SetFamilies(LifecycleSteps* lifecycle, ViewSteps* views,
                   BackendSteps* backend_steps, DownloadSteps* downloads);
  NativeViewSteps& native_views() { return *native_views_; }
  void SetNativeViews(NativeViewSteps* native_views) { native_views_ = native_views; }

 private:
  TraceRecorder* trace_;
  FakeHost* host_;
  ScenarioOptions options_;
  std::string module_ = "advertisements";
  std::string base_dir_ = ".";
  std::string step_;
  size_t mark_ = 0;
  size_t scenario_mark_ = 0;
  bool stepped_ = false;  // a step other than "expect" was played
  size_t entries_mark_ = 0;
  std::vector<Json> entries_;
  std::string error_;
  framework::module::IModuleRuntime* runtime_ = nullptr;
  std::unique_ptr<QTemporaryDir> advertisements_dir_;
  std::unique_ptr<QTemporaryDir> packages_dir_;
  std::unique_ptr<FixtureBackend> backend_;
  std::unique_ptr<LoopbackHttpServer> server_;
  std::vector<std::string> served_digests_;
  LifecycleSteps* lifecycle_ = nullptr;
  ViewSteps* views_ = nullptr;
  BackendSteps* backend_steps_ = nullptr;
  DownloadSteps* downloads_ = nullptr;
  NativeViewSteps* native_views_ = nullptr;
};

// Scenario JSON as a host value (integers that fit 32 bits become 32-bit
// integers, objects maps), and back.
// Runs the calling thread's Qt event loop for `ms` milliseconds of real time:
// posted tasks, sockets, the event-loop clock's timers and Qt's animations
// all move meanwhile.
void WaitOnEventLoop(uint64_t ms);

base::variant::Variant ToVariant(const nlohmann::ordered_json& value);
nlohmann::ordered_json ToJson(const base::variant::Variant& value);

}  // namespace testing
}  // namespace host

#endif  // HOST_TESTING_STEP_CONTEXT_H_
