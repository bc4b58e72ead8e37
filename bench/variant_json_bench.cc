// A typical advertisement answer (about 40 keys) into a Variant, against a
// bare ordered_json parse of the same text. And text from outside of 1 MB
// in two shapes, one object of distinct keys and a list of records holding
// the same members 16 to a record, parsed into the JSON value and into a
// Variant: the one object costs what the list costs.
#include <benchmark/benchmark.h>

#include <string>

#include <nlohmann/json.hpp>

#include "base/json/json_value.h"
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

constexpr size_t kMegabyte = 1 << 20;

// Members as a hostile answer would send them: short distinct keys, each
// with a number.
std::string Member(int i) { return "\"k" + std::to_string(i) + "\":" + std::to_string(i); }

const std::string& DistinctKeys() {
  static const std::string text = [] {
    std::string t = "{";
    for (int i = 0; t.size() < kMegabyte; ++i) t += (i ? "," : "") + Member(i);
    return t + "}";
  }();
  return text;
}

const std::string& RecordList() {
  static const std::string text = [] {
    std::string t = "[";
    for (int i = 0; t.size() < kMegabyte; ++i) {
      t += i == 0 ? "{" : i % 16 == 0 ? "},{" : ",";
      t += Member(i);
    }
    return t + "}]";
  }();
  return text;
}

void ParseIntoJsonValue(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    base::json::JsonValue value;
    benchmark::DoNotOptimize(value.ParseFromJson(text));
    benchmark::DoNotOptimize(value);
  }
  state.SetLabel(std::to_string(text.size()) + " bytes");
}

void BM_JsonValueParseDistinctKeys(benchmark::State& state) {
  ParseIntoJsonValue(state, DistinctKeys());
}
BENCHMARK(BM_JsonValueParseDistinctKeys)->Unit(benchmark::kMillisecond);

void BM_JsonValueParseRecordList(benchmark::State& state) {
  ParseIntoJsonValue(state, RecordList());
}
BENCHMARK(BM_JsonValueParseRecordList)->Unit(benchmark::kMillisecond);

void ParseIntoVariant(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    auto v = base::variant::Variant::FromJson(text);
    benchmark::DoNotOptimize(v);
  }
  state.SetLabel(std::to_string(text.size()) + " bytes");
}

void BM_VariantFromJsonDistinctKeys(benchmark::State& state) {
  ParseIntoVariant(state, DistinctKeys());
}
BENCHMARK(BM_VariantFromJsonDistinctKeys)->Unit(benchmark::kMillisecond);

void BM_VariantFromJsonRecordList(benchmark::State& state) {
  ParseIntoVariant(state, RecordList());
}
BENCHMARK(BM_VariantFromJsonRecordList)->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_RATIO(BM_VariantFromJson, BM_BareOrderedJsonParse, 2.0);
BENCH_RATIO(BM_JsonValueParseDistinctKeys, BM_JsonValueParseRecordList, 2.0);
BENCH_RATIO(BM_VariantFromJsonDistinctKeys, BM_VariantFromJsonRecordList, 2.0);
