// Plays a scenario file against a module loaded with dlopen: every input the
// host gives the module and every answer it gives back, one step at a time,
// each step and its results written into a TraceRecorder. The demo host
// plays files with it; end-to-end tests play them in-process and look at the
// module through it afterwards. The format is docs/scenario-format.md.
//
// The steps come in families, one file each (lifecycle_steps.h,
// host_value_steps.h, backend_steps.h, download_steps.h, view_steps.h,
// check_steps.h), each with its table of step kinds; they share a
// StepContext (step_context.h).
#ifndef HOST_TESTING_SCENARIO_RUNNER_H_
#define HOST_TESTING_SCENARIO_RUNNER_H_

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class QWidget;
namespace framework {
namespace module {
class IModuleRuntime;
}  // namespace module
}  // namespace framework

namespace host {
namespace testing {

class FakeHost;
class ShownContribution;
class TraceRecorder;

// A scenario whose every step is known and well formed.
class Scenario {
 public:
  using Json = nlohmann::ordered_json;

  static constexpr char kFormat[] = "advertisements-scenario";
  static constexpr int kVersion = 1;

  // False, with a message that names the step and the field, when the text
  // is not JSON, not of this format and version, or a step is unknown, lacks
  // a field, has one of the wrong kind, or has one its kind does not know.
  bool Parse(const std::string& text, std::string* error);
  bool Load(const std::string& path, std::string* error);

  // The module the steps talk to; "advertisements" unless the file says.
  const std::string& module() const { return module_; }
  // Where the files a step names are looked up: the scenario file's
  // directory after Load, the working directory after Parse.
  const std::string& base_dir() const { return base_dir_; }
  void set_base_dir(const std::string& dir) { base_dir_ = dir; }
  const std::vector<Json>& steps() const { return steps_; }

  // Every step kind, family by family, in the order the format document
  // lists them.
  static std::vector<std::string> StepKinds();

 private:
  std::string module_ = "advertisements";
  std::string base_dir_ = ".";
  std::vector<Json> steps_;
};

struct ScenarioOptions {
  // The library "load" opens when the step names none.
  std::string module_path;
  // Where "screenshot" writes; made when missing.
  std::string shots_dir = ".";
  // On a real display with the event-loop clock: "advance" waits that long
  // on Qt's event loop, so the host's timers and Qt's animations run at
  // their own speed, and "screenshot" lets the window settle first.
  bool real_time = false;
  // Told just before and just after each step's own work, without the
  // runner's around it (reading the step, its trace line, the host
  // following its extensions' visibility): for a benchmark that times the
  // UI thread's calls. Null: nobody is told.
  std::function<void(const std::string& kind, bool begins)> step_observer = nullptr;
  // Told just before and just after the host follows its extensions'
  // visibility after a step: showing or hiding their frames is the host's
  // work on the UI thread. Null: nobody is told.
  std::function<void(bool begins)> visibility_observer = nullptr;
  // How many lives Play gives the module: the steps are played that many
  // times in this process, each life after the first once the host has
  // taken down what the last one left, its library unloaded included
  // (Finish), so that what an unload lost or left behind fails the play.
  int lives = 1;
};

class ScenarioRunner {
 public:
  // Neither is owned. Start the trace after constructing the FakeHost.
  ScenarioRunner(TraceRecorder* trace, FakeHost* host, ScenarioOptions options);
  ScenarioRunner(const ScenarioRunner&) = delete;
  ScenarioRunner& operator=(const ScenarioRunner&) = delete;
  // Finish().
  ~ScenarioRunner();

  // Checks the scenario against what the runner holds now, touching
  // nothing: every step's fields, and every name a step takes down or acts
  // on (a contribution shown or built by an earlier step or play). False,
  // with a message naming the step, its kind and the field at fault.
  bool Check(const Scenario& scenario, std::string* error) const;
  // The same check for a runner that holds nothing yet.
  static bool CheckFresh(const Scenario& scenario, std::string* error);

  // Checks the scenario, then plays the steps in order and stops at the
  // first that fails: its reason is error() and the trace's last line is a
  // "failed" step. A scenario the check refuses plays nothing; its "failed"
  // line says "refused". With several lives (ScenarioOptions::lives) the
  // steps play again after each life's Finish, which fails the play when it
  // fails. What the last life's steps left (a loaded library, shown
  // contributions) stays until Finish, so a test can look at it.
  bool Play(const Scenario& scenario);
  const std::string& error() const { return error_; }

  // Leaves the process the way the host does whatever the steps left:
  // contributions hidden and released, Qt UI unloaded, module deactivated,
  // library closed; each traced as a step with "cleanup": true. False, with
  // the reason in error(), when closing the library found fault with the
  // module (a view it left alive; under LeakSanitizer, memory it lost).
  bool Finish();

  // Drops what the runner and its trace keep of the steps played so far
  // (the trace's lines and numbering, the request logs of the loopback
  // server and the fixture backend),
  // leaving the module and what the steps made as they are: for a driver
  // that plays one road many times in a process that must not grow.
  void ForgetRecords();

  // What the steps made, for in-process tests; null when there is none.
  framework::module::IModuleRuntime* runtime() const;
  // The advertisement directory and the root of the dynamic-resource
  // packages the runner made for the module; they go with Finish. Empty
  // before the first Play.
  std::string advertisement_dir() const;
  std::string packages_dir() const;
  ShownContribution* shown(const std::string& name) const;
  // The host window contributions are shown in.
  QWidget* window() const;

 private:
  class Player;
  std::unique_ptr<Player> player_;
  std::string error_;
};

}  // namespace testing
}  // namespace host

#endif  // HOST_TESTING_SCENARIO_RUNNER_H_
