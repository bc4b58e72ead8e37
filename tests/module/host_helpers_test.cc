/*
 * These tests check the module's host helpers against a fake host. They cover reading config
 * switches as bool or string with a caller's default, the exact request sent to the configuration
 * model, and the runtime-model lookup and unsubscribe helpers when models are missing or present.
 * The helpers take no host argument, so each test creates its FakeHost before calling them.
 */
#include "advertisements/module/host_helpers.h"

#include <gtest/gtest.h>

#include "framework/module/module_service.h"
#include "host/testing/fake_host.h"

namespace advertisements {
namespace {

using base::variant::Variant;
using host::testing::FakeHost;

// Only a stored bool is taken. An int of 1, the string "true", a map and null all give the
// caller's default, as the false/true default columns show. Each case overwrites the same key.
TEST(HostHelpersTest, ConfigSwitchesOfTheWrongKindGiveTheDefault) {
  FakeHost host;
  struct Case {
    Variant stored;
    bool with_default_false;
    bool with_default_true;
  };
  const Case cases[] = {
      {Variant(true), true, true},     {Variant(false), false, false},
      {Variant(1), false, true},       {Variant("true"), false, true},
      {Variant::EmptyMap(), false, true}, {Variant(), false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.ToString());
    host.SetConfig("adv_ability", "adv_easter_egg_main_switch", c.stored);
    EXPECT_EQ(GetConfigBool("adv_ability", "adv_easter_egg_main_switch", false),
              c.with_default_false);
    EXPECT_EQ(GetConfigBool("adv_ability", "adv_easter_egg_main_switch", true),
              c.with_default_true);
  }
  // A non-string value gives the default, and a string value is returned as stored.
  host.SetConfig("operating_activitie", "mask", Variant(5));
  EXPECT_EQ(GetConfigString("operating_activitie", "mask", "#0D000000"),
            "#0D000000");
  host.SetConfig("operating_activitie", "mask", Variant("#11223344"));
  EXPECT_EQ(GetConfigString("operating_activitie", "mask", "#0D000000"),
            "#11223344");
  // An id the host does not know.
  EXPECT_TRUE(GetConfigBool("adv_ability", "unknown", true));
}

// Reading one value makes exactly one call of kind 1 on the configuration model. Its input is the
// JSON object of group_id and id.
TEST(HostHelpersTest, GetConfigValueAsksModel539WithGroupAndId) {
  FakeHost host;
  host.SetConfig("meeting", "waiting_room_ad_switch", Variant(true));
  EXPECT_EQ(GetConfigValue("meeting", "waiting_room_ad_switch"), Variant(true));
  auto calls = host.Model(host::testing::kConfigModelId).CallsOf(1);
  ASSERT_EQ(calls.size(), 1u);
  ASSERT_TRUE(calls[0].in.has_value());
  EXPECT_EQ(calls[0].in->ToString(),
            R"({"group_id":"meeting","id":"waiting_room_ad_switch"})");
}

TEST(HostHelpersTest, NoConfigurationModelGivesNull) {
  FakeHost host;
  // With nothing stored, the value is null and the bool reader falls back to its default.
  EXPECT_TRUE(GetConfigValue("adv_ability", "x").IsNull());
  EXPECT_FALSE(GetConfigBool("adv_ability", "x", false));
}

TEST(HostHelpersTest, RuntimeModelLookupSkipsMissingPieces) {
  FakeHost host;
  // A null runtime and a model id the fake host does not have both give nullptr instead of
  // failing.
  EXPECT_EQ(GetRuntimeModel(nullptr, 514), nullptr);
  EXPECT_EQ(UnsubscribeRuntimeModelEvents(nullptr, 514, 1), nullptr);
  EXPECT_EQ(UnsubscribeModelEvents(514, 1), nullptr);  // no such host model
}

// `me` subscribes to three events and `other` to one. Unsubscribing `me` removes all three and
// leaves `other`'s subscription, and the call returns the model it acted on.
TEST(HostHelpersTest, UnsubscribeModelEventsDropsAllOfAnObserversSubscriptions) {
  FakeHost host;
  auto& meeting = host.Model(host::testing::kMeetingModelId);
  const unsigned long me = 0x1000, other = 0x2000;
  for (unsigned event : {1u, 2u, 3u}) meeting.Subscribe(event, me, [](auto) {});
  meeting.Subscribe(1, other, [](auto) {});

  EXPECT_EQ(UnsubscribeModelEvents(host::testing::kMeetingModelId, me), &meeting);
  EXPECT_EQ(meeting.SubscriptionCountOf(me), 0u);
  EXPECT_EQ(meeting.SubscriptionCountOf(other), 1u);

  // The same model is reached through the host module runtime the framework holds.
  auto* runtime = framework::module::GetModuleService()->GetHostModuleRuntime();
  EXPECT_EQ(GetRuntimeModel(runtime, host::testing::kMeetingModelId), &meeting);
}

}  // namespace
}  // namespace advertisements
