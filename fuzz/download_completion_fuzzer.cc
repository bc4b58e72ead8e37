// A sequence of host callbacks read from the input, into one advertisement
// model per input: material answers with picture addresses from a small
// set (empty, shared, with a zero byte), completions of held downloads in
// any order and with any code, stray completions with any address and path,
// starts the service refuses, and dynamic-resource notices with any ids,
// codes and paths. Never a crash, and once every download still held has
// been completed, nothing is left in flight: the queue never stalls.
#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "advertisements/inmeeting_model/inmeeting_advertisements_model.h"
#include "base/json/json_value.h"
#include "host/base/analytics_recorder.h"
#include "host/base/log_control.h"
#include "host/common/business_report_control.h"
#include "host/common/common_utils_control.h"
#include "host/common/download_control.h"
#include "host/common/dynamic_res_control.h"
#include "host/common/ui_thread.h"
#include "host/testing/material_fixture.h"

namespace {

using base::json::JsonValue;
namespace download = host::download;

// Reads the input byte by byte; past its end every read gives 0.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool done() const { return at_ >= size_; }
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  int32_t Code() {
    const uint8_t b = Byte();
    return b < 128 ? 0 : static_cast<int32_t>(static_cast<int8_t>(b));
  }
  // A string of up to 31 bytes, zero bytes included.
  std::string Text() {
    const size_t length = Byte() % 32;
    std::string text;
    for (size_t i = 0; i < length && !done(); ++i) {
      text.push_back(static_cast<char>(Byte()));
    }
    return text;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

const std::string& Address(uint8_t pick) {
  static const std::string* kAddresses = new std::string[6]{
      "",
      "http://127.0.0.1/a.png",
      "http://127.0.0.1/b.gif",
      std::string("http://127.0.0.1:1/a\0b.png", 26),
      "http://127.0.0.1/a.png?v=2",
      "file:///etc/hostname",
  };
  return kAddresses[pick % 6];
}

JsonValue Answer(Input& in, int serial) {
  host::testing::MaterialFixture fixture;
  fixture.task_id = "t" + std::to_string(serial % 4);
  fixture.material_id = "m" + std::to_string(serial % 3);
  fixture.material.url = Address(in.Byte());
  fixture.pendant.url = Address(in.Byte());
  fixture.material.format = in.Byte() % 4 == 0 ? "qmv" : "png";
  return JsonValue(host::testing::MaterialData(fixture).ToString());
}

void Deliver() { host::ui_thread::RunUntilIdle(); }

QTemporaryDir* g_dir = nullptr;

bool Setup() {
  base::log::SetLogLevel(6);
  base::log::SetLogSink([](base::log::LogRecord&&) {});
  static int argc = 1;
  static char name[] = "download_completion_fuzzer";
  static char* argv[] = {name, nullptr};
  new QCoreApplication(argc, argv);
  g_dir = new QTemporaryDir();
  if (!g_dir->isValid()) abort();
  host::common_utils::SetAdvertisementPath(g_dir->path().toStdString() + "/ads");
  download::SetManualMode(true);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  (void)ready;
  // What the host recorded for earlier inputs would pile up.
  download::Reset();
  download::SetManualMode(true);
  host::dynres::Reset();
  host::business_report::Reset();
  base::analytics::ClearRecordedEvents();
  Input in(data, size);
  {
    advertisements::InmeetingAdvertisementsModel model;
    int serial = 0;
    for (int step = 0; step < 32 && !in.done(); ++step) {
      switch (in.Byte() % 6) {
        case 0: {
          const JsonValue answer = Answer(in, serial++);
          model.OnResponseQueryAdvertisementConfigComplete("t", true, "ok",
                                                           &answer);
          break;
        }
        case 1: {
          const auto held = download::Pending();
          if (held.empty()) break;
          download::Complete(held[in.Byte() % held.size()].id, in.Code());
          Deliver();
          break;
        }
        case 2: {
          const std::string url =
              in.Byte() % 2 ? Address(in.Byte()) : in.Text();
          const std::string path = in.Text();
          model.OnImageDownloadComplete(in.Code(),
                                        in.Byte() % 4 ? url.c_str() : nullptr,
                                        in.Byte() % 4 ? path.c_str() : nullptr);
          break;
        }
        case 3:
          download::RefuseNextStarts(in.Byte() % 3);
          break;
        case 4: {
          const std::string path = in.Text();
          const std::string res_id = in.Text();
          model.OnDynamicResUpdateComplete(
              in.Code(), in.Byte() % 4 ? path.c_str() : nullptr,
              in.Byte() % 4 ? res_id.c_str() : nullptr, "1");
          break;
        }
        case 5: {
          // A waiting-room answer naming a package, then maybe a clear.
          JsonValue items = JsonValue::Object();
          items.Set("waiting_room_material_id", in.Text());
          JsonValue config = JsonValue::Object();
          config.Set("items", items);
          JsonValue root = JsonValue::Object();
          root.Set("bm_id", advertisements::kWaitRoomAdBizId);
          root.Set("banner_id", 7);
          root.Set("waiting_room_config", config);
          model.OnResponseQueryAdByBizIdComplete(true, "ok", root.ToString());
          if (in.Byte() % 2) {
            model.Call(advertisements::kInvokeCallFunClearCacheWaitRoomAdInfo,
                       nullptr, nullptr);
          }
          break;
        }
      }
    }
    // Whatever is held ends; each end may start the next advertisement.
    download::RefuseNextStarts(0);
    for (int round = 0; round < 256 && !download::Pending().empty(); ++round) {
      download::Complete(download::Pending().front().id, in.Code());
      Deliver();
    }
    if (!download::Pending().empty()) abort();
    if (download::InFlightCount() != 0) abort();
  }
  Deliver();
  return 0;
}
