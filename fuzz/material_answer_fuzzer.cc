// Material answers as the backend might send them, read into the
// advertisement record and its map: any bytes, never a crash, and a record
// always maps to all of its keys.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "advertisements/inmeeting_model/advertisement_data_info.h"
#include "advertisements/inmeeting_model/advertisement_data_info_parser.h"
#include "base/json/json_value.h"
#include "base/variant/variant.h"
#include "host/base/log_control.h"

namespace {

// Log lines are still composed, so that their code is fuzzed too, but go
// nowhere.
bool QuietLogs() {
  base::log::SetLogLevel(6);
  base::log::SetLogSink([](base::log::LogRecord&&) {});
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = QuietLogs();
  (void)quiet;
  const base::json::JsonValue answer(
      std::string(reinterpret_cast<const char*>(data), size));
  advertisements::AdvertisementDataInfo record;
  if (advertisements::ParseAdvertisementResponse(&answer, &record) !=
      advertisements::MaterialAnswer::kRecord) {
    return 0;
  }
  base::variant::Variant map;
  advertisements::AdvertisementDataInfoToVariant(record, &map);
  if (map.Size() != advertisements::kAdvertisementDataInfoKeyCount) abort();
  // Every subscriber logs the map as text.
  const std::string text = framework::VariantToString(map);
  if (text.empty()) abort();
  return 0;
}
