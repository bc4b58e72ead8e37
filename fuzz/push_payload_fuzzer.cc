// Any bytes as the payload of a new-advertisement push, into the model the
// module runtime builds, with every switch on. The backend answers each
// query with the same bytes as its data text, so one input drives the push
// intake, the switch gate and the reading of the answer; the same bytes are
// then pushed as a withdrawal, which removes what the answer stored.
#include <QCoreApplication>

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
#include "host/common/push_control.h"
#include "host/common/signal_control.h"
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
  // No advertisement directory: whatever addresses an input names, nothing
  // is fetched from the network or the disk.
  host::common_utils::SetAdvertisementPath("");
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
    host::push::DeliverPush(advertisements::kAdvertisementPushType, g_payload);
    FixtureBackend::Pump();
    if (fired > backend.Requests().size()) abort();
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
  base::analytics::ClearRecordedEvents();
  return 0;
}
