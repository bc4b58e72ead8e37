// Cost of a log site: filtered out by the host level, and emitted into a sink
// that drops the line, against snprintf of the same pieces; and a line that
// names a value of 5 MB, which costs its 1 024 characters whatever the
// value's characters are.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "advertisements/inmeeting_model/log_json_text.h"
#include "advertisements/module/log_writer.h"
#include "base/variant/variant.h"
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

// A line as the model writes it for an answer it logs: the text before
// the value, then the value's text as far as the line holds it.
void LineOfValue(benchmark::State& state, const std::string& piece) {
  std::string text;
  text.reserve(5 * 1024 * 1024 + piece.size());
  while (text.size() < 5 * 1024 * 1024) text += piece;
  base::variant::Variant value = base::variant::Variant::EmptyMap();
  value.Set("content", base::variant::Variant(text));
  base::log::SetLogLevel(6);
  base::log::SetLogSink([](base::log::LogRecord&& r) {
    benchmark::DoNotOptimize(r.text.data());
  });
  for (auto _ : state) {
    ADV_LOG(3) << "query third app info failed," << advertisements::VariantLogText(value);
  }
  base::log::SetLogSink(nullptr);
}

void BM_LineOfAsciiValue(benchmark::State& state) { LineOfValue(state, "a"); }
BENCHMARK(BM_LineOfAsciiValue);

void BM_LineOfCjkValue(benchmark::State& state) { LineOfValue(state, "\xe4\xb8\xad"); }
BENCHMARK(BM_LineOfCjkValue);

}  // namespace

BENCH_RATIO(BM_FilteredSite, BM_EmptyLoop, 0);
BENCH_RATIO(BM_EmittedLine, BM_FilteredSite, 0);
BENCH_RATIO(BM_EmittedLine, BM_SnprintfLine, 3.0);
BENCH_RATIO(BM_LineOfCjkValue, BM_LineOfAsciiValue, 2.0);
