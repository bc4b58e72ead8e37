// The waiting-room video page over the host's web view base: built
// borderless into its container, the load's outcome and the page's own
// "loaded" event told to its listener, and nothing once the listener is
// cleared.
#include "advertisements/waiting_room/waiting_room_ad_view.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QVBoxLayout>
#include <QWidget>

#include "host/qtkit/web_view_control.h"
#include "tests/qtview/kit_test_support.h"

namespace {

using base::variant::Variant;

class Listener : public MediaViewDelegate {
 public:
  void OnMediaLoadSucceeded() override { heard.push_back("loaded"); }
  void OnMediaLoadFailed() override { heard.push_back("failed"); }
  std::vector<std::string> heard;
};

class WaitingRoomAdViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_.setFixedSize(448, 252);
    new QVBoxLayout(&root_);
    view_ = std::make_shared<QtView::WaitingRoomAdView>();
    view_->SetMediaViewDelegate(&listener_);
    Variant params = Variant::EmptyMap();
    params.Set("WaitRoomAdUiDataFields_kStringAdType", "1");
    params.Set("hide_toolbar", false);
    ASSERT_TRUE(view_->Build(std::weak_ptr<AppBaseView>(), &root_,
                             std::make_unique<Variant>(params), true));
  }

  QWidget root_;
  Listener listener_;
  std::shared_ptr<QtView::WaitingRoomAdView> view_;
};

TEST_F(WaitingRoomAdViewTest, BuildsThePageBorderlessInAFixedSizeContainerOfItsOwn) {
  QWidget* container = view_->GetContainerWidget();
  ASSERT_NE(container, nullptr);
  EXPECT_EQ(container->parentWidget(), &root_);
  EXPECT_EQ(container->size(), QSize(448, 252));
  EXPECT_EQ(container->styleSheet(), "border-radius:8px;background-color:transparent;");
  ASSERT_NE(view_->frame(), nullptr);
  EXPECT_EQ(view_->frame()->parentWidget(), container);
  EXPECT_EQ(container->layout()->indexOf(view_->frame()), 0);
  // The three flags hold whatever the caller's map said.
  for (const char* part : {"WebviewToolbar", "WebviewTopLine", "WebviewProgress"})
    EXPECT_EQ(container->findChild<QWidget*>(part), nullptr) << part;
  // Made once.
  EXPECT_EQ(view_->CreateFrame(&root_, nullptr), view_->frame());
  EXPECT_EQ(view_->GetContainerWidget(), container);
  EXPECT_EQ(root_.findChildren<QWidget*>("WebviewFrame").size(), 1);
  // A smaller parent leaves the container at its fixed size. Whether the
  // container follows its parent's resizes cannot show here: the fixed size
  // bounds it either way.
  root_.setFixedSize(300, 200);
  kit_test::Pump();
  EXPECT_EQ(container->size(), QSize(448, 252));
}

TEST_F(WaitingRoomAdViewTest, LoadStatesAndThePagesLoadedEventReachTheListener) {
  struct Case {
    std::function<bool()> deliver;
    std::vector<std::string> heard;
  };
  auto event = [](const Variant& value) {
    Variant payload = Variant::EmptyMap();
    payload.Set("event", value);
    return payload;
  };
  const Case cases[] = {
      {[] { return host::qtkit::SettleWebLoad(1); }, {"loaded"}},
      {[] { return host::qtkit::SettleWebLoad(10001); }, {"failed"}},
      {[] { return host::qtkit::SettleWebLoad(2); }, {}},
      {[&] { return host::qtkit::PostWebPageEvent(event(Variant(4006))); }, {"loaded"}},
      {[&] { return host::qtkit::PostWebPageEvent(event(Variant(4005))); }, {}},
      {[&] { return host::qtkit::PostWebPageEvent(event(Variant("4006"))); }, {}},
      {[] { return host::qtkit::PostWebPageEvent(Variant(4006)); }, {}},
      {[] { return host::qtkit::PostWebPageEventWithoutPayload(); }, {}},
  };
  view_->LoadUrl(":/kit_test/page.html");
  for (const Case& c : cases) {
    listener_.heard.clear();
    ASSERT_TRUE(c.deliver());
    EXPECT_EQ(listener_.heard, c.heard);
  }
  // Cleared: neither load states nor page events reach the old listener.
  view_->SetMediaViewDelegate(nullptr);
  listener_.heard.clear();
  ASSERT_TRUE(host::qtkit::SettleWebLoad(1));
  ASSERT_TRUE(host::qtkit::PostWebPageEvent(event(Variant(4006))));
  view_->LoadUrl(":/kit_test/page.html");
  kit_test::Pump();
  EXPECT_TRUE(listener_.heard.empty());
}

TEST_F(WaitingRoomAdViewTest, APageThatLoadsAndSaysSoIsReportedTwice) {
  view_->LoadUrl(":/kit_test/page.html");
  kit_test::Pump();
  Variant loaded = Variant::EmptyMap();
  loaded.Set("event", 4006);
  ASSERT_TRUE(host::qtkit::PostWebPageEvent(loaded));
  EXPECT_EQ(listener_.heard, (std::vector<std::string>{"loaded", "loaded"}));
  // A page passed the play state.
  Variant state = Variant::EmptyMap();
  state.Set("state", "1");
  EXPECT_TRUE(view_->HandleExternalAction("UIPlugin", 257, &state));
}

TEST(WaitingRoomAdViewAloneTest, WithoutParametersOrParentTheFrameStillBuilds) {
  QtView::WaitingRoomAdView view;
  QWidget* frame = view.CreateFrame(nullptr, nullptr);
  ASSERT_NE(frame, nullptr);
  // No map to carry the flags: the browser shows its bars.
  EXPECT_NE(view.GetContainerWidget()->findChild<QWidget*>("WebviewToolbar"), nullptr);
  delete view.GetContainerWidget();
}

}  // namespace
