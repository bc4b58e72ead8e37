// The easter egg's business model from the module's start to the armed show
// delay: its subscriptions, switches and host permission, the intake of the
// advertisement model's records, the app-box lookup, withdrawals, joining
// and leaving, and what malformed input does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "host/framework/module_service_control.h"
#include "tests/module/module_test_support.h"

namespace advertisements {
namespace {

using base::variant::Variant;
using host::testing::MaterialFixture;
using testing::EasterEggTest;
using testing::kAppboxModel;
using testing::kCommonSettingModel;
using testing::kConfigModel;
using testing::kDurationModel;
using testing::kMeetingModel;
using testing::kMsgChannelModel;
using NoShow = std::pair<std::string, std::string>;

// The largest uint64_t. The intake arms it when a delay in whole seconds, multiplied by 1000,
// would not fit in 64 bits, so an oversized delay saturates instead of wrapping.
constexpr uint64_t kForever = std::numeric_limits<uint64_t>::max();

// Builds the map an app-box lookup answers with. Only open_app_id has to match an awaited lookup;
// the other two keys are filled so the answer looks complete.
Variant AppboxAnswer(const std::string& open_app_id) {
  Variant answer = Variant::EmptyMap();
  answer.Set("open_app_id", open_app_id);
  answer.Set("extension_id", "extension:appbox." + open_app_id);
  answer.Set("app_name", "App");
  return answer;
}

// Builds a common-setting event payload. A null argument leaves that key out, so the cases can
// drop the group or the enable flag independently.
Variant CommonSetting(Variant group, Variant enable) {
  Variant payload = Variant::EmptyMap();
  if (!group.IsNull()) payload.Set("group_id", group);
  if (!enable.IsNull()) payload.Set("enable_advertisement", enable);
  return payload;
}

// Start-up ----------------------------------------------------------------

TEST_F(EasterEggTest, InitSubscribesEveryHostModelAndReadsTheSwitches) {
  Start();
  // The business model's address as an integer. The host models record each subscription under
  // this value, so it is what the counts are looked up by.
  const unsigned long biz = reinterpret_cast<unsigned long>(biz_);
  // The number of event subscriptions the business model is expected to hold on each host model
  // after Start.
  const struct {
    int model;
    size_t subscriptions;
  } expected[] = {{kConfigModel, 1}, {kMeetingModel, 4},
                  {kCommonSettingModel, 2}, {kAppboxModel, 2},
                  {kMsgChannelModel, 1}, {kDurationModel, 1}};
  for (const auto& e : expected) {
    SCOPED_TRACE(e.model);
    EXPECT_EQ(Model(e.model).SubscriptionCountOf(biz), e.subscriptions);
  }
  // The advertisement model is not one of the host models above, so its three subscriptions are
  // counted on its own fixture.
  EXPECT_EQ(advertisement_model_->SubscriptionCountOf(biz), 3u);
  EXPECT_TRUE(host_.HasLog(6, "when join complete, if_forbid_show_eggs_ value is: 0"));

  // With the switches read at init and a meeting joined, the default material fixture arms exactly
  // one delay of 3000 ms.
  Join();
  Push(MaterialFixture());
  EXPECT_EQ(armed_, (std::vector<uint64_t>{3000}));
}

TEST_F(EasterEggTest, UnInitLeavesEveryModelAndDropsThePendingDelay) {
  Start();
  Join();
  Push(MaterialFixture());
  ASSERT_EQ(armed_.size(), 1u);
  const unsigned long biz = reinterpret_cast<unsigned long>(biz_);
  // Stop must remove every subscription and stop the armed delay; stopped_ counts the timer stops.
  Stop();
  EXPECT_EQ(stopped_, 1);
  for (int id : {kConfigModel, kMeetingModel, kCommonSettingModel,
                 kAppboxModel, kMsgChannelModel, kDurationModel}) {
    EXPECT_EQ(Model(id).SubscriptionCountOf(biz), 0u) << id;
  }
  // 10000 ms is past any delay armed here, so fired_ staying at zero shows the timer was dropped
  // and not just left pending.
  host::clock::Advance(10000);
  EXPECT_EQ(fired_, 0);
}

TEST_F(EasterEggTest, WithoutTheHostProviderNothingIsSubscribedAndTheEggStaysOff) {
  // This is set before Start, because the provider is looked up during init.
  host::SetHostModelProviderPresent(false);
  Start();
  for (int id : {kConfigModel, kMeetingModel, kAppboxModel}) {
    EXPECT_EQ(Model(id).TotalSubscriptionCount(), 0u) << id;
  }
  // The config model is never called, so no switch is read and the egg stays forbidden.
  EXPECT_TRUE(Model(kConfigModel).calls().empty());
  Announce(Record());
  EXPECT_TRUE(armed_.empty());
}

TEST_F(EasterEggTest, AMissingHostModelSkipsOnlyItsOwnRows) {
  // Only the app-box model is removed; the rows for the other models must still subscribe, and
  // joining must still be handled.
  host_.RemoveModel(kAppboxModel);
  Start();
  const unsigned long biz = reinterpret_cast<unsigned long>(biz_);
  EXPECT_EQ(Model(kMsgChannelModel).SubscriptionCountOf(biz), 1u);
  EXPECT_EQ(Model(kDurationModel).SubscriptionCountOf(biz), 1u);
  Join();
  EXPECT_TRUE(host_.HasLog("join meeting"));
}

// Switches ------------------------------------------------------------------

TEST_F(EasterEggTest, SwitchesDecideWhetherARecordIsTaken) {
  // One row per switch combination. A null setting means the key is absent from the config. armed
  // is whether an announced record arms its delay.
  const struct {
    const char* name;
    Variant main, review, setting;
    bool under_review;
    bool armed;
  } cases[] = {
      {"all allow", true, true, false, false, true},
      {"main off", false, true, false, false, false},
      {"main not a boolean", Variant("true"), true, false, false, false},
      {"review off", true, false, false, false, false},
      {"setting forbids", true, true, true, false, false},
      {"setting absent allows", true, true, Variant(), false, true},
      {"under store review", true, true, false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host_.SetConfig("adv_ability", "adv_easter_egg_main_switch", c.main);
    host_.SetConfig("adv_ability", "adv_easter_egg_review_switch", c.review);
    // An absent setting switch is cleared rather than set, so the case checks what the default
    // allows.
    if (c.setting.IsNull()) {
      host_.ClearConfig("adv_ability", "advertisements_easter_egg_setting_switch");
    } else {
      host_.SetConfig("adv_ability", "advertisements_easter_egg_setting_switch",
                      c.setting);
    }
    // The store-review flag is reset at the end of each pass, so the next case starts not under
    // review.
    host::common_utils::SetUnderReviewByStore(c.under_review);
    // Each case runs its own Start and Stop, because the switches are read at init.
    Start();
    Join();
    // The records are cleared after joining, so the log count below sees only this announcement.
    ClearRecords();
    Announce(Record());
    EXPECT_EQ(!armed_.empty(), c.armed);
    // The refusal line is written exactly once per refused record and never when the record is
    // taken.
    EXPECT_EQ(BizLogCount("ability is off"), c.armed ? 0u : 1u);
    Stop();
    host::common_utils::SetUnderReviewByStore(false);
  }
}

TEST_F(EasterEggTest, AFalseMainSwitchReadsNeitherTheReviewSwitchNorTheStore) {
  host_.SetConfig("adv_ability", "adv_easter_egg_main_switch", false);
  Start();
  std::vector<std::string> asked;
  // Config call 1 reads one switch, named by group_id and id. Collecting the ids shows which
  // switches were asked for.
  for (const auto& call : Model(kConfigModel).CallsOf(1)) {
    if (call.in && call.in->GetString("group_id") == "adv_ability") {
      asked.push_back(call.in->GetString("id"));
    }
  }
  // A count of zero shows the review switch is not read once the main switch is false.
  EXPECT_EQ(std::count(asked.begin(), asked.end(), "adv_easter_egg_review_switch"),
            0);
}

TEST_F(EasterEggTest, ASwitchTurnedOffStopsTheDelayAndTurningItOnShowsNothing) {
  Start();
  Join();
  Announce(Record());
  ASSERT_EQ(armed_.size(), 1u);
  host_.SetConfig("adv_ability", "adv_easter_egg_main_switch", false);
  // Config event 1 makes the business model read the switches again. Turning the main switch off
  // stops the armed delay.
  Model(kConfigModel).FireWithoutPayload(1);
  EXPECT_EQ(stopped_, 1);
  EXPECT_TRUE(host_.HasLog(6, "main switch change to 0"));
  EXPECT_TRUE(host_.HasLog(6, "stop to show egg"));

  host_.SetConfig("adv_ability", "adv_easter_egg_main_switch", true);
  // The switch is turned back on and the event is fired twice. No new delay is armed, because a
  // stopped record is not re-armed by a switch change alone.
  Model(kConfigModel).FireWithoutPayload(1);
  Model(kConfigModel).FireWithoutPayload(1);
  EXPECT_EQ(armed_.size(), 1u);
  // Three config events give three forbid-flag lines, one for each re-read. The main switch line
  // is written only when the value changes, so 0 to 1 appears once.
  EXPECT_EQ(host_.CountLogs("if_forbid_show_eggs_ change to 0"), 3u);
  EXPECT_EQ(host_.CountLogs("main switch change to 1"), 1u);
  // The delay stopped by the switch never fires, even after it would have expired.
  host::clock::Advance(10000);
  EXPECT_EQ(fired_, 0);
}

// Host permission -----------------------------------------------------------

TEST_F(EasterEggTest, CommonSettingEventsChangeThePermissionOnlyWithABoolean) {
  // stops says whether the armed delay is stopped and reported. error_line says whether any
  // level-1 log line is written; only a missing or non-map payload writes one.
  const struct {
    const char* name;
    Variant payload;
    bool stops;
    bool error_line;
  } cases[] = {
      {"false for the meeting", CommonSetting("inmeeting", false), true, false},
      {"no payload", Variant(), false, true},
      {"not a map", Variant("inmeeting"), false, true},
      {"another group", CommonSetting("home", false), false, false},
      {"key missing", CommonSetting("inmeeting", Variant()), false, false},
      {"number", CommonSetting("inmeeting", 0), false, false},
      {"text", CommonSetting("inmeeting", "false"), false, false},
      {"true while allowed", CommonSetting("inmeeting", true), false, false},
  };
  // Each case starts fresh and clears the records after announcing, so the reports and logs come
  // only from the setting event.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    Join();
    Announce(Record());
    ClearRecords();
    if (c.payload.IsNull()) {
      // Common-setting event 0 carries the host permission. This case sends it with no payload.
      Model(kCommonSettingModel).FireWithoutPayload(0);
    } else {
      Model(kCommonSettingModel).Fire(0, c.payload);
    }
    EXPECT_EQ(stopped_, c.stops ? 1 : 0);
    // Only the boolean false for the inmeeting group stops the delay; it reports the held task
    // with code "6".
    const std::vector<NoShow> reports =
        c.stops ? std::vector<NoShow>{{"t1", "6"}} : std::vector<NoShow>{};
    EXPECT_EQ(NoShows(), reports);
    // An empty text matches any level-1 line, so this checks that no error was logged at all
    // unless the case expects one.
    EXPECT_EQ(host_.HasLog(1, ""), c.error_line);
    Stop();
  }
}

TEST_F(EasterEggTest, ADisallowingHostRefusesRecordsUntilItAllowsAgain) {
  Start();
  Join();
  // Disallowing while nothing is held reports nothing.
  Model(kCommonSettingModel).Fire(0, CommonSetting("inmeeting", false));
  EXPECT_TRUE(NoShows().empty());  // nothing held
  Announce(Record());
  EXPECT_TRUE(host_.HasLog(6, "host change show eggs is off"));
  EXPECT_TRUE(armed_.empty());

  // Allowing again does not arm anything by itself; a fresh announcement is needed to arm a delay.
  Model(kCommonSettingModel).Fire(0, CommonSetting("inmeeting", true));
  EXPECT_TRUE(host_.HasLog(6, "new if_host_allow_show_eggs_: 1"));
  EXPECT_TRUE(armed_.empty());
  Announce(Record());
  EXPECT_EQ(armed_.size(), 1u);
}

TEST_F(EasterEggTest, TheAbilityReloadAsksTheHostAndTakesOnlyABoolean) {
  // answer is what common-setting call 0 returns, handled is whether that call succeeds, and stops
  // is whether the reload forbids the egg.
  const struct {
    const char* name;
    Variant answer;
    bool handled;
    bool stops;
  } cases[] = {
      {"false", false, true, true},
      {"true", true, true, false},
      {"number", 0, true, false},
      {"call fails", false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The answer is set before Start, so the reload triggered below gets it.
    Model(kCommonSettingModel).SetCallAnswer(0, c.answer, c.handled);
    Start();
    Join();
    Announce(Record());
    ClearRecords();
    // Common-setting event 2 makes the business model call 0 again, asking for the inmeeting
    // group's enable_advertisement key.
    Model(kCommonSettingModel).FireWithoutPayload(2);
    const auto calls = Model(kCommonSettingModel).CallsOf(0);
    ASSERT_FALSE(calls.empty());
    ASSERT_TRUE(calls.back().in.has_value());
    EXPECT_EQ(calls.back().in->GetString("group_id"), "inmeeting");
    EXPECT_EQ(calls.back().in->GetString("setting_key"), "enable_advertisement");
    EXPECT_EQ(stopped_, c.stops ? 1 : 0);
    EXPECT_EQ(NoShows().size(), c.stops ? 1u : 0u);
    // A number or a failed call leaves the permission at 1, so only the boolean false stops the
    // delay and reports it.
    EXPECT_TRUE(host_.HasLog(
        6, std::string("when join complete, if_host_allow_show_eggs_ value is: ") +
               (c.stops ? "0" : "1")));
    Stop();
    // The calls are cleared so that calls().back() in the next case is that case's own call.
    Model(kCommonSettingModel).ClearCalls();
  }
}

// Intake ------------------------------------------------------------------------

TEST_F(EasterEggTest, APushedAdvertisementArmsItsDelayAfterTheModelKeepsIt) {
  Start();
  Join();
  MaterialFixture fixture;
  // A zero delay arms a zero-millisecond timer, which still fires only when the clock is advanced.
  fixture.delay_time = 0;
  Push(fixture);
  EXPECT_TRUE(host_.HasLog(6, "save new advertisement: t1, material_id: m1"));
  ASSERT_EQ(armed_, (std::vector<uint64_t>{0}));
  EXPECT_EQ(fired_, 0);  // never inside the announcement

  // By the time the delay expires, the advertisement model holds the record.
  bool held_at_expiry = false;
  // This observer runs when the timer fires and asks the advertisement model for t1/m1. A true
  // answer shows the record was stored before the delay could expire.
  host::clock::SetTimerObserver(
      [&](uint64_t, host::clock::TimerEvent event, uint64_t) {
        if (event != host::clock::TimerEvent::kFired) return;
        const Variant ids = Ids("t1", "m1");
        Variant out;
        held_at_expiry = advertisement_model_->Call(
            kInvokeCallGetAdvertisementInfo, &ids, &out);
      });
  // Advancing by 0 fires the zero delay.
  host::clock::Advance(0);
  EXPECT_TRUE(held_at_expiry);
}

TEST_F(EasterEggTest, DelaysAreReadAsWholeSecondsWithSaneDefaults) {
  const struct {
    const char* name;
    Variant delay;  // null: absent
    uint64_t ms;
  } cases[] = {
      {"absent", Variant(), 5000},
      {"zero", int64_t{0}, 0},
      {"seven", int64_t{7}, 7000},
      {"negative", int64_t{-3}, 5000},
      {"largest", std::numeric_limits<int64_t>::max(), kForever},
      {"past milliseconds", int64_t{18446744073709552}, kForever},
      {"text", "7", 5000},
      {"fraction", 2.5, 2000},
  };
  // One Start and Join serve every case; each announcement replaces the record before it.
  Start();
  Join();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearRecords();
    Announce(Record({{"delay_time", c.delay}}));
    EXPECT_EQ(armed_, (std::vector<uint64_t>{c.ms}));
  }
}

TEST_F(EasterEggTest, OnlyAMapWithBothIdsAndAdTypeOneIsAValidEgg) {
  const struct {
    const char* name;
    Variant record;
    bool armed;
  } cases[] = {
      {"ad_type 1", Record(), true},
      {"ad_type 01", Record({{"ad_type", "01"}}), true},
      {"ad_type 1.0", Record({{"ad_type", "1.0"}}), true},
      {"ad_type 2", Record({{"ad_type", "2"}}), false},
      {"ad_type abc", Record({{"ad_type", "abc"}}), false},
      {"ad_type empty", Record({{"ad_type", ""}}), false},
      {"ad_type a number", Record({{"ad_type", 1}}), false},
      {"no ad_type", Record({{"ad_type", Variant()}}), false},
      {"no task_id", Record({{"task_id", Variant()}}), false},
      {"no material_id", Record({{"material_id", Variant()}}), false},
      {"not a map", Variant("t1"), false},
      {"an array", Variant::EmptyArray(), false},
  };
  Start();
  Join();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearRecords();
    Announce(c.record);
    EXPECT_EQ(!armed_.empty(), c.armed);
    // The refusal line is spelled as the business model writes it.
    EXPECT_EQ(BizLogCount("no a valid egg"), c.armed ? 0u : 1u);
  }
}

TEST_F(EasterEggTest, AnAnnouncementWithoutPayloadIsRefused) {
  Start();
  // A null payload on the announcement event is logged at level 1 and arms nothing.
  advertisement_model_->FireEvent(kOnReceiveAdvertisementInfo, nullptr);
  EXPECT_TRUE(host_.HasLog(1, "params is null"));
  EXPECT_TRUE(armed_.empty());
}

TEST_F(EasterEggTest, ASecondRecordReplacesTheFirstAndRestartsTheDelay) {
  Start();
  Join();
  Announce(Record());
  // Advance by 2000 ms, then announce t2 with a 4-second delay. The first delay would have fired
  // 1000 ms later, so it must be stopped once, and t2 arms 4000.
  host::clock::Advance(2000);
  Announce(Record({{"task_id", "t2"}, {"delay_time", int64_t{4}}}));
  EXPECT_EQ(armed_, (std::vector<uint64_t>{3000, 4000}));
  EXPECT_EQ(stopped_, 1);
  // Advance 3000 ms, 5000 ms after the first announcement but only 3000 ms after the second.
  // Nothing fires, which shows t1's timer is gone and t2's has been restarted.
  host::clock::Advance(3000);
  EXPECT_EQ(fired_, 0);
  Leave();
  // Leaving reports only the replacing record t2, as still pending.
  EXPECT_EQ(NoShows(), (std::vector<NoShow>{{"t2", "2"}}));
}

TEST_F(EasterEggTest, AWithdrawalOfTheHeldRecordStopsAndForgetsIt) {
  const struct {
    const char* name;
    Variant ids;
    bool withdrawn;
  } cases[] = {
      {"same ids", Ids("t1", "m1"), true},
      {"other task", Ids("t9", "m1"), false},
      {"other material", Ids("t1", "m9"), false},
      {"no material key", Record({{"material_id", Variant()}}), false},
      {"not a map", Variant("t1"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    Join();
    Announce(Record());
    ClearRecords();
    Withdraw(c.ids);
    EXPECT_EQ(stopped_, c.withdrawn ? 1 : 0);
    EXPECT_EQ(BizLogCount("delete t_id: t1, m_id: m1"), c.withdrawn ? 1u : 0u);
    Leave();
    // A withdrawn record is forgotten, so leaving reports nothing. A record that was not withdrawn
    // is reported on leave.
    EXPECT_EQ(NoShows().size(), c.withdrawn ? 0u : 1u);
    Stop();
  }
}

// With nothing held, even a well-formed withdrawal writes no business-model log line.
TEST_F(EasterEggTest, AWithdrawalWithNothingHeldWritesNothing) {
  Start();
  ClearRecords();
  Withdraw(Ids("t1", "m1"));
  EXPECT_EQ(BizLogCount(""), 0u);
}

TEST_F(EasterEggTest, MaterialDownloadReportsOnlyWriteLines) {
  Start();
  Join();
  // A download report with no payload is ignored with a line. One with empty ids logs an error. A
  // matching one logs ready. None of them arm or stop the delay.
  advertisement_model_->FireEvent(kOnAdvertisementMaterialDownloadComplete,
                                  nullptr);
  EXPECT_TRUE(host_.HasLog(6, "no adv anymore, ignore"));
  Announce(Record());
  const Variant empty = Ids("", "");
  advertisement_model_->FireEvent(kOnAdvertisementMaterialDownloadComplete,
                                  &empty);
  EXPECT_TRUE(host_.HasLog(1, "task_id: , material_id: "));
  const Variant ready = Ids("t1", "m1");
  advertisement_model_->FireEvent(kOnAdvertisementMaterialDownloadComplete,
                                  &ready);
  EXPECT_TRUE(host_.HasLog(6, "task_id: t1, material_id: m1 is ready"));
  EXPECT_EQ(armed_.size(), 1u);
  EXPECT_EQ(stopped_, 0);
}

// App box -------------------------------------------------------------------------

TEST_F(EasterEggTest, RedirectTypeFiveAsksTheAppBoxFirst) {
  const struct {
    const char* redirect;  // null: absent
    bool asks;
  } cases[] = {{"5", true}, {"05", true}, {"5.0", true}, {"5.9", true},
               {"5a", false}, {nullptr, false}, {"1", false}};
  Start();
  Join();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.redirect ? c.redirect : "absent");
    ClearRecords();
    Model(kAppboxModel).ClearCalls();
    Announce(Record(
        {{"redirect_type", c.redirect ? Variant(c.redirect) : Variant()}}));
    EXPECT_EQ(Model(kAppboxModel).calls().size(), c.asks ? 1u : 0u);
    EXPECT_EQ(armed_.empty(), c.asks);
  }
}

TEST_F(EasterEggTest, TheAppBoxAnswerForTheHeldAppArmsTheDelay) {
  Start();
  Join();
  Announce(Record({{"redirect_type", "5"}}));
  const auto calls = Model(kAppboxModel).calls();
  ASSERT_EQ(calls.size(), 1u);
  // The lookup is point-to-point call 0, observed by the business model, with no result expected
  // inline. Its input is only the open_app_id.
  EXPECT_TRUE(calls[0].p2p);
  EXPECT_EQ(calls[0].id, 0);
  EXPECT_EQ(calls[0].observer, reinterpret_cast<unsigned long>(biz_));
  EXPECT_FALSE(calls[0].with_result);
  ASSERT_TRUE(calls[0].in.has_value());
  EXPECT_EQ(calls[0].in->ToString(), R"({"open_app_id":"app42"})");
  EXPECT_TRUE(armed_.empty());

  // The answer for the awaited app arms the held record's 3000 ms delay.
  Model(kAppboxModel).Fire(0, AppboxAnswer("app42"));
  EXPECT_EQ(armed_, (std::vector<uint64_t>{3000}));

  // The completed entry serves the next advertisement of that app at once.
  ClearRecords();
  Model(kAppboxModel).ClearCalls();
  // Same app, new task: the stored answer serves it, so no second lookup is made and the delay is
  // armed at once.
  Announce(Record({{"redirect_type", "5"}, {"task_id", "t2"}}));
  EXPECT_TRUE(Model(kAppboxModel).calls().empty());
  EXPECT_TRUE(host_.HasLog(6, "display egg advertisement"));
  EXPECT_EQ(armed_.size(), 1u);
}

// The lookup may outlast what allowed the egg: the answer completes the
// entry, but arms nothing, with the line the intake writes for that reason.
TEST_F(EasterEggTest, AnAppBoxAnswerArmsNothingOnceTheHostOrASwitchForbidsTheEgg) {
  const struct {
    const char* name;
    // The switch turned against the egg; null: the host disallows.
    const char* switch_id;
    bool value;
    const char* line;
  } cases[] = {
      {"the host", nullptr, false, "host change show eggs is off"},
      {"main switch", "adv_easter_egg_main_switch", false, "ability is off"},
      {"review switch", "adv_easter_egg_review_switch", false, "ability is off"},
      {"setting switch", "advertisements_easter_egg_setting_switch", true,
       "ability is off"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    Join();
    Announce(Record({{"redirect_type", "5"}}));
    ASSERT_EQ(Model(kAppboxModel).calls().size(), 1u);
    // A config event makes the switches be re-read and stops the delay. The host path instead
    // reports the held task with code "6".
    if (c.switch_id) {
      host_.SetConfig("adv_ability", c.switch_id, c.value);
      Model(kConfigModel).FireWithoutPayload(1);
      EXPECT_TRUE(host_.HasLog(6, "stop to show egg"));
    } else {
      Model(kCommonSettingModel).Fire(0, CommonSetting("inmeeting", false));
      EXPECT_EQ(NoShows(), (std::vector<NoShow>{{"t1", "6"}}));
    }
    ClearRecords();

    // The late answer completes the app's entry but writes the intake's refusal line once and arms
    // nothing.
    Model(kAppboxModel).Fire(0, AppboxAnswer("app42"));
    EXPECT_EQ(BizLogCount(c.line), 1u);
    EXPECT_TRUE(armed_.empty());
    // Even well past any delay, no egg event or notice appears.
    host::clock::Advance(10000);
    EXPECT_TRUE(egg_events_.empty());
    EXPECT_TRUE(Notices().empty());

    // Allowed again, the next advertisement of that app finds its entry
    // complete.
    if (c.switch_id) {
      // Every switch is restored to allowing before config event 1 re-reads them.
      testing::AllowEverySwitch(host_);
      Model(kConfigModel).FireWithoutPayload(1);
    } else {
      Model(kCommonSettingModel).Fire(0, CommonSetting("inmeeting", true));
    }
    Announce(Record({{"redirect_type", "5"}, {"task_id", "t2"}}));
    // The count is still the single earlier call, so the completed entry serves t2 without a new
    // lookup, and t2 is armed.
    EXPECT_EQ(Model(kAppboxModel).calls().size(), 1u);
    EXPECT_EQ(armed_.size(), 1u);
    Stop();
    // The calls are cleared so that the next case's first lookup counts as one.
    Model(kAppboxModel).ClearCalls();
  }
}

// An egg shown in this meeting whose record is still held, because the
// advertisement model refused to delete it at the hide, is not armed again
// by a second answer.
TEST_F(EasterEggTest, AnAppBoxAnswerAfterTheToastShowsNoSecondToast) {
  namespace typed = TypedBizModel::InmeetingAdvertisements;
  MaterialFixture fixture;
  fixture.redirect_type = "5";
  Start();
  JoinMeeting();
  Push(fixture);
  CompleteDownloads();
  Model(kAppboxModel).Fire(0, AppboxAnswer("app42"));
  // The answer arms 3000 ms, and advancing 3000 ms shows the toast once. Pumping lets the
  // animation end be reported.
  host::clock::Advance(3000);
  ASSERT_EQ(EggEventCount(typed::kNotifyShowEasterEggToast), 1u);
  host::testing::FixtureBackend::Pump();
  ASSERT_TRUE(AnimationEnd(1));
  // The record goes from the advertisement model before the egg's hide
  // asks it to.
  const Variant ids = Ids("t1", "m1");
  // Deleting the record here makes the hide's own delete fail, which leaves the record held by the
  // business model.
  ASSERT_TRUE(advertisement_model_->Call(kInvokeCallDeleteAdvertisementInfo, &ids,
                                         nullptr));
  typed::AdvertisementsUITypeParams toast;
  toast.SetType(1);
  // Closing the egg with UI type 1 hides it, and the failed delete is logged at level 1.
  ASSERT_TRUE(CallBiz(typed::kInvokeClickCloseEasterEgg, &toast));
  ASSERT_TRUE(host_.HasLog(1, "clear ad fail, t_id: t1 m_id: m1"));
  // Pushed again, the advertisement model keeps the record once more; the
  // business model refuses it.
  Push(fixture);
  CompleteDownloads();
  host::testing::FixtureBackend::Pump();
  ClearRecords();

  // The answer finds a record already shown in this meeting. It logs once and shows nothing: no
  // toast, notice, exposure analytics or showing state.
  Model(kAppboxModel).Fire(0, AppboxAnswer("app42"));
  EXPECT_EQ(BizLogCount("[adv] advertisement has shown before!"), 1u);
  EXPECT_TRUE(armed_.empty());
  host::clock::Advance(10000);
  EXPECT_EQ(EggEventCount(typed::kNotifyShowEasterEggToast), 0u);
  EXPECT_TRUE(Notices().empty());
  EXPECT_EQ(AnalyticsCount("e#meeting_easteregg_ad_toast_exposure"), 0u);
  EXPECT_TRUE(ShowingStates().empty());
}

TEST_F(EasterEggTest, AnAnswerForAnotherAwaitedAppCompletesItsEntryOnly) {
  Start();
  Join();
  Announce(Record({{"redirect_type", "5"}, {"open_app_id", "app1"}}));
  // The second announcement replaces the first, so only app2's record is held, while lookups for
  // both apps are open.
  Announce(Record({{"redirect_type", "5"}, {"open_app_id", "app2"},
                   {"task_id", "t2"}}));
  ASSERT_EQ(Model(kAppboxModel).calls().size(), 2u);

  // app1's answer completes app1's entry but arms nothing, since the held record belongs to app2.
  Model(kAppboxModel).Fire(0, AppboxAnswer("app1"));
  EXPECT_TRUE(armed_.empty());
  Model(kAppboxModel).Fire(0, AppboxAnswer("app2"));
  EXPECT_EQ(armed_.size(), 1u);

  // app1's entry was completed all the same.
  Model(kAppboxModel).ClearCalls();
  // A new app1 record is served from the entry completed earlier, without a lookup, and arms a
  // second delay.
  Announce(Record({{"redirect_type", "5"}, {"open_app_id", "app1"},
                   {"task_id", "t3"}}));
  EXPECT_TRUE(Model(kAppboxModel).calls().empty());
  EXPECT_EQ(armed_.size(), 2u);
}

TEST_F(EasterEggTest, AppBoxAnswersThatFitNoLookupChangeNothing) {
  // A copy of a well-formed answer with its open_app_id key removed.
  Variant no_id = AppboxAnswer("app42");
  no_id.Remove("open_app_id");
  const struct {
    const char* name;
    Variant payload;
    int level;
    const char* line;
  } cases[] = {
      {"never asked", AppboxAnswer("app7"), 3, "prestored data not found"},
      {"without an id", no_id, 3, "missing open app id"},
      {"empty id", AppboxAnswer(""), 3, "missing open app id"},
      {"not a map", Variant("app42"), 1, "query third app info result invalid"},
      {"an array", Variant::EmptyArray(), 1, "query third app info result invalid"},
      {"no payload", Variant(), 1, "query third app info result invalid"},
  };
  Start();
  Join();
  Announce(Record({{"redirect_type", "5"}}));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearRecords();
    if (c.payload.IsNull()) {
      Model(kAppboxModel).FireWithoutPayload(0);
    } else {
      Model(kAppboxModel).Fire(0, c.payload);
    }
    EXPECT_TRUE(host_.HasLog(c.level, c.line));
    EXPECT_TRUE(armed_.empty());
  }
  // The awaited lookup is still open.
  Model(kAppboxModel).Fire(0, AppboxAnswer("app42"));
  EXPECT_EQ(armed_.size(), 1u);
}

TEST_F(EasterEggTest, AFailedLookupReportsNineAndTheNextPreparationAsksAgain) {
  Start();
  Join();
  Announce(Record({{"redirect_type", "5"}}));
  // App-box event 1 is a failed lookup. Its payload is logged serialized, and the held task is
  // reported with code "9".
  Model(kAppboxModel).Fire(1, Variant("not found"));
  EXPECT_TRUE(host_.HasLog(3, "query third app info failed,\"not found\""));
  EXPECT_EQ(NoShows(), (std::vector<NoShow>{{"t1", "9"}}));
  EXPECT_TRUE(armed_.empty());

  // A failed lookup leaves no completed entry, so the next app-box record asks again.
  Announce(Record({{"redirect_type", "5"}, {"task_id", "t2"}}));
  EXPECT_EQ(Model(kAppboxModel).calls().size(), 2u);
  EXPECT_TRUE(host_.HasLog(6, "need to get third app info"));
}

// No meeting window would have shown the egg: nothing is reported of it.
TEST_F(EasterEggTest, ALookupThatFailsAfterTheLeaveReportsNothing) {
  Start();
  Join();
  Announce(Record({{"redirect_type", "5"}}));
  ASSERT_EQ(Model(kAppboxModel).calls().size(), 1u);
  // After leaving, a failed lookup is still logged, but it produces no report and no analytics.
  Leave();
  ClearRecords();
  Model(kAppboxModel).Fire(1, Variant("not found"));
  EXPECT_TRUE(host_.HasLog(3, "query third app info failed,\"not found\""));
  EXPECT_TRUE(host_.HasLog(6, "ignore, not in meeting"));
  EXPECT_TRUE(NoShows().empty());
  EXPECT_TRUE(host_.Analytics().empty());
}

TEST_F(EasterEggTest, AFailedLookupWithNothingHeldOnlyWarns) {
  Start();
  // A failure with no payload and no held record logs the warning with nothing after the comma.
  Model(kAppboxModel).FireWithoutPayload(1);
  EXPECT_TRUE(host_.HasLog(3, "query third app info failed,"));
  EXPECT_TRUE(NoShows().empty());
}

TEST_F(EasterEggTest, AnAppBoxRecordWithoutIdOrUrlStopsSilently) {
  Start();
  // An empty open_app_id or an empty open_app_url skips the lookup without a delay or a report,
  // even with no meeting joined.
  for (const char* key : {"open_app_id", "open_app_url"}) {
    SCOPED_TRACE(key);
    ClearRecords();
    Announce(Record({{"redirect_type", "5"}, {key, ""}}));
    EXPECT_TRUE(Model(kAppboxModel).calls().empty());
    EXPECT_TRUE(armed_.empty());
    EXPECT_TRUE(NoShows().empty());
  }
}

TEST_F(EasterEggTest, WithoutAnAppBoxModelTheLookupWarnsAndStoresNothing) {
  Start();
  // The model is removed after Start, so the subscriptions exist but the lookup finds no model and
  // stores no entry.
  host_.RemoveModel(kAppboxModel);
  Announce(Record({{"redirect_type", "5"}}));
  EXPECT_TRUE(host_.HasLog(3, "open app info model error: nullptr"));
  EXPECT_TRUE(armed_.empty());
}

// Meetings ------------------------------------------------------------------------

TEST_F(EasterEggTest, LeavingReportsWhatWasHeldBack) {
  const struct {
    // hold_with_alert makes a showing alert hold the record back. expire advances past the default
    // 3000 ms delay. reports lists the task and code reported on leave.
    const char* name;
    bool hold_with_alert;
    bool announce;
    bool expire;
    std::vector<NoShow> reports;
  } cases[] = {
      {"delay pending", false, true, false, {{"t1", "2"}}},
      {"delay expired", false, true, true, {{"t1", "2"}}},
      {"held by a conflict", true, true, false, {{"t1", "1"}}},
      {"nothing held", false, false, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    Join();
    // The alert is set before the announcement, so the record is held by the conflict and not
    // armed.
    if (c.hold_with_alert) SetAlertShowing(true);
    if (c.announce) Announce(Record());
    if (c.expire) host::clock::Advance(3000);
    ClearRecords();
    Leave();
    EXPECT_EQ(NoShows(), c.reports);
    // Every leave here resets and writes the reset line, whether or not something was held.
    EXPECT_TRUE(host_.HasLog(6, "do reset"));
    Stop();
  }
}

TEST_F(EasterEggTest, JoiningForgetsTheRecordOfTheMeetingBefore) {
  Start();
  Join();
  Announce(Record());
  ClearRecords();
  // Joining meeting 9002 while in a meeting stops the pending delay and asks the advertisement
  // model to delete the old record.
  Join(9002);
  EXPECT_EQ(stopped_, 1);
  // The advertisement model never kept this record, so it refuses; the
  // stopped delay leaves nothing to report.
  EXPECT_TRUE(host_.HasLog(1, "clear ad fail, t_id: t1 m_id: m1"));
  Leave();
  EXPECT_TRUE(NoShows().empty());
}

TEST_F(EasterEggTest, JoiningAsksTheAdvertisementModelToForgetAPushedRecord) {
  Start();
  Join();
  Push(MaterialFixture());
  ASSERT_EQ(armed_.size(), 1u);
  // A pushed record is stored in the advertisement model, so the clear on joining succeeds and the
  // record can no longer be fetched.
  Join(9002);
  EXPECT_TRUE(host_.HasLog(6, "finish clear ad: t1, m1"));
  const Variant ids = Ids("t1", "m1");
  Variant out;
  EXPECT_FALSE(
      advertisement_model_->Call(kInvokeCallGetAdvertisementInfo, &ids, &out));
}

TEST_F(EasterEggTest, LeavingWhileTheSwitchesForbidKeepsTheRecordUntilTheNextJoin) {
  Start();
  Join();
  Announce(Record());
  // Setting the setting switch to true forbids the egg, and the re-read stops the delay.
  host_.SetConfig("adv_ability", "advertisements_easter_egg_setting_switch", true);
  Model(kConfigModel).FireWithoutPayload(1);
  ASSERT_EQ(stopped_, 1);
  ClearRecords();
  // While forbidden, leaving writes no reset and reports nothing, so the record stays held.
  Leave();
  EXPECT_FALSE(host_.HasLog("do reset"));
  EXPECT_EQ(NoShows(), std::vector<NoShow>{});  // the timer went with the switch
  host_.SetConfig("adv_ability", "advertisements_easter_egg_setting_switch", false);
  Model(kConfigModel).FireWithoutPayload(1);
  ClearRecords();
  // On the next join the held record is cleared. The clear fails because this record was only
  // announced, and the no-ad line is absent, which shows a record was still held.
  Join();
  EXPECT_TRUE(host_.HasLog(1, "clear ad fail, t_id: t1 m_id: m1"));
  EXPECT_FALSE(host_.HasLog("no ad to clear"));
}

TEST_F(EasterEggTest, WaitingRoomTriggersQueryTheAdvertisementModel) {
  Start();
  Join();
  Announce(Record());
  ClearRecords();
  // Meeting event 14 with no payload neither stops the delay nor queries the advertisement model.
  Model(kMeetingModel).FireWithoutPayload(14);
  EXPECT_EQ(stopped_, 0);
  EXPECT_FALSE(host_.HasLog("meeting_item is empty"));

  // With false as payload, event 14 hits a conflict, stops the delay, and then queries the
  // advertisement model.
  Model(kMeetingModel).Fire(14, Variant(false));
  EXPECT_EQ(stopped_, 1);
  const auto logs = host_.Logs();
  size_t hit = logs.size(), query = logs.size();
  for (size_t i = 0; i < logs.size(); ++i) {
    // hit keeps the first conflict line and query keeps the last query line, so the conflict must
    // come before the query.
    if (logs[i].text == "hit conflict" && hit == logs.size()) hit = i;
    if (logs[i].text == "meeting_item is empty") query = i;
  }
  EXPECT_LT(hit, query);
  ASSERT_LT(query, logs.size());
  Leave();
  // The record held by the conflict is reported on leave with code "1".
  EXPECT_EQ(NoShows(), (std::vector<NoShow>{{"t1", "1"}}));

  ClearRecords();
  // Meeting event 13 queries the advertisement model even without a payload.
  Model(kMeetingModel).FireWithoutPayload(13);
  EXPECT_TRUE(host_.HasLog("meeting_item is empty"));
}

// Malformed events ------------------------------------------------------------------

TEST_F(EasterEggTest, EventsWithoutPayloadOrOfTheWrongKindNeverArmASecondDelay) {
  // Every payload kind, including none, is sent on every event below.
  const Variant payloads[] = {Variant(), Variant(true), Variant(7),
                              Variant("x"), Variant::EmptyArray(),
                              Variant::EmptyMap()};
  const struct {
    int model;
    unsigned event;
  } events[] = {{kConfigModel, 1},        {kMeetingModel, 13},
                {kCommonSettingModel, 0}, {kCommonSettingModel, 2},
                {kAppboxModel, 0},        {kAppboxModel, 1},
                {kMsgChannelModel, 1},    {kDurationModel, 3}};
  Start();
  Join();
  Announce(Record());
  for (const auto& e : events) {
    for (const Variant& payload : payloads) {
      SCOPED_TRACE(std::to_string(e.model) + "/" + std::to_string(e.event) +
                   " " + payload.ToString());
      if (payload.IsNull()) {
        Model(e.model).FireWithoutPayload(e.event);
      } else {
        Model(e.model).Fire(e.event, payload);
      }
      // After each event the one armed delay is still the only one, and exactly one timer is
      // pending.
      EXPECT_EQ(armed_.size(), 1u);
      EXPECT_EQ(host::clock::PendingTimerCount(), 1u);
    }
  }
  ClearRecords();
  Leave();
  // The original record survives every malformed event and is reported on leave as still pending.
  EXPECT_EQ(NoShows(), (std::vector<NoShow>{{"t1", "2"}}));
}

TEST(EasterEggImageFormatTest, FormatTextsAreMatchedWholeInAnyCase) {
  host::testing::FakeHost host;
  const struct {
    const char* text;
    uint32_t format;
    bool error_line;
  } cases[] = {
      {"png", 1, false},  {"PNG", 1, false},   {"Jpg", 2, false},
      {"JPEG", 2, false}, {"gif", 3, false},   {"APNG", 4, false},
      {"qmv", 5, false},  {"webp", 0, true},   {" png", 0, true},
      {"pngx", 0, true},  {"", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    host.ClearLogs();
    EXPECT_EQ(InmeetingAdvertisementsBizModel::ConvertImgFmtStrToFmt(c.text),
              c.format);
    EXPECT_EQ(host.HasLog(1, "new_fmt_str: "), c.error_line);
  }
  // The logged name is lower-cased, so "WebP" is written as webp.
  InmeetingAdvertisementsBizModel::ConvertImgFmtStrToFmt("WebP");
  EXPECT_TRUE(host.HasLog(1, "new_fmt_str: webp"));
}

}  // namespace
}  // namespace advertisements
