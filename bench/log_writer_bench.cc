// Cost of a log site: filtered out by the host level, and emitted into a sink
// that drops the line, against snprintf of the same pieces.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "advertisements/module/log_writer.h"
#include "bench/ratio_main.h"
#include "host/base/log_control.h"

namespace {

const std::string kTaskId = "task-20261215-000042";

void BM_EmptyLoop(benchmark::State& state) {
  int i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(++i);
}
BENCHMARK(BM_EmptyLoop);

void BM_FilteredSite(benchmark::State& state) {
  base::log::SetLogLevel(3);
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(++i);
    ADV_LOG(6) << "adv_ push received : " << kTaskId << " count " << i << true;
  }
}
BENCHMARK(BM_FilteredSite);

void BM_EmittedLine(benchmark::State& state) {
  base::log::SetLogLevel(6);
  base::log::SetLogSink([](base::log::LogRecord&& r) {
    benchmark::DoNotOptimize(r.text.data());
  });
  int i = 0;
  for (auto _ : state) {
    ++i;
    ADV_LOG(6) << "adv_ push received : " << kTaskId << " count " << i << true;
  }
  base::log::SetLogSink(nullptr);
}
BENCHMARK(BM_EmittedLine);

void BM_SnprintfLine(benchmark::State& state) {
  int i = 0;
  for (auto _ : state) {
    ++i;
    char buffer[1025];
    std::snprintf(buffer, sizeof(buffer), "%s%s%s%d%s", "adv_ push received : ",
                  kTaskId.c_str(), " count ", i, "1");
    benchmark::DoNotOptimize(buffer);
  }
}
BENCHMARK(BM_SnprintfLine);

}  // namespace

BENCH_RATIO(BM_FilteredSite, BM_EmptyLoop, 0);
BENCH_RATIO(BM_EmittedLine, BM_FilteredSite, 0);
BENCH_RATIO(BM_EmittedLine, BM_SnprintfLine, 3.0);
