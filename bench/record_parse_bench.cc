// Reading a typical material answer into the advertisement record, nested
// descriptions included, against a bare ordered_json parse of the same text.
#include <benchmark/benchmark.h>

#include <string>

#include <nlohmann/json.hpp>

#include "advertisements/inmeeting_model/advertisement_data_info.h"
#include "advertisements/inmeeting_model/advertisement_data_info_parser.h"
#include "base/json/json_value.h"
#include "bench/ratio_main.h"
#include "host/base/log_control.h"
#include "host/testing/material_fixture.h"

namespace {

const std::string& Text() {
  static const std::string text =
      host::testing::MaterialData(host::testing::MaterialFixture()).ToString();
  return text;
}

// The record's information lines are composed as in the client, then
// dropped instead of written.
void QuietLogs() {
  base::log::SetLogLevel(6);
  base::log::SetLogSink([](base::log::LogRecord&&) {});
}

void BM_BareOrderedJsonParse(benchmark::State& state) {
  for (auto _ : state) {
    auto j = nlohmann::ordered_json::parse(Text(), nullptr, false);
    benchmark::DoNotOptimize(j);
  }
}
BENCHMARK(BM_BareOrderedJsonParse);

void BM_RecordParse(benchmark::State& state) {
  QuietLogs();
  const base::json::JsonValue data(Text());
  for (auto _ : state) {
    advertisements::AdvertisementDataInfo record;
    const advertisements::MaterialAnswer reason =
        advertisements::ParseAdvertisementResponse(&data, &record);
    benchmark::DoNotOptimize(reason);
    benchmark::DoNotOptimize(record);
  }
  state.SetLabel(std::to_string(Text().size()) + " bytes");
}
BENCHMARK(BM_RecordParse);

}  // namespace

BENCH_RATIO(BM_RecordParse, BM_BareOrderedJsonParse, 2.0);
