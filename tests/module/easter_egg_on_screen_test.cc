// The easter egg as the host shows it, its Qt view in the meeting window's
// float container: the view's own animation ends reach the business model,
// on the kit's manual animation clock and the host's manual timer clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "advertisements/easter_egg/inmeeting_advertisements_view_model.h"
#include "host/framework/module_service_control.h"
#include "host/framework/view_model_control.h"
#include "host/qtkit/animation_clock.h"
#include "host/qtkit/qtkit_control.h"
#include "host/testing/container_helper.h"
#include "host/testing/gui_application.h"
#include "tests/module/module_test_support.h"

namespace advertisements {
namespace {

using host::testing::MaterialFixture;
using testing::EasterEggTest;

class EasterEggOnScreenTest : public EasterEggTest {
 public:
  // Before the fixture's application: the view needs widgets.
  static void SetUpTestSuite() { host::testing::EnsureGuiApplication(); }

  void SetUp() override {
    EasterEggTest::SetUp();
    observer_ = host::AddViewModelObserver([this](const host::ViewModelOutput& out) {
      if (out.kind == host::ViewModelOutput::Kind::kAction &&
          out.id == kActionAnimationDidEnd && out.has_value && out.value.IsMap() &&
          out.value.GetInt32("type", 0) == 1) {
        ++toast_ends_;
      }
    });
    Start();
    ASSERT_TRUE(host::LoadQtUi(kModuleName, runtime_));
    host::testing::Contribution contribution;
    contribution.point = kInmeetingFloatPoint;
    contribution.extension_id = kEasterEggExtensionId;
    host::testing::ContainerHelper container(runtime_);
    std::string error;
    shown_ = container.Show(contribution, nullptr, &error);
    ASSERT_NE(shown_, nullptr) << error;
  }

  void TearDown() override {
    shown_.reset();
    host::RemoveViewModelObserver(observer_);
    if (started_) host::UnloadQtUi(kModuleName);
    EasterEggTest::TearDown();
  }

  // An egg pushed in the meeting joined now, its pictures downloaded and its
  // delay run out: its toast enters.
  void ToastIn(uint64_t meeting_id, const MaterialFixture& fixture) {
    host::testing::MeetingJoin join;
    join.meeting_id = meeting_id;
    ASSERT_EQ(host::testing::JoinMeeting(host_, join), "");
    Push(fixture);
    CompleteDownloads();
    host::clock::Advance(static_cast<uint64_t>(fixture.delay_time) * 1000);
    host::testing::FixtureBackend::Pump();
  }

  // The first meeting's toast left 200 ms into its entry, and the next
  // meeting's egg, without a delay, announced.
  void SecondEggEntersAfterALeaveDuringTheFirst() {
    ToastIn(9001, MaterialFixture());
    animations_.Advance(200);
    LeaveMeeting();
    ASSERT_TRUE(host_.HasLog(6, "toast entry ends with the meeting"));
    MaterialFixture second;
    second.task_id = "t2";
    second.material_id = "m2";
    second.delay_time = 0;
    ToastIn(9002, second);
    namespace typed = TypedBizModel::InmeetingAdvertisements;
    ASSERT_EQ(EggEventCount(typed::kNotifyShowEasterEggToast), 2u);
    ASSERT_TRUE(shown_->visible());
  }

  host::qtkit::ManualAnimationClock animations_;
  std::unique_ptr<host::testing::ShownContribution> shown_;
  int observer_ = 0;
  int toast_ends_ = 0;
};

// Left while the first toast still enters, the next meeting's egg comes at
// once: the first entry's end is nobody's, and the second toast's time
// starts at its own entry's end.
TEST_F(EasterEggOnScreenTest, AnEntryLeftUnfinishedNeverEndsTheNextMeetingsEntry) {
  SecondEggEntersAfterALeaveDuringTheFirst();
  EXPECT_EQ(toast_ends_, 0);
  EXPECT_EQ(BizLogCount("toast time"), 0u);

  animations_.Advance(499);
  EXPECT_EQ(toast_ends_, 0);
  EXPECT_EQ(host::qtkit::FinishAnimations(shown_->view_object()), 1);
  EXPECT_EQ(toast_ends_, 1);
  EXPECT_EQ(BizLogCount("toast time: 5000 ms"), 1u);
  ASSERT_FALSE(armed_.empty());
  EXPECT_EQ(armed_.back(), 5000u);
  EXPECT_TRUE(shown_->visible());
}

// A hide asked for during the second meeting's entry waits for that entry.
TEST_F(EasterEggOnScreenTest, AHideDuringTheNextMeetingsEntryWaitsForItsOwnEnd) {
  SecondEggEntersAfterALeaveDuringTheFirst();
  Withdraw(Ids("t2", "m2"));
  EXPECT_TRUE(host_.HasLog(6, "hide at the end of the toast's entry animation"));
  EXPECT_TRUE(shown_->visible());

  EXPECT_EQ(host::qtkit::FinishAnimations(shown_->view_object()), 1);
  EXPECT_EQ(toast_ends_, 1);
  EXPECT_FALSE(shown_->visible());
  EXPECT_EQ(BizLogCount("toast time"), 0u);
}

}  // namespace
}  // namespace advertisements
