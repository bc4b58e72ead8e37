// A typical advertisement answer (about 40 keys) into a Variant, against a
// bare ordered_json parse of the same text.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "base/variant/variant.h"
#include "bench/ratio_main.h"

namespace {

std::string AdvertisementAnswer() {
  nlohmann::ordered_json j;
  for (int i = 0; i < 30; ++i)
    j["text_field_" + std::to_string(i)] = "value number " + std::to_string(i);
  for (int i = 0; i < 6; ++i) j["int_field_" + std::to_string(i)] = i * 1000;
  j["task_id"] = "9007199254740993";
  j["material_url"] = "https://cdn.example.test/materials/egg/0123456789abcdef.png";
  j["show"] = true;
  j["nested"] = {{"a", 1}, {"b", "two"}};
  return j.dump();
}

const std::string& Text() {
  static const std::string text = AdvertisementAnswer();
  return text;
}

void BM_BareOrderedJsonParse(benchmark::State& state) {
  for (auto _ : state) {
    auto j = nlohmann::ordered_json::parse(Text(), nullptr, false);
    benchmark::DoNotOptimize(j);
  }
}
BENCHMARK(BM_BareOrderedJsonParse);

void BM_VariantFromJson(benchmark::State& state) {
  for (auto _ : state) {
    auto v = base::variant::Variant::FromJson(Text());
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_VariantFromJson);

}  // namespace

BENCH_RATIO(BM_VariantFromJson, BM_BareOrderedJsonParse, 2.0);
