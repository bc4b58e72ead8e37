// The easter egg's two roads of the demo through the module loaded with
// dlopen: from the armed delay through the toast and the pendant to the hide,
// and the advertisement withdrawn while the toast is still entering.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <string>
#include <vector>

#include "host/testing/fake_host.h"
#include "host/testing/scenario_runner.h"
#include "host/testing/trace_recorder.h"
#include "tests/integration/integration_support.h"
#include "util/crypto.h"

namespace {

using host::testing::Scenario;
using host::testing::TraceRecorder;
using Json = TraceRecorder::Json;

constexpr int kBizModel = 0x30ac907c;
constexpr int kAdvertisementModel = 0x3455458e;
constexpr int kShowingStateModel = 1000037;
constexpr int kOperatingContentModel = 10053;
constexpr unsigned kToastEvent = 0x0c9b8005;
constexpr unsigned kPendantEvent = 0x0371b075;
constexpr unsigned kHideEvent = 0x449190fc;
constexpr unsigned kWithdrawnEvent = 0x45cd2d72;
constexpr int kAnimationDidEnd = 0x12b9f4c2;
constexpr int kGetAdvertisementInfo = 0x1c0a240c;
constexpr char kNoticePath[] = "/v2/activity-logic/adverting/client-event-notice";
constexpr char kToastExposure[] = "e#meeting_easteregg_ad_toast_exposure";
constexpr char kPendantExposure[] = "e#meeting_easteregg_ad_pendant_exposure";
constexpr char kBizModelFile[] = "inmeeting_advertisements_biz_model.cc";

struct Expected {
  const char* kind;
  Json fields;
};

// The trace of one demo scenario played by a host of its own, as the demo
// plays each file; empty when the scenario failed.
std::vector<Json> PlayedTrace(const std::string& file) {
  integration::EnsureApplication();
  std::vector<Json> entries;
  {
    host::testing::FakeHost host;
    TraceRecorder trace;
    trace.Start();
    QTemporaryDir shots;
    host::testing::ScenarioRunner runner(&trace, &host,
                                         {ADV_MODULE_PATH, shots.path().toStdString()});
    Scenario scenario;
    std::string error;
    EXPECT_TRUE(scenario.Load(integration::ScenariosDir() + "/" + file, &error)) << error;
    const bool played = runner.Play(scenario);
    EXPECT_TRUE(played) << file << ": " << runner.error();
    runner.Finish();
    trace.Stop();
    if (played) entries = trace.Entries();
  }
  return entries;
}

// Where each expected entry is, every one after the one before; the list
// stops short at the first that is missing.
std::vector<int> InOrder(const std::vector<Json>& entries,
                         const std::vector<Expected>& expected) {
  std::vector<int> at;
  int from = -1;
  for (const Expected& e : expected) {
    from = integration::IndexOf(entries, e.kind, e.fields, from);
    if (from < 0) {
      ADD_FAILURE() << "missing in order: " << e.kind << " " << e.fields.dump();
      break;
    }
    at.push_back(from);
  }
  return at;
}

size_t CountOf(const std::vector<Json>& entries, const char* kind, const Json& fields) {
  size_t count = 0;
  for (int at = integration::IndexOf(entries, kind, fields); at >= 0;
       at = integration::IndexOf(entries, kind, fields, at)) {
    ++count;
  }
  return count;
}

Json Event(unsigned id) { return {{"model", kBizModel}, {"event", id}}; }
Json ShowingState(bool on) { return {{"model", kShowingStateModel}, {"call", 0}, {"in", on}}; }
// The view's report that a face's entry animation ended.
Json AnimationEnd(int type) {
  return {{"name", "model_call"}, {"model", kBizModel}, {"call", kAnimationDidEnd},
          {"in", {{"type", type}}}};
}
Json AnimationEndTaken() {
  return {{"step", "model_call"}, {"call", kAnimationDidEnd}, {"handled", true}};
}

TEST(EasterEggRoadTest, TheEggRunsToItsHideAndAWithdrawalDuringEntryHidesItAtTheEnd) {
  // The whole road: each face announced once, its time started by its
  // animation's end, the host told on and off, the record cleared, and the
  // meeting's next push refused.
  {
    SCOPED_TRACE("easter_egg_show.json");
    const std::vector<Json> trace = PlayedTrace("easter_egg_show.json");
    ASSERT_FALSE(trace.empty());
    const std::vector<int> at = InOrder(
        trace,
        {{"timer", {{"event", "armed"}, {"ms", 3000}}},
         {"timer", {{"event", "fired"}}},
         {"host_call", {{"model", kOperatingContentModel}, {"call", 5}}},
         {"host_call", ShowingState(true)},
         {"event", Event(kToastEvent)},
         {"request", {{"path", kNoticePath}, {"method", "POST"}}},
         {"analytics", {{"name", kToastExposure}, {"properties", {{"task_id", "t1"}}}}},
         {"step", AnimationEnd(1)},
         {"timer", {{"event", "armed"}, {"ms", 4000}}},
         {"timer", {{"event", "fired"}}},
         {"event", Event(kPendantEvent)},
         {"analytics", {{"name", kPendantExposure}, {"properties", {{"task_id", "t1"}}}}},
         {"step", AnimationEnd(2)},
         {"timer", {{"event", "armed"}, {"ms", 20000}}},
         {"timer", {{"event", "fired"}}},
         {"host_call", ShowingState(false)},
         {"event", Event(kHideEvent)},
         {"log", {{"file", kBizModelFile}, {"text", "finish clear ad: t1, m1"}}},
         {"result", {{"step", "model_call"}, {"call", kGetAdvertisementInfo}, {"handled", false}}},
         {"log", {{"file", kBizModelFile}, {"text", "[adv] advertisement has shown before!"}}}});
    ASSERT_EQ(at.size(), 20u);

    const Json& toast = trace[static_cast<size_t>(at[4])]["payload"];
    EXPECT_EQ(toast["content"], "Hello");
    EXPECT_EQ(toast["link_text"], "More");
    EXPECT_EQ(toast["animation_img_fmt"], 1);
    EXPECT_EQ(toast["animation_img_path"].get<std::string>().rfind("<advertisements>/", 0), 0u);
    const Json& pendant = trace[static_cast<size_t>(at[10])]["payload"];
    EXPECT_EQ(pendant["img_fmt"], 3);
    EXPECT_EQ(pendant["img_path"].get<std::string>().rfind("<advertisements>/", 0), 0u);

    const Json& notice = trace[static_cast<size_t>(at[5])];
    EXPECT_EQ(notice["values"][0], "1");
    EXPECT_EQ(Json::parse(util::crypto::Decode64(notice["values"][1].get<std::string>())),
              Json({{"material_id", "m1"}, {"event_type", 1}, {"task_id", "t1"},
                    {"meeting_id", "8800123456"}}));

    EXPECT_EQ(CountOf(trace, "result", AnimationEndTaken()), 2u);
    EXPECT_EQ(CountOf(trace, "event", Event(kToastEvent)), 1u);
    EXPECT_EQ(CountOf(trace, "event", Event(kPendantEvent)), 1u);
    EXPECT_EQ(CountOf(trace, "request", {{"path", kNoticePath}}), 1u);
    EXPECT_EQ(CountOf(trace, "analytics", {{"name", kToastExposure}}), 1u);
    EXPECT_EQ(CountOf(trace, "analytics", {{"name", "e#meeting_easteregg_ad_noshow"}}), 0u);
    // The refused push arms nothing.
    EXPECT_EQ(integration::IndexOf(trace, "timer", {{"event", "armed"}}, at.back()), -1);
  }

  // Withdrawn while the toast enters: nothing hides until the animation
  // ends, then the egg is hidden instead of starting its toast time, and no
  // pendant comes later.
  {
    SCOPED_TRACE("easter_egg_withdrawn.json");
    const std::vector<Json> trace = PlayedTrace("easter_egg_withdrawn.json");
    ASSERT_FALSE(trace.empty());
    const std::vector<int> at = InOrder(
        trace,
        {{"event", Event(kToastEvent)},
         {"event", {{"model", kAdvertisementModel}, {"event", kWithdrawnEvent}}},
         {"log", {{"file", kBizModelFile},
                  {"text", "hide at the end of the toast's entry animation"}}},
         {"step", AnimationEnd(1)},
         {"host_call", ShowingState(false)},
         {"event", Event(kHideEvent)}});
    ASSERT_EQ(at.size(), 6u);
    EXPECT_EQ(CountOf(trace, "result", AnimationEndTaken()), 1u);
    EXPECT_EQ(integration::IndexOf(trace, "event", Event(kHideEvent)), at[5]);
    EXPECT_EQ(integration::IndexOf(trace, "host_call", ShowingState(false)), at[4]);
    EXPECT_EQ(CountOf(trace, "event", Event(kPendantEvent)), 0u);
    EXPECT_EQ(CountOf(trace, "analytics", {{"name", kPendantExposure}}), 0u);
    // Only the show delay was ever armed.
    EXPECT_EQ(CountOf(trace, "timer", {{"event", "armed"}}), 1u);
    EXPECT_EQ(CountOf(trace, "request", {{"path", kNoticePath}}), 1u);
  }
}

}  // namespace
