/*
 * These tests check small helpers against fixed inputs: padded number text, the numeric-string
 * test, string-to-number conversion, defaults of plain parameter structs, an analytics logger, and
 * member-count helpers. The helpers are called without the FakeHost, yet their effects appear in
 * it. Each test therefore keeps its own host alive across the calls it makes.
 */
#include <gtest/gtest.h>

#include "base/analytics/analytics.h"
#include "base/strings/number_text.h"
#include "host/testing/fake_host.h"
#include "zorvan/navigate_params.h"
#include "zorvan_common/utils/business_report_params.h"
#include "zorvan_common/utils/member_utils.h"
#include "zorvansdk/ability_config_key.h"

namespace {

using base::variant::Variant;

// kOn is a nonzero value, so a pass shows the helper prints the enum's underlying integer, 12.
enum class Mode : int { kOff = 0, kOn = 12 };

TEST(NumberTextTest, NumberToPaddedString) {
  // Zeros are added in front of the whole text, sign included, so -5 at width 4 gives "00-5". A
  // width of 0, or one shorter than the text, leaves the text as it is.
  EXPECT_EQ(base::NumberToPaddedString(7, 3), "007");
  EXPECT_EQ(base::NumberToPaddedString(-5, 4), "00-5");
  EXPECT_EQ(base::NumberToPaddedString(1234, 2), "1234");
  EXPECT_EQ(base::NumberToPaddedString(7, 0), "7");
  EXPECT_EQ(base::NumberToPaddedString(-7L, 0), "-7");
  EXPECT_EQ(base::NumberToPaddedString(18446744073709551615UL, 0),
            "18446744073709551615");
  EXPECT_EQ(base::NumberToPaddedString(Mode::kOn, 0), "12");
}

TEST(NumberTextTest, IsNumericString) {
  struct Case {
    const char* text;
    bool numeric;
  };
  // Numeric text here is an optional leading minus, digits and at most one dot, so a lone "-" or
  // "." passes. Empty text, "+", spaces, a second minus or a second dot fail.
  const Case cases[] = {
      {"", false},   {"0", true},    {"123", true},  {"-", true},
      {".", true},   {"-12.5", true}, {"1.2.3", false}, {"1-2", false},
      {"+1", false}, {" 1", false},  {"1 ", false},  {"abc", false},
      {"--1", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(base::IsNumericString(c.text), c.numeric) << c.text;
  }
}

TEST(NumberTextTest, StringToNumber) {
  struct Case {
    const char* text;
    int as_int;
    unsigned as_unsigned;
  };
  // A fraction is dropped ("12.7" gives 12). Text that is not numeric, such as "abc" or "1-2",
  // gives 0, and so do a lone "-" and ".". Values outside the type's range clamp: "-12" gives 0 as
  // unsigned, and "99999999999" gives INT32_MAX as int.
  const Case cases[] = {
      {"12.7", 12, 12},
      {"abc", 0, 0},
      {"1-2", 0, 0},
      {"-", 0, 0},
      {".", 0, 0},
      {"-12", -12, 0},  // negative text never wraps around an unsigned
      {"-4294967295", -2147483648, 0},
      {"-1", -1, 0},
      {"4294967295", 2147483647, 4294967295u},
      {"99999999999", 2147483647, 4294967295u},  // saturates like the stream
      {"007", 7, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(base::StringToNumber<int>(c.text), c.as_int);
    EXPECT_EQ(base::StringToNumber<unsigned int>(c.text), c.as_unsigned);
  }
}

TEST(ValueTypesTest, CommonParamsTakeBusinessIdBeforeName) {
  // With (17, 40, "spring"), the first number goes to id, the second to business_id and the text
  // to name. Both numbers are stored as decimal text.
  zorvan_common::utils::business_report::CommonParams p(17, 40, "spring");
  EXPECT_EQ(p.id, "17");
  EXPECT_EQ(p.name, "spring");
  EXPECT_EQ(p.business_id, "40");
  zorvan_common::utils::business_report::CommonParams empty;
  EXPECT_EQ(empty.id + empty.name + empty.business_id, "");
}

TEST(ValueTypesTest, NavigateParamsAndAbilityConfigKeyDefaults) {
  zorvan::NavigateParams n;
  EXPECT_FALSE(n.replace);
  EXPECT_EQ(n.open_mode, 0);
  EXPECT_EQ(n.window_count, 1);
  EXPECT_EQ(n.width, 0);
  EXPECT_EQ(n.height, 0);
  EXPECT_EQ(n.title + n.target + n.source, "");

  // The copy keeps all three fields, including the false flag.
  zorvansdk::AbilityConfigKey key("operating_activitie", "mask", false);
  zorvansdk::AbilityConfigKey copy(key);
  EXPECT_EQ(copy.group_id, "operating_activitie");
  EXPECT_EQ(copy.id, "mask");
  EXPECT_FALSE(copy.flag);
}

TEST(AnalyticsTest, IntegerPropertyIsRecordedAsDecimalText) {
  host::testing::FakeHost host;
  // An integer property is recorded as decimal text with its sign, so -42 becomes "-42".
  base::analytics::LogEventWithProperty("e#x", "task_id", -42);
  auto events = host.AnalyticsNamed("e#x");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].properties.at("task_id"), "-42");
}

// Both counts return the three members. The first count call to method 3 carries no arguments, and
// the second carries a map holding only source_type 1. GetUserIndexList adds no method 3 call.
TEST(MemberUtilsTest, SourceTypeZeroSendsNoArguments) {
  host::testing::FakeHost host;
  host.SetMembers({Variant::EmptyMap(), Variant::EmptyMap(), Variant::EmptyMap()});
  using zorvan_common::utils::member::GetUserCount;
  using zorvan_common::utils::member::GetUserIndexList;

  EXPECT_EQ(GetUserCount(zorvansdk::kInMeetingUserAll), 3);
  EXPECT_EQ(GetUserCount(zorvansdk::kInMeetingUserVisible), 3);
  EXPECT_EQ(GetUserIndexList(zorvansdk::kInMeetingUserAll).Size(), 3u);

  auto& model = host.Model(host::testing::kMemberModelId);
  auto counts = model.CallsOf(3);
  ASSERT_EQ(counts.size(), 2u);
  EXPECT_FALSE(counts[0].in.has_value());
  ASSERT_TRUE(counts[1].in.has_value());
  EXPECT_EQ(counts[1].in->GetInt32("source_type"), 1);
  EXPECT_EQ(counts[1].in->Size(), 1u);
}

// Called with no source type, both helpers send no arguments: one call each to methods 3 and 2.
TEST(MemberUtilsTest, NoSourceTypeCountsEveryoneWithoutArguments) {
  host::testing::FakeHost host;
  host.SetMembers({Variant::EmptyMap(), Variant::EmptyMap()});
  using namespace zorvan_common::utils::member;

  EXPECT_EQ(GetUserCount(), 2);
  EXPECT_EQ(GetUserIndexList().Size(), 2u);

  auto& model = host.Model(host::testing::kMemberModelId);
  ASSERT_EQ(model.CallsOf(3).size(), 1u);
  EXPECT_FALSE(model.CallsOf(3)[0].in.has_value());
  ASSERT_EQ(model.CallsOf(2).size(), 1u);
  EXPECT_FALSE(model.CallsOf(2)[0].in.has_value());
}

// With no members set up, the count is 0 and the list is still an array, of size 0, not null.
TEST(MemberUtilsTest, MissingModelGivesZeroAndAnEmptyList) {
  host::testing::FakeHost host;
  using namespace zorvan_common::utils::member;
  EXPECT_EQ(GetUserCount(zorvansdk::kInMeetingUserAll), 0);
  Variant list = GetUserIndexList(zorvansdk::kInMeetingUserVisible);
  EXPECT_EQ(list.GetType(), Variant::kTypeArray);
  EXPECT_EQ(list.Size(), 0u);
}

}  // namespace
