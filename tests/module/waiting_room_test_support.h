// What the waiting-room tests share: the host as the waiting room finds it
// (the meeting and theme models, the room's switch, the localized texts, the
// notice's answer) and the module started there, in a meeting known but not
// joined yet.
#ifndef TESTS_MODULE_WAITING_ROOM_TEST_SUPPORT_H_
#define TESTS_MODULE_WAITING_ROOM_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "advertisements/inmeeting_model/inmeeting_advertisements_model.h"
#include "advertisements/module/advertisements_module.h"
#include "advertisements/waiting_room/util.h"
#include "advertisements/waiting_room/wait_room_ad_view_model.h"
#include "base/json/json_value.h"
#include "base/variant/variant.h"
#include "framework/model/model_impl.h"
#include "framework/module/module_runtime.h"
#include "host/common/common_utils_control.h"
#include "host/common/ui_state_control.h"
#include "host/framework/module_service_control.h"
#include "host/framework/runtime_hooks.h"
#include "host/testing/fake_host.h"
#include "host/testing/fixture_backend.h"
#include "host/testing/gui_application.h"
#include "host/testing/material_fixture.h"
#include "tests/module/module_test_support.h"

namespace advertisements {
namespace testing {

inline constexpr int kHostMeetingModel = 514;
inline constexpr int kHostThemeModel = 10074;

// The waiting room's media page address is the library's to keep until it
// unloads, which a library linked into the test process never does: a test
// that changes it holds one of these, which puts back the address it found.
class MediaUrlKept {
 public:
  MediaUrlKept() : url_(GetWaitingRoomMediaUrl()) {}
  MediaUrlKept(const MediaUrlKept&) = delete;
  MediaUrlKept& operator=(const MediaUrlKept&) = delete;
  ~MediaUrlKept() { SetWaitingRoomMediaUrl(url_); }

 private:
  std::string url_;
};

class WaitingRoomTest : public ::testing::Test {
 protected:
  // Before the module starts; the texts are those the view shows for a
  // failed video, the advertisement's logo and its link.
  void SetUpWaitingRoomHost(const char* error_text, const char* logo_text,
                            const char* link_text) {
    host::testing::EnsureGuiApplication();
    host_.Model(kHostMeetingModel);
    host_.Model(kHostThemeModel);
    host_.SetConfig("meeting", "waiting_room_ad_switch", true);
    host::SetLocalizedString(kWaitRoomAdVideoErrorAsset, error_text);
    host::SetLocalizedString(kWaitRoomAdLogoTextAsset, logo_text);
    host::SetLocalizedString(kWaitRoomAdLinkTextAsset, link_text);
    backend_.SetRoute(
        host::testing::kClientEventNoticePath,
        host::testing::BackendReply::Success(base::json::JsonValue()));
  }

  // The module activated with its runtime, its advertisement model and its
  // Qt views; in the waiting room the meeting is known but not joined.
  void StartModule() {
    Activate();
    started_ = true;
    runtime_ = host::CreateAndActivateRuntime(kModuleName);
    ASSERT_NE(runtime_, nullptr);
    model_ = runtime_->GetModelProvider()->ModelOf(
        kInmeetingAdvertisementsModelId);
    ASSERT_NE(model_, nullptr);
    ASSERT_TRUE(host::LoadQtUi(kModuleName, runtime_));
    base::variant::Variant item = base::variant::Variant::EmptyMap();
    item.Set("meeting_id", uint64_t{9001});
    item.Set("creator_uid", "creator-1");
    host::common_utils::SetCurrentMeetingItem(item);
  }

  // The module stopped, if it started, and the host's state reset.
  void StopModule() {
    if (started_) {
      host::UnloadQtUi(kModuleName);
      Deactivate();
    }
    EndSingletonScopeAndReload();
    host::ui_state::Reset();
    host::common_utils::Reset();
  }

  // The event type of every waiting-room notice the backend saw, in order.
  std::vector<int64_t> NoticeEventTypes() const {
    std::vector<int64_t> out;
    for (const auto& request :
         backend_.RequestsTo(host::testing::kClientEventNoticePath)) {
      out.push_back(host::testing::DecodeBase64Json(request.Param("content"))
                        ["event_type"]
                            .AsInteger());
    }
    return out;
  }

  host::testing::FakeHost host_;
  MediaUrlKept media_url_;
  host::testing::FixtureBackend backend_;
  framework::module::IModuleRuntime* runtime_ = nullptr;
  framework::ModelImpl* model_ = nullptr;
  bool started_ = false;
};

}  // namespace testing
}  // namespace advertisements

#endif  // TESTS_MODULE_WAITING_ROOM_TEST_SUPPORT_H_
