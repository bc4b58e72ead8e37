// Host services the module's visible surfaces use: the web page opener and
// the page navigator, the client's UI state, the meeting, the host's own
// view models.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/extension/extension.h"
#include "framework/model/model_impl.h"
#include "framework/module/module_service.h"
#include "framework/module/navigator.h"
#include "framework/view_model/view_model.h"
#include "host/common/ui_state_control.h"
#include "host/framework/navigation_control.h"
#include "host/testing/fake_host.h"
#include "host/testing/fake_meeting.h"
#include "zorvan/web_page.h"
#include "zorvan_common/utils/meeting_utils.h"
#include "zorvan_common/utils/ui_utils.h"

namespace {

using base::variant::Variant;
using host::testing::FakeHost;

// Builds a context whose only set field is view_model_type, so tests can check that the type is
// recorded with an opening or a push.
std::shared_ptr<const framework::Context> ContextOfType(int type) {
  auto context = std::make_shared<framework::Context>();
  context->view_model_type = type;
  return context;
}

TEST(WebPageOpenerTest, RecordsEachOpeningAsAsked) {
  std::vector<std::string> watched;
  // The observer sees openings only while it is added, but WebPageOpenings records every opening.
  const int observer = host::AddWebPageObserver(
      [&](const host::WebPageOpening& o) { watched.push_back(o.url); });

  Variant options = Variant::EmptyMap();
  options.Set("wnd_size_maximized", true);
  zorvan::NavigateParams params;
  params.source = "main_view_banner";
  auto handle = zorvan::OpenWebPage("https://example.test/a", ContextOfType(7),
                                    true, &options, std::move(params));
  // OpenWebPage returns a handle, non-null here.
  EXPECT_NE(handle, nullptr);
  // A null context is recorded as view model type -1, null options as has_options false, and
  // default NavigateParams carry window_count 1.
  zorvan::OpenWebPage("https://example.test/b", nullptr, false, nullptr,
                      zorvan::NavigateParams{});
  host::RemoveWebPageObserver(observer);
  // Opened after the observer's removal, so it is the third recorded opening but absent from
  // watched.
  zorvan::OpenWebPage("https://example.test/c", nullptr, false, nullptr, {});

  const auto openings = host::WebPageOpenings();
  ASSERT_EQ(openings.size(), 3u);
  EXPECT_EQ(openings[0].url, "https://example.test/a");
  EXPECT_EQ(openings[0].context_view_model_type, 7);
  EXPECT_TRUE(openings[0].flag);
  ASSERT_TRUE(openings[0].has_options);
  EXPECT_TRUE(openings[0].options.GetBoolean("wnd_size_maximized", false));
  EXPECT_EQ(openings[0].params.source, "main_view_banner");
  EXPECT_EQ(openings[1].context_view_model_type, -1);
  EXPECT_FALSE(openings[1].has_options);
  EXPECT_EQ(openings[1].params.window_count, 1);
  EXPECT_EQ(watched, (std::vector<std::string>{"https://example.test/a",
                                               "https://example.test/b"}));
}

TEST(PageNavigatorTest, RecordsEachPushWithItsStackAndParameters) {
  int watched = 0;
  host::AddPagePushObserver([&](const host::PagePush&) { ++watched; });
  Variant params = Variant::EmptyMap();
  params.Set("from", "operating_banner_router_flag");
  // Navigator::Of binds the context and page stack; Push records the address, stack 1, context
  // type 9 and the parameters.
  framework::module::Navigator::Of(ContextOfType(9), framework::PageStack{1})
      .Push("zorvan://page/somewhere", params);

  const auto pushes = host::PagePushes();
  ASSERT_EQ(pushes.size(), 1u);
  EXPECT_EQ(pushes[0].address, "zorvan://page/somewhere");
  EXPECT_EQ(pushes[0].page_stack, 1);
  EXPECT_EQ(pushes[0].context_view_model_type, 9);
  EXPECT_EQ(pushes[0].params.GetString("from"), "operating_banner_router_flag");
  EXPECT_EQ(watched, 1);
  // ResetNavigation clears the recorded pushes.
  host::ResetNavigation();
  EXPECT_TRUE(host::PagePushes().empty());
}

TEST(UiStateTest, AnswersWhatTheHostSetWhateverTheThemeNumber) {
  using namespace zorvan_common::utils;
  // Defaults before any set: theme 1, main style 0, both homepage flags false.
  EXPECT_EQ(GetAppThemeType(), 1);
  EXPECT_EQ(GetMainUIStyle(), 0);
  EXPECT_FALSE(IsHomePageUIVersion4());
  EXPECT_FALSE(IsKlHomePage());

  host::ui_state::SetAppThemeType(2);
  host::ui_state::SetMainUIStyle(1);
  host::ui_state::SetHomePageUIVersion4(true);
  host::ui_state::SetKlHomePage(true);
  EXPECT_EQ(GetAppThemeType(), 2);
  EXPECT_EQ(GetMainUIStyle(), 1);
  EXPECT_TRUE(IsHomePageUIVersion4());
  EXPECT_TRUE(IsKlHomePage());

  // Numbers beyond light and dark pass on as they are.
  for (int theme : {0, 3, -1}) {
    host::ui_state::SetAppThemeType(theme);
    EXPECT_EQ(GetAppThemeType(), theme);
  }
  // Reset restores the defaults, theme 1 among them.
  host::ui_state::Reset();
  EXPECT_EQ(GetAppThemeType(), 1);
  EXPECT_FALSE(IsKlHomePage());
}

class MeetingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The meeting model exists before anyone subscribes, as in the client.
    auto& meeting = host_.Model(host::testing::kMeetingModelId);
    // Subscribes the same handler to events 1 and 2 with argument 1. Each call records the event,
    // the payload's meeting_id (0 without a payload), the id common utils report at that moment,
    // and the model's answer to call 3.
    for (unsigned event : {1u, 2u}) {
      meeting.Subscribe(event, 1, [this, event](const Variant* payload) {
        Seen seen{event, payload ? payload->GetUint64("meeting_id") : 0, 0,
                  Variant()};
        zorvan_common::utils::GetMeetingId(seen.common_id);
        // Calls the model again from inside its own event handler, so the answer reflects the
        // state at the moment the event fires.
        host_.Model(host::testing::kMeetingModelId).Call(3, nullptr, &seen.item);
        events_.push_back(seen);
      });
    }
  }

  // What one event handler saw, captured during the event rather than afterwards.
  struct Seen {
    unsigned event;
    uint64_t payload_id;
    uint64_t common_id;
    Variant item;
  };
  // Created anew for each test, so each test starts outside any meeting.
  FakeHost host_;
  std::vector<Seen> events_;
};

TEST_F(MeetingTest, JoinSetsEveryAnswerThenTellsTheSubscribers) {
  host::testing::MeetingJoin join;
  join.meeting_id = 4242;
  join.meeting_type = "scheduled";
  join.item.Set("creator_appid", "corp");
  // JoinMeeting returns an empty string on success and a reason otherwise.
  ASSERT_EQ(host::testing::JoinMeeting(host_, join), "");

  ASSERT_EQ(events_.size(), 1u);
  EXPECT_EQ(events_[0].event, 1u);
  EXPECT_EQ(events_[0].payload_id, 4242u);
  EXPECT_EQ(events_[0].common_id, 4242u);  // set before the event
  // Call 3 answers with the joined item under meeting_item.
  EXPECT_EQ(events_[0].item.Get("meeting_item")->GetString("creator_appid"),
            "corp");

  auto& meeting = host_.Model(host::testing::kMeetingModelId);
  Variant id, type;
  // After the join, calls 29 and 31 answer the id and the type, and the current meeting item
  // carries the id.
  EXPECT_TRUE(meeting.Call(29, nullptr, &id));
  EXPECT_EQ(id.GetUint64("meeting_id"), 4242u);
  EXPECT_TRUE(meeting.Call(31, nullptr, &type));
  EXPECT_EQ(type.GetString("meeting_type"), "scheduled");
  EXPECT_EQ(zorvan_common::utils::GetCurrentMeetingItem().GetUint64(
                "meeting_id"), 4242u);
}

TEST_F(MeetingTest, LeaveTellsTheSubscribersThenClearsEveryAnswer) {
  host::testing::MeetingJoin join;
  join.meeting_id = 7;
  ASSERT_EQ(host::testing::JoinMeeting(host_, join), "");
  // Leaving fires event 2 before the meeting answers are cleared.
  ASSERT_EQ(host::testing::LeaveMeeting(host_), "");

  ASSERT_EQ(events_.size(), 2u);
  EXPECT_EQ(events_[1].event, 2u);
  // The leave handlers still see the meeting they leave.
  EXPECT_EQ(events_[1].common_id, 7u);
  EXPECT_EQ(events_[1].payload_id, 7u);

  uint64_t id = 0;
  // Afterwards there is no meeting id, the current item is empty, and call 29 fails.
  EXPECT_FALSE(zorvan_common::utils::GetMeetingId(id));
  EXPECT_EQ(zorvan_common::utils::GetCurrentMeetingItem().Size(), 0u);
  Variant answer;
  EXPECT_FALSE(host_.Model(host::testing::kMeetingModelId)
                   .Call(29, nullptr, &answer));
}

TEST_F(MeetingTest, RefusedJoinsAndLeavesChangeNothingAndFireNothing) {
  // Leaving while outside a meeting fails with that message.
  EXPECT_EQ(host::testing::LeaveMeeting(host_), "not in a meeting");
  host::testing::MeetingJoin zero;
  // A join with meeting_id 0 fails, and so does one whose item is not a map; neither fires an
  // event.
  EXPECT_NE(host::testing::JoinMeeting(host_, zero), "");
  host::testing::MeetingJoin bad_item;
  bad_item.meeting_id = 1;
  bad_item.item = Variant("not a map");
  EXPECT_NE(host::testing::JoinMeeting(host_, bad_item), "");
  EXPECT_TRUE(events_.empty());

  host::testing::MeetingJoin first;
  first.meeting_id = 11;
  ASSERT_EQ(host::testing::JoinMeeting(host_, first), "");
  host::testing::MeetingJoin second;
  second.meeting_id = 12;
  // A second join while in a meeting fails with a message naming the current id. The first meeting
  // stays, and no second event fires.
  EXPECT_EQ(host::testing::JoinMeeting(host_, second),
            "already in meeting 11; leave it before joining another");
  EXPECT_EQ(events_.size(), 1u);
  uint64_t id = 0;
  ASSERT_TRUE(zorvan_common::utils::GetMeetingId(id));
  EXPECT_EQ(id, 11u);
}

TEST(HostViewModelsTest, TheHostBuildsItsImageViewModelOnly) {
  framework::IViewModelProvider* provider = framework::module::GetModuleService()
                                                ->GetHostModuleRuntime()
                                                ->GetViewModelProvider();
  ASSERT_NE(provider, nullptr);
  // The host's provider builds type 52; another type, such as 53, gives null.
  auto image = provider->BuildViewModel(52);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->type(), 52);
  // It keeps what its image view last showed.
  Variant shown = Variant::EmptyMap();
  shown.Set("source", ":/images/close_adv");
  shown.Set("ok", true);
  // Handling 1 with a map stores it, and property 1 then returns an equal map.
  image->Handle(1, &shown);
  EXPECT_EQ(image->GetPropValue(1), shown);
  EXPECT_EQ(provider->BuildViewModel(53), nullptr);
}

// Implements the interface with empty bodies and does not override AsExtensionImpl, so it gets the
// interface's own answer, null.
class PlainExtension : public framework::IExtensionInterface {
 public:
  void OnInit(const Variant*) override {}
  void OnUninit() override {}
  int GetViewModelType() override { return 0; }
  framework::module::IModuleRuntime* GetModuleRuntime() override {
    return nullptr;
  }
  void SetViewModel(std::weak_ptr<framework::ViewModel>) override {}
  Variant GetItem() override { return Variant::EmptyMap(); }
  void SetExtensionId(const std::string&) override {}
};

// Derives from zorvan::ModuleExtension, which the last test shows also answers as an
// ExtensionImpl.
class ProbeModuleExtension : public zorvan::ModuleExtension {
 public:
  int GetViewModelType() override { return 0; }
};

class ProbeExtensionImpl : public framework::extension::ExtensionImpl {
 public:
  int GetViewModelType() override { return 0; }
};

TEST(ExtensionKindTest, EachExtensionAnswersWhatItIsWithoutACast) {
  PlainExtension plain;
  EXPECT_EQ(plain.AsExtensionImpl(), nullptr);

  ProbeExtensionImpl impl;
  framework::IExtensionInterface* as_interface = &impl;
  // Through the interface pointer an ExtensionImpl returns itself, and it is not a module
  // extension.
  EXPECT_EQ(as_interface->AsExtensionImpl(), &impl);
  EXPECT_EQ(impl.AsModuleExtension(), nullptr);

  ProbeModuleExtension module_extension;
  as_interface = &module_extension;
  // A module extension answers as an ExtensionImpl and then as a module extension, the same object
  // each time, with no dynamic_cast.
  ASSERT_EQ(as_interface->AsExtensionImpl(), &module_extension);
  EXPECT_EQ(as_interface->AsExtensionImpl()->AsModuleExtension(),
            &module_extension);
}

}  // namespace
