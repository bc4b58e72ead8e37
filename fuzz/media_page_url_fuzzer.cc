// Any material address, id and task id into the waiting-room media page
// address: it is one the host's address check accepts, and its query reads
// back as exactly the values given, whatever characters the material holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "advertisements/waiting_room/util.h"
#include "host/base/log_control.h"
#include "zorvan_common/utils/web.h"

namespace {

bool QuietLogs() {
  base::log::SetLogLevel(6);
  base::log::SetLogSink([](base::log::LogRecord&&) {});
  return true;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Percent-decoding of a query value; aborts on a malformed escape.
std::string Decode(const std::string& value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '%') {
      out.push_back(value[i]);
      continue;
    }
    if (i + 2 >= value.size()) abort();
    const int high = HexValue(value[i + 1]);
    const int low = HexValue(value[i + 2]);
    if (high < 0 || low < 0) abort();
    out.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  return out;
}

int64_t ReadInt64(const uint8_t* data) {
  int64_t value = 0;
  std::memcpy(&value, data, sizeof(value));
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = QuietLogs();
  (void)quiet;
  if (size < 16) return 0;
  const int64_t id = ReadInt64(data);
  const int64_t task_id = ReadInt64(data + 8);
  const std::string material(reinterpret_cast<const char*>(data + 16),
                             size - 16);

  const std::string url =
      advertisements::MakeWaitingRoomMediaPageUrl(material, id, task_id);
  if (material.empty()) {
    if (!url.empty()) abort();
    return 0;
  }
  if (!zorvan_common::utils::web::IsUrlValid(url)) abort();

  // The page's own separators, each once, in their order.
  const std::string base = advertisements::GetWaitingRoomMediaUrl() + "?url=";
  if (url.compare(0, base.size(), base) != 0) abort();
  const std::string query = url.substr(base.size());
  const std::string id_part = "?id=" + std::to_string(id);
  const std::string task_part = "&task_id=" + std::to_string(task_id);
  const size_t id_at = query.find("?id=");
  if (id_at == std::string::npos || query.find('?') != id_at) abort();
  if (query.compare(id_at, std::string::npos, id_part + task_part) != 0) abort();
  const std::string value = query.substr(0, id_at);
  if (value.find_first_of("?=&#@:/+ ") != std::string::npos) abort();
  if (Decode(value) != material) abort();
  return 0;
}
