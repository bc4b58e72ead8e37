// Any bytes as the data text of the waiting-room query's reply, into the
// advertisement model: never a crash, and whatever is cached is a map that
// carries the reply's own id fields with their fixed kinds, told exactly once.
// An answer without its settings caches nothing and tells the empty cache.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "advertisements/inmeeting_model/inmeeting_advertisements_model.h"
#include "base/variant/variant.h"
#include "host/base/log_control.h"
#include "host/common/business_report_control.h"
#include "host/common/dynamic_res_control.h"

namespace {

using base::variant::Variant;

// Log lines are still composed, so that their code is fuzzed too, but go
// nowhere.
bool QuietLogs() {
  base::log::SetLogLevel(6);
  base::log::SetLogSink([](base::log::LogRecord&&) {});
  return true;
}

void CheckCached(const Variant& cache) {
  if (!cache.IsMap()) abort();
  const Variant* id = cache.Get("id");
  if (!id || id->GetType() != Variant::kTypeInt64 || id->AsInteger() != 40) {
    abort();
  }
  const Variant* task_id = cache.Get("task_id");
  if (!task_id || task_id->GetType() != Variant::kTypeInt32) abort();
  const Variant* task_name = cache.Get("task_name");
  if (!task_name || !task_name->IsString()) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = QuietLogs();
  (void)quiet;
  const std::string text(reinterpret_cast<const char*>(data), size);

  // A model per input: its destructor takes it off the resource service
  // again, so registrations never pile up.
  advertisements::InmeetingAdvertisementsModel model;
  size_t fired = 0;
  model.Subscribe(advertisements::kQueryWaitRoomAdInfoComplete, 1,
                  [&fired](const Variant* cache) {
                    if (!cache) abort();
                    if (!cache->IsNull()) CheckCached(*cache);
                    ++fired;
                  });
  model.OnResponseQueryAdByBizIdComplete(true, "ok", text);

  Variant cache;
  if (!model.Call(advertisements::kInvokeCallFunGetWaitRoomAdInfo, nullptr,
                  &cache)) {
    abort();
  }
  const size_t arrived = host::business_report::RecordedReports().size();
  if (cache.IsNull()) {
    if (fired > 1 || arrived != 0) abort();
  } else {
    CheckCached(cache);
    if (fired != 1 || arrived != 1) abort();
  }
  // A failed reply with the same data changes nothing.
  model.OnResponseQueryAdByBizIdComplete(false, text, text);
  Variant after;
  model.Call(advertisements::kInvokeCallFunGetWaitRoomAdInfo, nullptr, &after);
  if (after != cache) abort();
  // Package notices without a package directory are ignored.
  model.OnDynamicResUpdateComplete(0, nullptr, text.c_str(), nullptr);
  if (!model.Call(advertisements::kInvokeCallFunClearCacheWaitRoomAdInfo,
                  nullptr, nullptr)) {
    abort();
  }
  host::business_report::Reset();
  return 0;
}
