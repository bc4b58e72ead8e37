// Heap in use over many meetings in one process: the day's in-meeting road
// (join, the pushed easter egg held back by screen sharing and let go, its
// pictures fetched, toast, link, pendant, close, leave) played 1000 times
// against one loaded module, the heap read from the allocator after meeting
// 10 and after meeting 1000. The stand-in's own records (trace lines, the
// host's lists of requests, reports and calls) are dropped after every
// meeting, so what is left is the module's. glibc's per-thread caches of
// freed chunks count as in use and fill slowly over many meetings; they are
// the allocator's, so the bench runs with them off.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/log/log.h"
#include "bench/day_road.h"
#include "bench/ratio_main.h"
#include "host/testing/fake_host.h"
#include "host/testing/scenario_runner.h"
#include "host/testing/trace_recorder.h"

namespace {

constexpr char kNoThreadCache[] = "glibc.malloc.tcache_count=0";

// Starts the bench again with the allocator's thread caches off, unless
// they are off already; when that fails the bench measures as it is.
bool ThreadCachesOff() {
  const char* tunables = std::getenv("GLIBC_TUNABLES");
  if (tunables && std::strstr(tunables, kNoThreadCache)) return true;
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  const std::string line((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  for (size_t start = 0; start < line.size();) {
    const size_t end = line.find('\0', start);
    args.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  if (args.empty()) return false;
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::string value = kNoThreadCache;
  if (tunables && *tunables) value = std::string(tunables) + ":" + value;
  setenv("GLIBC_TUNABLES", value.c_str(), 1);
  execv("/proc/self/exe", argv.data());
  std::fprintf(stderr, "bench: could not start again without the allocator's thread caches\n");
  return false;
}

const bool kThreadCachesOff = ThreadCachesOff();

constexpr int kWarmMeetings = 10;
constexpr int kMeetings = 1000;
// Room for the allocator's own bookkeeping and containers that settle on
// their capacity late; a leak of a few hundred bytes a meeting exceeds it.
constexpr double kGrowthSlackBytes = 64 * 1024;

const bool kLimit = bench::AddLimit("heap_growth_bytes", kGrowthSlackBytes, "bytes");

size_t HeapInUse() { return mallinfo2().uordblks; }

void BM_HeapOver1000Meetings(benchmark::State& state) {
  bench::EnsureApplication();
  const std::vector<bench::Json> day = bench::DaySteps();
  const host::testing::Scenario setup = bench::ScenarioOf(bench::MeetingSetup(day));
  const host::testing::Scenario meeting = bench::ScenarioOf(bench::MeetingRoad(day));
  QTemporaryDir shots;
  for (auto _ : state) {
    host::testing::FakeHost host;
    host::testing::TraceRecorder trace;
    trace.Start();
    host::testing::ScenarioRunner runner(&trace, &host, {ADV_MODULE_PATH, shots.path().toStdString()});
    if (!runner.Play(setup)) {
      state.SkipWithError(("setup: " + runner.error()).c_str());
      return;
    }
    size_t after_warm = 0;
    for (int i = 1; i <= kMeetings; ++i) {
      if (!runner.Play(meeting)) {
        state.SkipWithError(("meeting " + std::to_string(i) + ": " + runner.error()).c_str());
        return;
      }
      runner.ForgetRecords();
      bench::ForgetHostRecords(host, day);
      if (i == kWarmMeetings) after_warm = HeapInUse();
    }
    const size_t after_all = HeapInUse();
    const double growth = after_all > after_warm ? static_cast<double>(after_all - after_warm) : 0;
    std::printf("heap in use after meeting %d: %zu bytes; after meeting %d: %zu bytes%s\n",
                kWarmMeetings, after_warm, kMeetings, after_all,
                kThreadCachesOff ? " (allocator thread caches off)" : "");
    state.counters["heap_after_10"] = static_cast<double>(after_warm);
    state.counters["heap_after_1000"] = static_cast<double>(after_all);
    bench::SetFigure("heap_growth_bytes", growth);
    runner.Finish();
    trace.Stop();
  }
}
BENCHMARK(BM_HeapOver1000Meetings)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

// Its measure is its own, over a fixed number of plays.
BENCH_ROUNDS(1);
