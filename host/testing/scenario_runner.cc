/*
 * Reads scenario files into checked steps and plays them against a fake host through a private
 * Player. Scenario::Parse checks the top-level fields and that each step reads well on its own;
 * ReadSteps then reads every step again and follows the names steps make, need and drop, starting
 * from what the player holds, so a step that refers to something not made yet is refused before
 * any step plays. Player owns the StepContext and the step families, plays the steps once per
 * life, and tears everything down in a fixed order in Finish. ScenarioRunner forwards to the
 * Player and keeps the reason of the last failure.
 */
#include "host/testing/scenario_runner.h"

#include <QFileInfo>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <utility>

#include "host/common/signal_control.h"
#include "host/testing/backend_steps.h"
#include "host/testing/check_steps.h"
#include "host/testing/declarative_steps.h"
#include "host/testing/download_steps.h"
#include "host/testing/host_value_steps.h"
#include "host/testing/lifecycle_steps.h"
#include "host/testing/native_view_steps.h"
#include "host/testing/step_context.h"
#include "host/testing/step_fields.h"
#include "host/testing/trace_recorder.h"
#include "host/testing/view_steps.h"
#include "host/testing/web_view_steps.h"

namespace host {
namespace testing {
namespace {

using Json = Scenario::Json;

// Every step kind, family by family in the order of the format document.
const std::vector<StepKind>& AllKinds() {
  // Built once and never freed; FindKind and StepKinds walk it in this order, so a name in an
  // earlier family would hide a later kind of the same name.
  static const auto* kinds = [] {
    auto* all = new std::vector<StepKind>;
    for (const auto* family :
         {&LifecycleSteps::Kinds(), &HostValueSteps::Kinds(), &BackendSteps::Kinds(),
          &DownloadSteps::Kinds(), &ViewSteps::Kinds(), &DeclarativeSteps::Kinds(),
          &NativeViewSteps::Kinds(), &WebViewSteps::Kinds(),
          &CheckSteps::Kinds()}) {
      all->insert(all->end(), family->begin(), family->end());
    }
    return all;
  }();
  return *kinds;
}

// Exact-name linear search; null for an unknown kind.
const StepKind* FindKind(const std::string& name) {
  for (const StepKind& kind : AllKinds()) {
    if (name == kind.name) return &kind;
  }
  return nullptr;
}

// A step that reads well, ready to play.
struct ReadStep {
  std::string kind;
  StepPlay play;
  // What the trace prints for this step when it plays.
  Json echo;
  // The names the step makes, needs or drops, which ReadSteps follows across steps.
  std::vector<StepFields::NameUse> names;
};

// "step N ("kind")" or "step N".
std::string StepLabel(size_t index, const std::string& kind) {
  // Numbers are one-based: index 0 gives "step 1".
  std::string label = "step " + std::to_string(index + 1);
  if (!kind.empty()) label += " (\"" + kind + "\")";
  return label;
}

// Reads one step; false with the reason (its field in `field`) when it is
// not well formed.
bool ReadOne(const Json& step, ReadStep* read, std::string* error, std::string* field) {
  // Each early return sets the reason, and the field when there is one, through the comma operator
  // and yields false.
  if (!step.is_object()) return *error = "a step is a JSON object", false;
  const Json kind = step.value("do", Json());
  if (!kind.is_string()) return *field = "do", *error = "missing \"do\"", false;
  read->kind = kind.get<std::string>();
  const StepKind* found = FindKind(read->kind);
  if (!found) {
    *field = "do";
    *error = "unknown step \"" + read->kind + "\"";
    return false;
  }
  // A step carrying both reserved keys reports "kind" as its field.
  if (step.contains("kind") || step.contains("name")) {
    *field = step.contains("kind") ? "kind" : "name";
    *error = "\"kind\" and \"name\" are reserved";
    return false;
  }
  StepFields fields(step);
  // The kind's reader checks the fields and returns the play closure; only Finish decides whether
  // the step was well formed, and its error and field are what the caller reports.
  read->play = found->read(fields);
  if (!fields.Finish()) {
    *error = fields.error();
    *field = fields.field();
    return false;
  }
  read->echo = fields.Echo();
  read->names = fields.names();
  return true;
}

// The message of a refused step: "step N ("kind"): why". A step whose kind
// is not known yet is named by its number alone.
std::string Refusal(size_t index, const ReadStep& read, const std::string& why) {
  // read.kind is set as soon as "do" is a string, even for an unknown kind, so FindKind decides
  // whether the label shows it: an unknown "do": "foo" at index 2 gives "step 3: unknown step
  // "foo"".
  return StepLabel(index, FindKind(read.kind) ? read.kind : "") + ": " + why;
}

using Names = std::map<std::string, std::set<std::string>>;

// Reads every step and follows the names they use from `names`, what the
// runner holds; false, with the step's number in `at`, when one is refused.
bool ReadSteps(const Scenario& scenario, Names names, std::vector<ReadStep>* steps,
               std::string* error, size_t* at, std::string* field) {
  const std::vector<Json>& given = scenario.steps();
  for (size_t i = 0; i < given.size(); ++i) {
    ReadStep read;
    std::string why;
    // at is one-based, matching the label: a refusal of the first step sets at to 1.
    if (!ReadOne(given[i], &read, &why, field)) {
      *at = i + 1;
      *error = Refusal(i, read, why);
      return false;
    }
    for (const StepFields::NameUse& use : read.names) {
      // operator[] creates an empty space on first use, so a need in a space nothing made fails
      // like any unknown name.
      std::set<std::string>& space = names[use.space];
      switch (use.kind) {
        case StepFields::NameUse::kMakes:
          space.insert(use.name);
          break;
        case StepFields::NameUse::kNeeds:
          // A need is met by its own space or, when or_space is set, by that second space; it is
          // refused only when neither holds the name.
          if (!space.count(use.name) &&
              (use.or_space.empty() || !names[use.or_space].count(use.name))) {
            const std::string spaces =
                use.or_space.empty() ? use.space : use.space + " or " + use.or_space;
            *at = i + 1;
            *field = use.field;
            *error = Refusal(i, read, "field \"" + use.field + "\": nothing is " + spaces +
                                          " as \"" + use.name + "\" by then");
            return false;
          }
          break;
        case StepFields::NameUse::kDrops:
          // Dropping a name that is not there does nothing.
          space.erase(use.name);
          break;
        case StepFields::NameUse::kDropsAll:
          // Empties only this use's space; other spaces keep their names.
          space.clear();
          break;
      }
    }
    // Only steps whose names all check are kept, so a refusal leaves the steps read before it in
    // the vector.
    steps->push_back(std::move(read));
  }
  return true;
}

}  // namespace

class ScenarioRunner::Player {
 public:
  Player(TraceRecorder* trace, FakeHost* host, ScenarioOptions options)
      : ctx_(trace, host, std::move(options)) {
    // The step closures reach the families only through ctx, so these pointers must be set before
    // any step plays.
    ctx_.SetFamilies(&lifecycle_, &views_, &backend_, &downloads_);
    ctx_.SetNativeViews(&native_views_);
    // A runner's requests and downloads are numbered from 1.
    trace->RestartNumbering();
    // The trace and the signal layer restart together so that request numbers in the log and the
    // trace agree.
    host::signal::RestartRequestIds();
  }
  ~Player() {
    std::string ignored;
    // The destructor tears down whatever a played life left and discards the reason.
    Finish(&ignored);
  }

  // ReadSteps from what the runner holds now.
  bool Read(const Scenario& scenario, std::vector<ReadStep>* steps, std::string* error,
            size_t* at, std::string* field) const;
  bool Play(const Scenario& scenario, std::string* error);
  bool Finish(std::string* error);

  framework::module::IModuleRuntime* runtime() const { return ctx_.runtime(); }
  std::string advertisement_dir() const { return ctx_.advertisement_dir(); }
  std::string packages_dir() const { return ctx_.packages_dir(); }
  ShownContribution* shown(const std::string& name) const { return views_.shown(name); }
  QWidget* window() const { return views_.window(); }
  void ForgetRecords() { ctx_.ForgetRecords(); }

 private:
  StepContext ctx_;
  LifecycleSteps lifecycle_;
  ViewSteps views_;
  BackendSteps backend_;
  DownloadSteps downloads_;
  NativeViewSteps native_views_;
  bool played_ = false;

  // One life: the steps played once.
  bool PlayLife(const Scenario& scenario, bool next_life, std::string* error);
};

// Seeds the name spaces with what the player still holds: the shown and built names of the view
// steps and the native view names, so a scenario may use them without making them again.
bool ScenarioRunner::Player::Read(const Scenario& scenario, std::vector<ReadStep>* steps,
                                  std::string* error, size_t* at, std::string* field) const {
  Names names;
  for (const char* space : {kShownNames, kBuiltNames}) {
    for (const std::string& name : views_.Names(space)) names[space].insert(name);
  }
  for (const std::string& name : native_views_.Names()) names[kNativeNames].insert(name);
  return ReadSteps(scenario, std::move(names), steps, error, at, field);
}

bool ScenarioRunner::Player::Play(const Scenario& scenario, std::string* error) {
  // A lives option below 1 still plays once.
  const int lives = std::max(1, ctx_.options().lives);
  for (int life = 1; life <= lives; ++life) {
    const std::string label = lives > 1 ? "life " + std::to_string(life) + ": " : "";
    if (life > 1) {
      std::string why;
      // Before each life after the first, the previous life is finished; a failure there stops the
      // play and is labelled with that earlier life, as in "life 1: ..." while starting life 2.
      if (!Finish(&why)) {
        *error = "life " + std::to_string(life - 1) + ": " + why;
        return false;
      }
      ctx_.trace().Step("life", {{"life", life}});
      // A fresh run names its own requests and downloads from 1, and the
      // layer's log lines name the requests as the trace does.
      ctx_.trace().RestartRequestNumbering();
      host::signal::RestartRequestIds();
    }
    // Errors of a life get the "life N: " prefix only when more than one life plays.
    if (!PlayLife(scenario, life > 1, error)) {
      *error = label + *error;
      return false;
    }
  }
  return true;
}

bool ScenarioRunner::Player::PlayLife(const Scenario& scenario, bool next_life,
                                      std::string* error) {
  ctx_.BeginScenario(scenario, next_life);
  std::vector<ReadStep> steps;
  size_t at = 0;
  std::string field;
  // Steps are read again in every life, against what the player holds after the previous life's
  // Finish.
  if (!Read(scenario, &steps, error, &at, &field)) {
    // Nothing plays: the trace says which step was refused and why.
    Json line = {{"at", at}, {"do", scenario.steps()[at - 1].value("do", Json())},
                 {"error", *error}, {"refused", true}};
    // at is one-based, so steps()[at - 1] is the refused step; the field is added only when the
    // refusal named one.
    if (!field.empty()) line["field"] = field;
    ctx_.trace().Step("failed", std::move(line));
    return false;
  }
  // Set only once reading succeeds, so after a refused life Finish has nothing to tear down.
  played_ = true;
  // Directories and the backend are prepared only for a scenario whose steps all read, and before
  // the first step plays.
  ctx_.PrepareDirectories();
  ctx_.StartBackend();
  for (size_t i = 0; i < steps.size(); ++i) {
    ReadStep& step = steps[i];
    ctx_.BeginStep(step.kind);
    ctx_.trace().Step(step.kind, std::move(step.echo));
    const auto& observer = ctx_.options().step_observer;
    // The step observer is called with true just before the play and with false just after,
    // whether or not the step succeeded.
    if (observer) observer(step.kind, true);
    const bool ok = step.play(ctx_);
    if (observer) observer(step.kind, false);
    // The host follows what its extensions say about their items.
    const auto& visibility = ctx_.options().visibility_observer;
    // Visibility is synced after every step, a failed one too, before its failure is reported.
    if (visibility) visibility(true);
    views_.SyncVisibility();
    if (visibility) visibility(false);
    if (!ok) {
      std::string why = ctx_.error();
      // A step that fails without setting a reason is reported as "failed".
      if (why.empty()) why = "failed";
      *error = StepLabel(i, step.kind) + ": " + why;
      ctx_.trace().Step("failed", {{"at", i + 1}, {"do", step.kind}, {"error", why}});
      return false;
    }
  }
  // Reached only when every step of the life played.
  ctx_.trace().Step("done");
  return true;
}

bool ScenarioRunner::Player::Finish(std::string* error) {
  // Without a played life there is nothing to tear down and it counts as success, so a second
  // Finish in a row returns true.
  if (!played_) return true;
  // The host's order: contributions, the Qt UI, the module, the library.
  native_views_.Finish(ctx_);
  views_.FinishContributions(ctx_);
  views_.FinishQtUi(ctx_);
  lifecycle_.FinishDeactivate(ctx_);
  ctx_.StopBackend();
  // Only the unload's result decides the return value; the steps after it run regardless.
  const bool closed = lifecycle_.FinishUnload(ctx_, error);
  views_.DropWindow();
  downloads_.Finish();
  ctx_.StopServer();
  ctx_.DropDirectories();
  played_ = false;
  return closed;
}

// Scenario -------------------------------------------------------------------

bool Scenario::Parse(const std::string& text, std::string* error) {
  // error may be null; then reasons are dropped.
  auto fail = [error](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  Json root;
  try {
    // A parse error is caught and returned as the reason instead of propagating.
    root = Json::parse(text);
  } catch (const Json::exception& e) {
    return fail(std::string("not JSON: ") + e.what());
  }
  if (!root.is_object()) return fail("a scenario is a JSON object");
  // Any key outside the five known ones refuses the whole scenario.
  for (auto it = root.begin(); it != root.end(); ++it) {
    const std::string& key = it.key();
    if (key != "format" && key != "version" && key != "module" && key != "description" &&
        key != "steps") {
      return fail("unknown top-level field \"" + key + "\"");
    }
  }
  // A missing "format" reads as null and fails the same way as a wrong one.
  if (root.value("format", Json()) != kFormat)
    return fail(std::string("\"format\" must be \"") + kFormat + "\"");
  const Json version = root.value("version", Json());
  // The integer check comes first, so 1.0 is refused as not an integer rather than as an
  // unsupported version.
  if (!version.is_number_integer()) return fail("\"version\" must be an integer");
  if (version != kVersion) {
    return fail("version " + version.dump() + " is not supported (this runner plays " +
                std::to_string(kVersion) + ")");
  }
  // A missing "module" falls back to the module already set on this Scenario, so it may be absent
  // only when module_ is non-empty.
  const Json module = root.value("module", Json(module_));
  if (!module.is_string() || module.get<std::string>().empty())
    return fail("\"module\" must be a module name");
  if (root.contains("description") && !root["description"].is_string())
    return fail("\"description\" must be a string");
  const Json steps = root.value("steps", Json());
  if (!steps.is_array()) return fail("\"steps\" must be an array");

  // Steps are checked one by one without following names, which is left to ReadSteps when the
  // scenario is checked or played.
  std::vector<Json> checked;
  for (size_t i = 0; i < steps.size(); ++i) {
    ReadStep read;
    std::string why;
    std::string field;
    if (!ReadOne(steps[i], &read, &why, &field)) return fail(Refusal(i, read, why));
    checked.push_back(steps[i]);
  }
  // module_ and steps_ change only after every check passes, so a failed Parse leaves the scenario
  // as it was.
  module_ = module.get<std::string>();
  steps_ = std::move(checked);
  return true;
}

bool Scenario::Load(const std::string& path, std::string* error) {
  // Read in binary mode so the text reaches Parse byte for byte.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (Parse(text.str(), error)) {
    // base_dir_ is set only on success, to the absolute directory holding the file.
    base_dir_ = QFileInfo(QString::fromStdString(path)).absolutePath().toStdString();
    return true;
  }
  // The path prefixes the reason, as in "a.json: not JSON: ...".
  if (error) *error = path + ": " + *error;
  return false;
}

std::vector<std::string> Scenario::StepKinds() {
  std::vector<std::string> names;
  for (const StepKind& kind : AllKinds()) names.push_back(kind.name);
  return names;
}

// ScenarioRunner -------------------------------------------------------------

ScenarioRunner::ScenarioRunner(TraceRecorder* trace, FakeHost* host, ScenarioOptions options)
    : player_(std::make_unique<Player>(trace, host, std::move(options))) {}

ScenarioRunner::~ScenarioRunner() = default;

// Checks against the names the player holds now, so a scenario may use views left by an earlier
// play; nothing plays and nothing is traced.
bool ScenarioRunner::Check(const Scenario& scenario, std::string* error) const {
  std::vector<ReadStep> steps;
  size_t at = 0;
  std::string field;
  std::string why;
  const bool ok = player_->Read(scenario, &steps, &why, &at, &field);
  if (!ok && error) *error = why;
  return ok;
}

bool ScenarioRunner::CheckFresh(const Scenario& scenario, std::string* error) {
  std::vector<ReadStep> steps;
  size_t at = 0;
  std::string field;
  std::string why;
  // Starts from empty name spaces, as a runner that holds nothing would.
  const bool ok = ReadSteps(scenario, Names(), &steps, &why, &at, &field);
  if (!ok && error) *error = why;
  return ok;
}

bool ScenarioRunner::Play(const Scenario& scenario) {
  // Cleared first so error_ holds only this play's reason.
  error_.clear();
  return player_->Play(scenario, &error_);
}

bool ScenarioRunner::Finish() {
  std::string why;
  // error_ is left unchanged when finishing succeeds.
  if (player_->Finish(&why)) return true;
  error_ = why;
  return false;
}

void ScenarioRunner::ForgetRecords() { player_->ForgetRecords(); }

framework::module::IModuleRuntime* ScenarioRunner::runtime() const { return player_->runtime(); }

std::string ScenarioRunner::advertisement_dir() const { return player_->advertisement_dir(); }

std::string ScenarioRunner::packages_dir() const { return player_->packages_dir(); }

ShownContribution* ScenarioRunner::shown(const std::string& name) const {
  return player_->shown(name);
}

QWidget* ScenarioRunner::window() const { return player_->window(); }

}  // namespace testing
}  // namespace host
