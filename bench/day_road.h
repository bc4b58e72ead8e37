// What the benchmarks over the demo's day of use share: the Qt application,
// the day's steps and the in-meeting road cut from them, and the host's
// records dropped between rounds.
#ifndef BENCH_DAY_ROAD_H_
#define BENCH_DAY_ROAD_H_

#include <QApplication>
#include <QByteArray>

#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/testing/fake_host.h"
#include "host/testing/scenario_runner.h"

namespace bench {

using Json = nlohmann::ordered_json;

inline std::string ScenariosDir() { return std::string(ADV_SOURCE_ROOT) + "/host/demo/scenarios"; }

// The day's steps, in order; empty (with a line on stderr) when the file
// does not load.
std::vector<Json> DaySteps();

// One scenario of the given steps, its files looked up beside the day's.
host::testing::Scenario ScenarioOf(const std::vector<Json>& steps);

// The day up to and including the easter egg's contribution shown (host,
// module, Qt UI), without the home page and the waiting room.
std::vector<Json> MeetingSetup(const std::vector<Json>& day);
// The day's meeting from `join` to `leave`, without what belongs to the
// waiting room and without screenshots: one meeting, repeatable.
std::vector<Json> MeetingRoad(const std::vector<Json>& day);

// The stand-in host's own records of what the module did (requests,
// downloads, reports, analytics, log lines, host calls, page openings,
// visibility changes):
// dropped between rounds so that only the module's memory is measured.
void ForgetHostRecords(host::testing::FakeHost& host, const std::vector<Json>& day);

// One application for the process, offscreen unless QT_QPA_PLATFORM says.
template <typename App = QApplication>
App* EnsureApplication() {
  static App* app = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
      qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    return new App(argc, argv);
  }();
  return app;
}

}  // namespace bench

#endif  // BENCH_DAY_ROAD_H_
