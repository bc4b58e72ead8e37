// Any bytes as the payload of a new-advertisement push, into the model the
// module runtime builds, with every switch on. The backend answers each
// query with the same bytes as its data text, so one input drives the push
// intake, the switch gate and the reading of the answer. Downloads go into
// an advertisement directory through a service that holds them; the input
// chooses the order in which they complete, their codes and which starts
// the service refuses, and once every one has ended nothing is left in
// flight. The same bytes are then pushed as a withdrawal, which removes
// what the answer stored.
#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "advertisements/inmeeting_model/inmeeting_advertisements_model.h"
#include "advertisements/module/advertisements_module.h"
#include "base/json/json_value.h"
#include "base/variant/variant.h"
#include "framework/module/module_runtime.h"
#include "host/base/analytics_recorder.h"
#include "host/common/common_utils_control.h"
#include "host/common/download_control.h"
#include "host/common/push_control.h"
#include "host/common/signal_control.h"
#include "host/common/ui_thread.h"
#include "host/framework/module_service_control.h"
#include "host/testing/fake_host.h"
#include "host/testing/fixture_backend.h"
#include "host/testing/material_fixture.h"

namespace {

using base::variant::Variant;
using host::testing::BackendReply;
using host::testing::FixtureBackend;
using host::testing::ServerRequest;

host::testing::FakeHost* g_host = nullptr;
framework::ModelImpl* g_model = nullptr;
std::string g_payload;
QTemporaryDir* g_dir = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // Answers to requests come on the Qt event loop.
  new QCoreApplication(*argc, *argv);
  g_host = new host::testing::FakeHost();
  for (const char* key : {"adv_easter_egg_main_switch",
                          "meeting_easteregg_ad_toast_exposure",
                          "adv_easter_egg_review_switch"}) {
    g_host->SetConfig("adv_ability", key, true);
  }
  g_host->SetConfig("adv_ability", "advertisements_easter_egg_setting_switch",
                    false);
  // Held downloads: whatever addresses an input names, nothing is fetched
  // from the network or the disk; the input completes them.
  g_dir = new QTemporaryDir();
  if (!g_dir->isValid()) abort();
  host::common_utils::SetAdvertisementPath(g_dir->path().toStdString() + "/ads");
  host::download::SetManualMode(true);
  Activate();
  framework::module::IModuleRuntime* runtime =
      host::CreateAndActivateRuntime(advertisements::kModuleName);
  if (!runtime) abort();
  g_model = runtime->GetModelProvider()->ModelOf(
      advertisements::kInmeetingAdvertisementsModelId);
  if (!g_model) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  g_payload.assign(reinterpret_cast<const char*>(data), size);
  size_t fired = 0;
  g_model->Subscribe(advertisements::kOnReceiveAdvertisementInfo, 1,
                     [&fired](const Variant* map) {
                       if (!map || map->Size() != 41) abort();
                       ++fired;
                     });
  {
    // One backend per input, so that nothing it records piles up.
    FixtureBackend backend;
    backend.SetRoute(host::testing::kMaterialDataPath,
                     [](const ServerRequest&) {
                       return BackendReply::Success(
                           base::json::JsonValue(g_payload));
                     });
    // The input's bytes, read from its end, choose which of the starts the
    // service refuses, the order of the completions and their codes.
    size_t choice = size;
    auto next = [&]() -> uint8_t {
      return choice > 0 ? data[--choice] : 0;
    };
    host::download::RefuseNextStarts(next() % 3 == 0 ? 1 : 0);
    host::push::DeliverPush(advertisements::kAdvertisementPushType, g_payload);
    FixtureBackend::Pump();
    if (fired > backend.Requests().size()) abort();
    for (int round = 0; round < 64; ++round) {
      const auto held = host::download::Pending();
      if (held.empty()) break;
      const uint8_t pick = next();
      const int32_t code = pick & 0x80 ? static_cast<int32_t>(pick % 9) : 0;
      host::download::Complete(held[pick % held.size()].id, code);
      host::ui_thread::RunUntilIdle();
    }
    host::download::RefuseNextStarts(0);
    if (!host::download::Pending().empty() ||
        host::download::InFlightCount() != 0) {
      abort();
    }
  }
  host::push::DeliverPush(advertisements::kAdvertisementWithdrawPushType,
                          g_payload);
  g_model->Unsubscribe(1ul);
  // The withdrawal carries the answer's own ids, so nothing stays held.
  Variant ids;
  base::json::JsonValue answer;
  if (answer.ParseFromJson(g_payload) == 0 && answer.IsObject()) {
    ids.Set("task_id", answer["task_id"].AsString());
    ids.Set("material_id", answer["material_id"].AsString());
  }
  Variant result;
  if (g_model->Call(advertisements::kInvokeCallGetAdvertisementInfo, &ids,
                    &result)) {
    abort();
  }
  // Whatever the host records per input is dropped, so that only the model
  // keeps state from one input to the next.
  g_host->Model(host::testing::kConfigModelId).ClearCalls();
  g_host->ClearLogs();
  host::signal::ClearRecordedRequests();
  host::download::ClearStartedDownloads();
  base::analytics::ClearRecordedEvents();
  return 0;
}
