/*
 * Checks that TraceRecorder turns what the host sees while it runs into one JSON line per
 * interaction, in call order. Lines are held in memory and also passed to a sink set before Start.
 * Objects are named by serial numbers rather than addresses, text is kept valid JSON, and entries
 * read back as recorded. Cut log lines end with an alias instead of the raw text. Each test builds
 * a FakeHost first so the hooked host calls have something to reach.
 */
#include "host/testing/trace_recorder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "base/analytics/analytics.h"
#include "base/log/log.h"
#include "base/variant/variant.h"
#include "framework/extension/extension.h"
#include "framework/model/model_impl.h"
#include "framework/module/module_manifest.h"
#include "framework/module/module_service.h"
#include "host/framework/extension_control.h"
#include "host/framework/manifest_control.h"
#include "host/framework/runtime_hooks.h"
#include "host/testing/fake_host.h"

namespace {

using base::variant::Variant;
using host::testing::FakeHost;
using host::testing::TraceRecorder;
using Json = TraceRecorder::Json;

// Builds the one-key map {"bm_id": slot}, used as call input and event payload; the trace writes
// BannerSlot(3) as {"bm_id":3}.
Variant BannerSlot(int slot) {
  Variant v = Variant::EmptyMap();
  v.Set("bm_id", slot);
  return v;
}

// One interaction of each hooked kind between Start and Stop must give exactly one line each, in
// the order the calls were made, both in Lines() and through the sink.
TEST(TraceRecorderTest, RecordsEveryKindOfInteractionInOrder) {
  FakeHost host;
  host::testing::FakeModel& meeting = host.Model(514);
  TraceRecorder trace;
  std::vector<std::string> streamed;
  // The sink gets every line as it is recorded, so the streamed copy must equal the stored one, as
  // checked near the end.
  trace.SetLineSink([&](const std::string& line) { streamed.push_back(line); });
  trace.Start();

  // Step writes kind and name first, then the given fields, so round 1 follows the name.
  trace.Step("begin", {{"round", 1}});
  zorvan::GetModuleConfigByName("advertisements");
  framework::module::GetModuleService()->RegisterModuleRuntimeCreator(
      "advertisements", [] { return nullptr; });
  framework::extension::GetExtensionService()->RegisterExtension(
      "contributes:app.home_banner",
      framework::ExtensionInfo("advertisements:extension:home_banner",
                               "advertisements"));
  Variant in = BannerSlot(3);
  Variant out;
  // A non-null out pointer is traced as "with_result":true; the next call, with null in and out,
  // has no "in" key and "with_result":false.
  meeting.Call(29, &in, &out);
  meeting.Call(30, nullptr, nullptr);
  // The observer address 0x1234 is the first address seen, so it is traced as serial 1, never as
  // the address itself.
  meeting.P2PCall(31, 0x1234, nullptr, nullptr);
  meeting.Fire(7, BannerSlot(4));
  // An event fired without a payload has no "payload" key at all.
  meeting.FireWithoutPayload(8);
  base::analytics::LogEventWithProperty("e#main#banner#exposure", "id", "9");
  host::RecordVisibility("advertisements:extension:home_banner", false);
  host::RecordNavigateServiceCall(5, &in);
  base::log::PrintLog("adv", "operating_banner_extension.cc", 12, "OnUninit", 6,
                      "OperatingBannerExtension unInit");
  trace.Stop();

  const std::vector<std::string> expected = {
      R"({"kind":"step","name":"begin","round":1})",
      R"({"kind":"manifest_request","module":"advertisements"})",
      R"({"kind":"module_service","call":"register_runtime advertisements"})",
      R"({"kind":"extension_registered","point":"contributes:app.home_banner",)"
      R"("id":"advertisements:extension:home_banner","module":"advertisements"})",
      R"({"kind":"host_call","model":514,"call":29,"in":{"bm_id":3},"with_result":true})",
      R"({"kind":"host_call","model":514,"call":30,"with_result":false})",
      R"({"kind":"host_call","model":514,"call":31,"with_result":false,"p2p":true,)"
      R"("observer":1})",
      R"({"kind":"event","model":514,"event":7,"payload":{"bm_id":4}})",
      R"({"kind":"event","model":514,"event":8})",
      R"({"kind":"analytics","api":"base","name":"e#main#banner#exposure",)"
      R"("properties":{"id":"9"}})",
      R"({"kind":"visibility","id":"advertisements:extension:home_banner","visible":false})",
      R"({"kind":"navigate","call":5,"in":{"bm_id":3}})",
      R"({"kind":"log","level":6,"file":"operating_banner_extension.cc",)"
      R"("function":"OnUninit","text":"OperatingBannerExtension unInit"})",
  };
  EXPECT_EQ(trace.Lines(), expected);
  EXPECT_EQ(trace.LineCount(), expected.size());
  EXPECT_EQ(streamed, expected);
  // ForgetLines drops the stored lines, so the count falls back to 0.
  trace.ForgetLines();
  EXPECT_EQ(trace.LineCount(), 0u);
}

// A manifest request, event or analytics call made before Start or after Stop leaves nothing; only
// event 1, fired while running, is traced.
TEST(TraceRecorderTest, TracesOnlyWhatHappensWhileRunning) {
  FakeHost host;
  host::testing::FakeModel& model = host.Model(10053);
  zorvan::GetModuleConfigByName("before");
  model.Fire(0, BannerSlot(1));

  TraceRecorder trace;
  trace.Start();
  model.Fire(1, BannerSlot(1));
  trace.Stop();
  zorvan::GetModuleConfigByName("after");
  model.Fire(2, BannerSlot(1));
  base::analytics::LogEvent("e#after");

  ASSERT_EQ(trace.Lines().size(), 1u);
  EXPECT_EQ(trace.Entries()[0]["event"], 1);
}

// Serials start at 1 and follow first sight: &a gets 1, &b gets 2, and asking for &a again returns
// 1.
TEST(TraceRecorderTest, NamesObjectsBySerialNeverByAddress) {
  FakeHost host;
  framework::ModelImpl unnamed;  // no id: told apart by serial
  TraceRecorder trace;
  trace.Start();
  int a = 0;
  int b = 0;
  EXPECT_EQ(trace.SerialOf(&a), 1);
  EXPECT_EQ(trace.SerialOf(&b), 2);
  EXPECT_EQ(trace.SerialOf(&a), 1);
  Variant handle = Variant::MakeWeak(std::weak_ptr<void>(), "token");
  Variant payload = Variant::EmptyMap();
  payload.Set("pointer", static_cast<void*>(&a));
  payload.Set("handle", handle);
  // The unnamed model is first seen here, after a and b took 1 and 2, so it is "instance":3 with
  // model id 0. The raw pointer and the weak handle in the payload are both written as null.
  unnamed.FireEvent(3, &payload);
  trace.Stop();

  ASSERT_EQ(trace.Lines().size(), 1u);
  EXPECT_EQ(trace.Lines()[0],
            R"({"kind":"event","model":0,"instance":3,"event":3,)"
            R"("payload":{"handle":null,"pointer":null}})");
}

// Once the module is unloaded every object it made is gone: an observer it
// passes after the next load is another one, even where the allocator
// happens to hand out the old address, so two runs still trace alike.
TEST(TraceRecorderTest, AnAddressMetAgainAfterTheObjectsWentIsANewObject) {
  FakeHost host;
  host::testing::FakeModel& apps = host.Model(10044);
  TraceRecorder trace;
  trace.Start();
  apps.P2PCall(0, 0x1234, nullptr, nullptr);
  apps.P2PCall(0, 0x1234, nullptr, nullptr);
  // FreshSerial uses up the next number, 2, so a serial is never given twice. After
  // ForgetAddresses the same address 0x1234 becomes serial 3, not 1 or 2.
  const int fresh = trace.FreshSerial();
  trace.ForgetAddresses();
  apps.P2PCall(0, 0x1234, nullptr, nullptr);
  trace.Stop();

  EXPECT_EQ(fresh, 2);
  const std::vector<Json> calls = trace.EntriesOfKind("host_call");
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0]["observer"], 1);
  EXPECT_EQ(calls[1]["observer"], 1);
  // Never a number an earlier object had.
  EXPECT_EQ(calls[2]["observer"], 3);
}

// The stray 0xFF byte becomes U+FFFD (EF BF BD), while the quotes and the newline survive. A Step
// whose fields are not an object keeps only kind and name, and Record stores a whole entry as
// given.
TEST(TraceRecorderTest, KeepsEveryLineValidJson) {
  FakeHost host;
  TraceRecorder trace;
  trace.Start();
  base::log::PrintLog("", "a.cc", 1, "F", 1, std::string("bad \xff byte \"q\"\n"));
  trace.Step("ignored fields", Json::array({1, 2}));
  trace.Record({{"kind", "custom"}, {"value", 2}});
  trace.Stop();

  const std::vector<Json> entries = trace.Entries();
  ASSERT_EQ(entries.size(), 3u);
  for (const Json& e : entries) EXPECT_FALSE(e.is_discarded());
  EXPECT_EQ(entries[0]["text"], "bad \xEF\xBF\xBD byte \"q\"\n");
  EXPECT_EQ(entries[1], (Json{{"kind", "step"}, {"name", "ignored fields"}}));
  EXPECT_EQ(trace.EntriesOfKind("custom").size(), 1u);
}

// What the `expect` steps read: each line as it was recorded, its keys in
// their order however many an object holds, its numbers of the same kinds,
// however deep it nests.
TEST(TraceRecorderTest, ReadsEachLineBackAsRecorded) {
  FakeHost host;
  TraceRecorder trace;
  trace.Start();
  Json many = Json::object();
  // Keys go in from k40 down to k1, so the dump comparison below needs them back in that same
  // order.
  for (int i = 40; i > 0; --i) many["k" + std::to_string(i)] = i;
  Json deep = 1;
  // Wraps the number in 300 nested arrays, so reading back must handle deep nesting.
  for (int i = 0; i < 300; ++i) deep = Json::array({deep});
  // The second entry mixes the int64 minimum, the uint64 maximum and 0.5; each must come back with
  // the same kind of number.
  const std::vector<Json> recorded = {
      {{"kind", "custom"}, {"many", many}},
      {{"kind", "custom"},
       {"numbers", {std::numeric_limits<int64_t>::min(), std::numeric_limits<uint64_t>::max(), 0.5}}},
      {{"kind", "custom"}, {"deep", deep}},
  };
  for (const Json& entry : recorded) trace.Record(entry);
  trace.Stop();

  const std::vector<Json> entries = trace.Entries();
  ASSERT_EQ(entries.size(), recorded.size());
  for (size_t i = 0; i < recorded.size(); ++i) EXPECT_EQ(entries[i].dump(), recorded[i].dump()) << i;
}

// The module cuts its log lines at 1024 bytes: where the cut falls inside a
// run's directory, the server's address or a digest, what is left of it
// would name the machine, or differ from one run to the next.
TEST(TraceRecorderTest, ALineCutInsideAnAliasedTextEndsWithItsAlias) {
  // Only a text exactly 1024 bytes long counts as cut. The 1023- and 1025-byte cases keep their
  // end unchanged.
  constexpr size_t kCut = 1024;
  const std::string run = "/tmp/run-Ab3dE9";
  const std::string server = "http://127.0.0.1:40713";
  const std::string digest = "0cc175b9c0f1b6a831c399e269772661";
  struct Case {
    const char* what;
    size_t length;  // of the whole text, padding before `end`
    std::string end;
    std::string shown;
  };
  // A cut end that begins an alias's text, such as "/tmp/run-Ab" (the first 11 characters of run),
  // is replaced by the alias plus "...". After the directory, one or two digest characters give
  // "<run>/..." because they are too few to choose an alias, while three ("0cc") pick the digest's
  // alias.
  const std::vector<Case> cases = {
      {"cut inside the directory", kCut, "path:" + run.substr(0, 11), "path:<run>..."},
      {"cut inside a digest after the directory", kCut, "path:" + run + "/" + digest.substr(0, 9),
       "path:<run>/md5(<server>/a.png)..."},
      {"cut inside the port", kCut, "\"url\":\"" + server.substr(0, 19),
       "\"url\":\"<server>..."},
      // Too few characters to tell which name in the directory they begin.
      {"one character of a digest after the directory", kCut,
       "path:" + run + "/" + digest.substr(0, 1), "path:<run>/..."},
      {"two characters of a digest after the directory", kCut,
       "path:" + run + "/" + digest.substr(0, 2), "path:<run>/..."},
      {"three characters of a digest after the directory", kCut,
       "path:" + run + "/" + digest.substr(0, 3), "path:<run>/md5(<server>/a.png)..."},
      {"two characters after the directory that begin no alias", kCut,
       "path:" + run + "/zz", "path:<run>/zz"},
      {"two characters of a digest after a directory not aliased", kCut,
       "path:/tmp/x/" + digest.substr(0, 2), "path:/tmp/x/" + digest.substr(0, 2)},
      {"cut at the directory's end", kCut, "path:" + run, "path:<run>"},
      {"cut where two directories begin alike", kCut, "path:/tmp/run-", "path:..."},
      {"an end inside a word is the line's own", kCut, "ff" + digest.substr(0, 6),
       "ff" + digest.substr(0, 6)},
      {"two characters are the line's own", kCut, "a /t", "a /t"},
      {"a line the module did not cut", kCut - 1, "path:" + run.substr(0, 11),
       "path:" + run.substr(0, 11)},
      {"a longer line is the host's own", kCut + 1, "path:" + run.substr(0, 11),
       "path:" + run.substr(0, 11)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeHost host;
    TraceRecorder trace;
    trace.SetTextAlias(run, "<run>");
    trace.SetTextAlias(server, "<server>");
    trace.SetTextAlias(digest, "md5(<server>/a.png)");
    // A second alias also starting "/tmp/run-" makes an end of just "/tmp/run-" ambiguous, so that
    // case shows "path:...".
    trace.SetTextAlias("/tmp/run-Zq81Kx", "<packages>");
    trace.Start();
    // Pads in front so the whole text is c.length bytes and c.end sits at the cut. For example,
    // "path:/tmp/run-Ab" (16 bytes) gets 1008 dots.
    const std::string padding(c.length - c.end.size(), '.');
    base::log::PrintLog("", "a.cc", 1, "F", 6, padding + c.end);
    trace.Stop();
    ASSERT_EQ(trace.Entries().size(), 1u);
    EXPECT_EQ(trace.Entries()[0]["text"], padding + c.shown);
  }
}

// "first" and "second" are requested before Start and the list is reset while recording, yet the
// next request, "third", is still traced as the only line.
TEST(TraceRecorderTest, FollowsAHostListThatWasReset) {
  FakeHost host;
  zorvan::GetModuleConfigByName("first");
  zorvan::GetModuleConfigByName("second");
  TraceRecorder trace;
  trace.Start();
  host::ResetManifests();
  zorvan::GetModuleConfigByName("third");
  trace.Stop();

  ASSERT_EQ(trace.Lines().size(), 1u);
  EXPECT_EQ(trace.Entries()[0]["module"], "third");
}

}  // namespace
