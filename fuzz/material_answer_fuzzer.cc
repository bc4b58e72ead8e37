// Material answers as the backend might send them, read into the
// advertisement record and handed to the model: any bytes, never a crash.
// A record the model fires maps all of its 41 keys with their kinds; an
// answer that is no record, or a failed reply, fires nothing and leaves the
// kept records as they were. The record and its outcome are those of the
// long way round: the answer parsed into a tree and each step run on it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "advertisements/inmeeting_model/advertisement_data_info.h"
#include "advertisements/inmeeting_model/advertisement_data_info_parser.h"
#include "advertisements/inmeeting_model/inmeeting_advertisements_model.h"
#include "base/json/json_value.h"
#include "base/variant/variant.h"
#include "host/base/analytics_recorder.h"
#include "host/base/log_control.h"
#include "host/testing/material_fixture.h"

namespace {

using base::json::JsonValue;
using base::variant::Variant;
using advertisements::InmeetingAdvertisementsModel;

// Log lines are still composed, so that their code is fuzzed too, but go
// nowhere.
bool QuietLogs() {
  base::log::SetLogLevel(6);
  base::log::SetLogSink([](base::log::LogRecord&&) {});
  return true;
}

// Every key is text except these.
int KindOf(const std::string& key) {
  static const std::set<std::string>* signed_keys = new std::set<std::string>{
      "delay_time", "easter_egg_show_time", "pendant_show_time", "tc_type"};
  if (signed_keys->count(key)) return Variant::kTypeInt64;
  if (key == "start_time" || key == "end_time") return Variant::kTypeUInt64;
  return Variant::kTypeString;
}

void CheckRecordMap(const Variant& map) {
  if (!map.IsMap() ||
      map.Size() != advertisements::kAdvertisementDataInfoKeyCount) {
    abort();
  }
  for (const auto& [key, value] : map.AsMap()) {
    if (value.GetType() != KindOf(key)) abort();
  }
}

advertisements::MaterialAnswer ReadThroughATree(
    const std::string& text, advertisements::AdvertisementDataInfo* record) {
  using advertisements::MaterialAnswer;
  JsonValue json;
  if (json.ParseFromJson(text) != 0) return MaterialAnswer::kNotJson;
  if (!json.IsObject()) return MaterialAnswer::kNotObject;
  advertisements::ParseAdvertisementDataInfo(json, record);
  advertisements::ParseMaterialDataInfo(record);
  advertisements::ParsePendantDataInfo(record);
  advertisements::ParseAppboxThirdAppDataInfo(json, record);
  advertisements::ParseThirdAppDataInfo(json, record);
  advertisements::ParseAdvLogoDataInfo(json, record);
  return MaterialAnswer::kRecord;
}

std::string MapText(const advertisements::AdvertisementDataInfo& record) {
  Variant map;
  advertisements::AdvertisementDataInfoToVariant(record, &map);
  return framework::VariantToString(map);
}

Variant Ids(const std::string& task_id, const std::string& material_id) {
  Variant ids = Variant::EmptyMap();
  ids.Set("task_id", task_id);
  ids.Set("material_id", material_id);
  return ids;
}

bool IsKept(InmeetingAdvertisementsModel& model, const Variant& ids) {
  Variant record;
  return model.Call(advertisements::kInvokeCallGetAdvertisementInfo, &ids,
                    &record);
}

// The answer of the record every input starts from.
const JsonValue& KeptAnswer() {
  static const JsonValue* answer = [] {
    host::testing::MaterialFixture fixture;
    fixture.task_id = "kept-t";
    fixture.material_id = "kept-m";
    return new JsonValue(host::testing::MaterialData(fixture).ToString());
  }();
  return *answer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = QuietLogs();
  (void)quiet;
  // The no-show reports of earlier inputs would pile up.
  base::analytics::ClearRecordedEvents();
  const std::string text(reinterpret_cast<const char*>(data), size);
  const JsonValue answer(text);

  advertisements::AdvertisementDataInfo record;
  const advertisements::MaterialAnswer outcome =
      advertisements::ParseAdvertisementResponse(&answer, &record);
  const bool is_record = outcome == advertisements::MaterialAnswer::kRecord;
  advertisements::AdvertisementDataInfo tree_record;
  if (ReadThroughATree(text, &tree_record) != outcome) abort();
  if (is_record && MapText(record) != MapText(tree_record)) abort();
  if (is_record) {
    Variant map;
    advertisements::AdvertisementDataInfoToVariant(record, &map);
    CheckRecordMap(map);
    // Every subscriber logs the map as text.
    if (framework::VariantToString(map).empty()) abort();
  }

  // A model per input, holding one kept record first.
  InmeetingAdvertisementsModel model;
  std::vector<Variant> fired;
  model.Subscribe(advertisements::kOnReceiveAdvertisementInfo, 1,
                  [&fired](const Variant* map) {
                    if (!map) abort();
                    CheckRecordMap(*map);
                    fired.push_back(*map);
                  });
  model.OnResponseQueryAdvertisementConfigComplete("kept-t", true, "ok",
                                                   &KeptAnswer());
  const Variant kept = Ids("kept-t", "kept-m");
  if (fired.size() != 1 || !IsKept(model, kept)) abort();
  fired.clear();

  // A failed reply fires nothing and keeps nothing, whatever its data.
  model.OnResponseQueryAdvertisementConfigComplete(record.task_id, false, text,
                                                   &answer);
  if (!fired.empty()) abort();
  const Variant ids = Ids(record.task_id, record.material_id);
  const bool same_ids = record.task_id == "kept-t" &&
                        record.material_id == "kept-m";
  if (is_record && !same_ids && !record.task_id.empty() &&
      !record.material_id.empty() && IsKept(model, ids)) {
    abort();
  }

  model.OnResponseQueryAdvertisementConfigComplete(record.task_id, true, "ok",
                                                   &answer);
  if (!is_record) {
    if (!fired.empty() || !IsKept(model, kept)) abort();
    return 0;
  }
  if (fired.size() != 1) abort();
  if (fired[0].GetString("task_id") != record.task_id ||
      fired[0].GetString("material_id") != record.material_id) {
    abort();
  }
  if (!record.task_id.empty() && !record.material_id.empty() &&
      !IsKept(model, ids)) {
    abort();
  }
  if (!IsKept(model, kept)) abort();
  return 0;
}
