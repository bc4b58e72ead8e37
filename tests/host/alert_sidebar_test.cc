// The host's alerts, localized-text formatter and meeting sidebar as a view
// model and the module use them: texts put together, an answer heard once
// and only while the asking view model lives, the sidebar's openings kept.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/strings/string_formatter.h"
#include "framework/view_model/view_model.h"
#include "host/common/sidebar_control.h"
#include "host/framework/alert_control.h"
#include "zorvan_common/utils/sidebar.h"

namespace {

using base::variant::Variant;

// Each case gives a pattern, named arguments in the order they are passed, and the expected text;
// SCOPED_TRACE names the failing pattern.
TEST(StringFormatterTest, NamedArgumentsGoIntoThePatternOnce) {
  const struct {
    const char* pattern;
    std::vector<std::pair<std::string, std::string>> args;
    const char* out;
  } cases[] = {
      {"Open {app_name}?", {{"app_name", "Notes"}}, "Open Notes?"},
      {"{a} and {a}", {{"a", "x"}}, "x and x"},
      {"{missing} stays", {{"a", "x"}}, "{missing} stays"},
      {"the later wins: {a}", {{"a", "x"}, {"a", "y"}}, "the later wins: y"},
      // A value holding a placeholder is put in as it is.
      {"{a}{b}", {{"a", "{b}"}, {"b", "B"}}, "{b}B"},
      {"unclosed {a", {{"a", "x"}}, "unclosed {a"},
      {"", {{"a", "x"}}, ""},
      {"no placeholders", {}, "no placeholders"},
  };
  // Traced through the table: a name used twice is replaced at both places, an unknown placeholder
  // or an unclosed brace stays as written, a repeated Arg keeps the later value, and replacement
  // is a single pass, so "{a}{b}" with a="{b}" and b="B" gives "{b}B", not "BB".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    framework::StringFormatter formatter(c.pattern);
    for (const auto& [name, value] : c.args) formatter.Arg(name, value);
    EXPECT_EQ(formatter.Str(), c.out);
  }
}

class AlertTest : public ::testing::Test {
 protected:
  // Alerts are reset before and after each test and an observer records every alert shown, so
  // shown_ holds only this test's alerts.
  void SetUp() override {
    host::ResetAlerts();
    observer_ = host::AddAlertObserver(
        [this](const host::AlertShown& alert) { shown_.push_back(alert); });
  }
  void TearDown() override {
    host::RemoveAlertObserver(observer_);
    host::ResetAlerts();
  }

  // Shows a two-button alert owned by `owner`; the callback records the alert id, the button and
  // whether data was null. Returns the alert id, 0 when nothing was shown.
  int64_t Ask(framework::UIViewModel* owner) {
    return framework::UIViewModel::AlertBuilder(owner)
        .SetContent("Open it?")
        .SetPositiveText("Open")
        .SetNegativeText("Cancel")
        .SetInteractiveCallback([this](int64_t id, int button, Variant* data) {
          answers_.push_back({id, button, data == nullptr});
        })
        .Show();
  }

  // One call of the interactive callback.
  struct Answer {
    int64_t id;
    int button;
    bool null_data;
  };
  std::vector<host::AlertShown> shown_;
  std::vector<Answer> answers_;
  int observer_ = 0;
};

TEST_F(AlertTest, AnAlertIsShownWithItsTextsAndAnsweredOnce) {
  auto view_model = std::make_shared<framework::StatefulViewModel>();
  view_model->SetType(77);
  const int64_t id = Ask(view_model.get());
  ASSERT_NE(id, 0);
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].alert_id, id);
  EXPECT_EQ(shown_[0].view_model_type, 77);
  EXPECT_EQ(shown_[0].content, "Open it?");
  EXPECT_EQ(shown_[0].positive_text, "Open");
  EXPECT_EQ(shown_[0].negative_text, "Cancel");
  // An unanswered alert is the latest open one; once answered, LatestOpenAlert gives 0.
  EXPECT_EQ(host::LatestOpenAlert(), id);

  // AnswerAlert returns "" on success and a non-empty message otherwise; the positive button
  // reaches the callback as 2, with null data.
  EXPECT_EQ(host::AnswerAlert(id, host::kAlertButtonPositive), "");
  ASSERT_EQ(answers_.size(), 1u);
  EXPECT_EQ(answers_[0].id, id);
  EXPECT_EQ(answers_[0].button, 2);
  EXPECT_TRUE(answers_[0].null_data);
  EXPECT_EQ(host::LatestOpenAlert(), 0);
  // A second answer to the same id and an answer to an unknown id both fail and never reach the
  // callback, so it fires exactly once.
  EXPECT_NE(host::AnswerAlert(id, host::kAlertButtonNegative), "");
  EXPECT_NE(host::AnswerAlert(id + 100, host::kAlertButtonNegative), "");
  EXPECT_EQ(answers_.size(), 1u);
}

TEST_F(AlertTest, AnAlertOfAViewModelThatIsGoneIsNeverAnswered) {
  auto view_model = std::make_shared<framework::StatefulViewModel>();
  const int64_t id = Ask(view_model.get());
  // The owning view model is destroyed before the answer, so the answer fails and the callback is
  // dropped unheard.
  view_model.reset();
  EXPECT_NE(host::AnswerAlert(id, host::kAlertButtonPositive), "");
  EXPECT_TRUE(answers_.empty());
  // Without an owner nothing is shown.
  EXPECT_EQ(Ask(nullptr), 0);
  EXPECT_EQ(shown_.size(), 1u);
}

TEST_F(AlertTest, AnAlertsCallbackGoesUncalledWithItsViewModel) {
  auto view_model = std::make_shared<framework::StatefulViewModel>();
  auto held = std::make_shared<int>(0);
  framework::UIViewModel::AlertBuilder(view_model.get())
      .SetInteractiveCallback([held](int64_t, int, Variant*) { ++*held; })
      .Show();
  // Two owners of held, the test and the callback's capture, show the host keeps the callback
  // while its view model lives.
  ASSERT_EQ(held.use_count(), 2);
  // Not at the host's reset: the callback's code may be leaving the process.
  view_model.reset();
  // Releasing the view model released the callback as well, without calling it.
  EXPECT_EQ(held.use_count(), 1);
  EXPECT_EQ(*held, 0);
}

TEST(SidebarTest, TheAppIsConvertedAndItsOpeningRecorded) {
  host::sidebar::Reset();
  Variant app = Variant::EmptyMap();
  app.Set("open_app_id", "app42");
  app.Set("extension_id", "extension:appbox.app42");
  app.Set("url", "https://apps.zorvan.test/42");
  // A field outside the share-info set, which the conversion must drop.
  app.Set("secret", "not passed on");
  const Variant info = zorvan_common::utils::ConvertToIMShareAppInfo(app);
  EXPECT_EQ(info.GetString("open_app_id"), "app42");
  EXPECT_EQ(info.GetString("url"), "https://apps.zorvan.test/42");
  EXPECT_FALSE(info.Has("secret"));
  // Input that is not a map still converts to a map.
  EXPECT_TRUE(zorvan_common::utils::ConvertToIMShareAppInfo(Variant("x")).IsMap());

  // The first opening gets the default answer true and has no extra map; after
  // SetOpenAnswer(false) the second returns false yet is still recorded with its extra, flag and
  // text.
  EXPECT_TRUE(zorvan_common::utils::sidebar::OpenAppWithAppInfo(info, nullptr, false, "",
                                                                nullptr));
  host::sidebar::SetOpenAnswer(false);
  const Variant extra = Variant::EmptyMap();
  EXPECT_FALSE(zorvan_common::utils::sidebar::OpenAppWithAppInfo(info, &extra, true, "t",
                                                                 nullptr));
  // Openings are kept in call order, so indexes 0 and 1 are the two calls above.
  const auto openings = host::sidebar::Openings();
  ASSERT_EQ(openings.size(), 2u);
  EXPECT_EQ(openings[0].info, info);
  EXPECT_FALSE(openings[0].has_extra);
  EXPECT_TRUE(openings[1].has_extra);
  EXPECT_TRUE(openings[1].flag);
  EXPECT_EQ(openings[1].text, "t");
  host::sidebar::Reset();
  EXPECT_TRUE(host::sidebar::Openings().empty());
}

}  // namespace
