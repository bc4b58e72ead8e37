// The demo host: loads the module's shared library the way the client does
// and plays scenarios against it (docs/scenario-format.md), printing one
// JSON-lines trace of everything the module did to the host and saving the
// screenshots the scenarios take. Without --scenario it plays every
// scenario of host/demo/scenarios/ in name order, each with its own host
// and module load. Exit status 0 when every step succeeded, 1 when one
// failed, 2 on bad arguments or a scenario that does not parse or check
// (then nothing plays). With --window it plays the day of use (day.json)
// on the display DISPLAY names, with the host clock following real time.

#include <QApplication>
#include <QByteArray>
#include <QDir>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "host/base/log_control.h"
#include "host/common/clock.h"
#include "host/testing/fake_host.h"
#include "host/testing/scenario_runner.h"
#include "host/testing/trace_recorder.h"

#ifndef ADV_MODULE_PATH
#define ADV_MODULE_PATH "libadvertisements.so"
#endif
#ifndef ADV_SCENARIOS_DIR
#define ADV_SCENARIOS_DIR "host/demo/scenarios"
#endif
#ifndef ADV_DEFAULT_SHOTS_DIR
#define ADV_DEFAULT_SHOTS_DIR "demo-shots"
#endif

namespace {

constexpr int kDefaultLogLevel = 6;
// What --window plays when no --scenario is given.
constexpr char kWindowScenario[] = "day.json";

struct Options {
  std::string module_path = ADV_MODULE_PATH;
  std::string scenario_path;  // empty: every scenario of ADV_SCENARIOS_DIR
  std::string shots_dir = ADV_DEFAULT_SHOTS_DIR;
  std::string trace_path;  // empty: standard output
  int log_level = kDefaultLogLevel;
  // How many times each scenario's steps play, each life ending with the
  // library's unload.
  int lives = 1;
  // A real display (the xcb platform) and the event-loop clock.
  bool window = false;
};

void PrintUsage(std::FILE* out) {
  std::fprintf(out,
               "usage: demo [--scenario FILE] [--module PATH] [--shots DIR]\n"
               "            [--trace FILE] [--log-level N] [--lives N] [--window]\n"
               "  --scenario FILE  the one scenario to play (default: every\n"
               "                   scenario of %s, in name order;\n"
               "                   with --window, %s)\n"
               "  --module PATH    the module library (default %s)\n"
               "  --shots DIR      where screenshots go (default %s)\n"
               "  --trace FILE     write the trace there instead of stdout\n"
               "  --log-level N    host log level, 0-7 (default %d)\n"
               "  --lives N        play each scenario's steps N times in this\n"
               "                   process, the module unloaded after each\n"
               "                   (default 1)\n"
               "  --window         on the display DISPLAY names, in real time\n",
               ADV_SCENARIOS_DIR, kWindowScenario, ADV_MODULE_PATH,
               ADV_DEFAULT_SHOTS_DIR, kDefaultLogLevel);
}

// 0: go on; -1: done (help); otherwise the exit status.
int ParseOptions(int argc, char** argv, Options* options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--help" || arg == "-h") {
      PrintUsage(stdout);
      return -1;
    } else if (arg == "--window") {
      options->window = true;
    } else if (arg == "--scenario" && has_value) {
      options->scenario_path = argv[++i];
    } else if (arg == "--module" && has_value) {
      options->module_path = argv[++i];
    } else if (arg == "--shots" && has_value) {
      options->shots_dir = argv[++i];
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
    } else if (arg == "--lives" && has_value) {
      char* end = nullptr;
      const long lives = std::strtol(argv[++i], &end, 10);
      if (!end || *end || lives < 1 || lives > 1000) {
        std::fprintf(stderr, "demo: bad number of lives %s\n", argv[i]);
        return 2;
      }
      options->lives = static_cast<int>(lives);
    } else {
      std::fprintf(stderr, "demo: unknown or incomplete argument %s\n",
                   arg.c_str());
      PrintUsage(stderr);
      return 2;
    }
  }
  return 0;
}

// The scenario files to play, in name order.
std::vector<std::string> ScenarioPaths(const Options& options) {
  if (!options.scenario_path.empty()) return {options.scenario_path};
  const QDir dir(ADV_SCENARIOS_DIR);
  // In real time the whole set would take minutes of waiting.
  if (options.window) return {dir.filePath(kWindowScenario).toStdString()};
  std::vector<std::string> paths;
  for (const QString& name : dir.entryList({"*.json"}, QDir::Files, QDir::Name))
    paths.push_back(dir.filePath(name).toStdString());
  return paths;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (int status = ParseOptions(argc, argv, &options); status != 0)
    return status < 0 ? 0 : status;

  // A scenario that does not parse or check plays nothing at all, nor do
  // the others.
  const std::vector<std::string> paths = ScenarioPaths(options);
  if (paths.empty()) {
    std::fprintf(stderr, "demo: no scenario in %s\n", ADV_SCENARIOS_DIR);
    return 2;
  }
  std::vector<host::testing::Scenario> scenarios(paths.size());
  for (size_t i = 0; i < paths.size(); ++i) {
    std::string error;
    if (!scenarios[i].Load(paths[i], &error) ||
        !host::testing::ScenarioRunner::CheckFresh(scenarios[i], &error)) {
      std::fprintf(stderr, "demo: %s%s\n",
                   error.rfind(paths[i], 0) == 0 ? "" : (paths[i] + ": ").c_str(),
                   error.c_str());
      return 2;
    }
  }

  if (options.window) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
      std::fprintf(stderr,
                   "demo: --window needs a display: DISPLAY is not set "
                   "(./dev demo --window starts Xvfb then)\n");
      return 2;
    }
    qputenv("QT_QPA_PLATFORM", QByteArray("xcb"));
  } else if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
  }
  QApplication app(argc, argv);

  std::FILE* out = stdout;
  if (!options.trace_path.empty()) {
    out = std::fopen(options.trace_path.c_str(), "w");
    if (!out) {
      std::fprintf(stderr, "demo: cannot write %s\n", options.trace_path.c_str());
      return 1;
    }
  }

  bool ok = true;
  {
    host::testing::TraceRecorder trace;
    trace.SetLineSink([out](const std::string& line) {
      std::fputs(line.c_str(), out);
      std::fputc('\n', out);
      std::fflush(out);
    });
    const bool several = options.scenario_path.empty();
    for (size_t i = 0; i < scenarios.size() && ok; ++i) {
      // Each scenario's host starts as a fresh process's and goes with
      // what the scenario left in it, so that each plays as it would alone.
      host::testing::FakeHost host;  // before Start, so that the trace's log sink wins
      base::log::SetLogLevel(options.log_level);
      // Time moves only when the scenario says so: a trace that does not
      // depend on the machine's speed can be compared run to run. On a real
      // display it follows the wall clock, so that delays and animations
      // take their time.
      if (options.window) host::clock::UseEventLoopClock();
      trace.Start();
      if (several) {
        trace.Record({{"kind", "scenario"},
                      {"file", QDir(ADV_SCENARIOS_DIR)
                                   .relativeFilePath(QString::fromStdString(paths[i]))
                                   .toStdString()}});
      }
      host::testing::ScenarioOptions run_options{options.module_path, options.shots_dir,
                                                 options.window};
      run_options.lives = options.lives;
      host::testing::ScenarioRunner runner(&trace, &host, std::move(run_options));
      ok = runner.Play(scenarios[i]);
      if (!ok) std::fprintf(stderr, "demo: %s: %s\n", paths[i].c_str(), runner.error().c_str());
      // Whatever failed, the module leaves the process in order; what its
      // unload finds fails the run as a step would.
      if (!runner.Finish() && ok) {
        ok = false;
        std::fprintf(stderr, "demo: %s: %s\n", paths[i].c_str(), runner.error().c_str());
      }
      trace.Stop();
    }
  }
  if (out != stdout) std::fclose(out);
  return ok ? 0 : 1;
}
