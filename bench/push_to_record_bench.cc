// One advertisement from its type-21 push to the fired record, and the
// module's own share of it. The road: the push and the switches read, the
// material request built and run, the answer read, the record parsed, its
// picture downloads started or held, the record fired.
//
// The stand-in host does real work on that road too (the push payload
// parse, host model calls, the request's wire form and signature, the
// reply's delivery on a later turn), so the module's share is measured as
// the road with the module less the same host work without it, against one
// bare ordered_json parse of the same answer. Both roads use a transport
// that answers at once from an answer read beforehand, so that no fixture
// backend parses wire text in between.
//
// BM_PushToRecordShare runs the three in turn in every iteration, each
// timed on its own on the thread's CPU clock, so that a change of the
// machine's speed falls on all three alike; their times per iteration,
// each less the clock's own reading (clock_reading), are its counters
// push_to_record, stand_in_road and bare_answer_parse, and the ratio
// (push_to_record - stand_in_road) / bare_answer_parse is taken in each
// round from them. Goal: at most 4x.
//
// BM_PushToRecordThroughFixtureBackend is the whole road as the demo plays
// it, printed for information.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <time.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "advertisements/inmeeting_model/inmeeting_advertisements_model.h"
#include "base/analytics/analytics.h"
#include "bench/ratio_main.h"
#include "host/base/analytics_recorder.h"
#include "host/base/log_control.h"
#include "host/common/download_control.h"
#include "host/common/push_control.h"
#include "host/common/signal_control.h"
#include "host/common/signal_reply.h"
#include "host/common/signal_transport.h"
#include "host/testing/fake_host.h"
#include "host/testing/fixture_backend.h"
#include "host/testing/material_fixture.h"
#include "zorvansdk/plugin/zorvan_signal_request.h"
#include "zorvansdk/server_push_service.h"
#include "zorvansdk/utils/cgi.h"
#include "zorvansdk/utils/service.h"
#include "zorvansdk/xmpp_common_push_delegate.h"

namespace {

// A long meeting's worth of advertisements for one model; then, untimed, a
// fresh model, so that its lists stay the size a meeting gives them.
constexpr int kAdvertisementsPerModel = 32;
// The stand-in road's push type: one of its own, so that the module, told
// of type 21 in the same run, does not hear it. The host's delivery is the
// same for any type.
constexpr int kStandInPushType = 9021;

constexpr char kPushPayload[] =
    R"({"task_id":"t1","material_id":"m1","tc_type":2})";

void EnsureApplication() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "bench_push_to_record";
  static char* argv[] = {name, nullptr};
  new QCoreApplication(argc, argv);
}

// The host at its demo log level: every line is composed, then dropped.
void QuietLogs() {
  base::log::SetLogLevel(6);
  base::log::SetLogSink([](base::log::LogRecord&&) {});
}

// The answer text the backend sends for the material query.
const std::string& AnswerText() {
  static const std::string text =
      host::testing::BackendReply::Success(
          host::testing::MaterialData(host::testing::MaterialFixture()))
          .body;
  return text;
}

// Answers every request at once with the answer, read once beforehand.
class ReadyTransport : public host::signal::SignalTransport {
 public:
  ReadyTransport() : read_(host::signal::ReadReplyOnce(AnswerText())) {
    host::signal::SetTransport(this);
  }
  ~ReadyTransport() override { host::signal::SetTransport(nullptr); }

  bool Send(const host::signal::WireRequest&, host::signal::ReplyFunction reply) override {
    reply(host::signal::WireReply(200, {}, read_->body, read_));
    return true;
  }

 private:
  std::shared_ptr<const host::signal::ReadReply> read_;
};

// The host a meeting client gives the model: in a meeting, every switch
// letting an advertisement through, downloads held instead of fetched.
class Host {
 public:
  Host() {
    host_.Model(host::testing::kMeetingModelId)
        .SetCallAnswer(29, Answer("meeting_id", base::variant::Variant(static_cast<uint64_t>(42))));
    host_.Model(host::testing::kMeetingModelId)
        .SetCallAnswer(31, Answer("meeting_type", base::variant::Variant("1")));
    for (const char* id : {"adv_easter_egg_main_switch", "meeting_easteregg_ad_toast_exposure",
                           "adv_easter_egg_review_switch"}) {
      host_.SetConfig("adv_ability", id, base::variant::Variant(true));
    }
    host_.SetConfig("adv_ability", "advertisements_easter_egg_setting_switch",
                    base::variant::Variant(false));
    host::download::SetManualMode(true);
    // The fake host records every line for tests to read, in a list that
    // only grows; a host drops what it has written instead.
    QuietLogs();
  }
  ~Host() { host::download::Reset(); }

  // The host's records forgotten, as a long-running host would trim them.
  void Forget() {
    host::download::Reset();
    host::download::SetManualMode(true);
    host::signal::ClearRecordedRequests();
    base::analytics::ClearRecordedEvents();
    host_.Model(host::testing::kConfigModelId).ClearCalls();
    host_.Model(host::testing::kMeetingModelId).ClearCalls();
  }

  host::testing::FakeHost& fake() { return host_; }

 private:
  static base::variant::Variant Answer(const char* key, base::variant::Variant value) {
    base::variant::Variant answer = base::variant::Variant::EmptyMap();
    answer.Set(key, std::move(value));
    return answer;
  }

  host::testing::FakeHost host_;
};

// The module's model on the road.
class ModuleRoad {
 public:
  explicit ModuleRoad(Host& host) : host_(host) { StartOver(); }
  ~ModuleRoad() { DropModel(); }

  // Delivers one push and turns the event loop until its record is fired.
  bool OneAdvertisement() {
    const int before = fired_;
    host::push::DeliverPush(advertisements::kAdvertisementPushType, kPushPayload);
    for (int turn = 0; turn < 8 && fired_ == before; ++turn) QCoreApplication::processEvents();
    return fired_ == before + 1;
  }

  void StartOver() {
    DropModel();
    host_.Forget();
    model_ = std::make_unique<advertisements::InmeetingAdvertisementsModel>();
    model_->Init();
    model_->Subscribe(advertisements::kOnReceiveAdvertisementInfo, kObserver,
                      [this](const base::variant::Variant*) { ++fired_; });
  }

 private:
  static constexpr unsigned long kObserver = 1;

  void DropModel() {
    if (!model_) return;
    model_->Unsubscribe(kObserver);
    model_->UnInit();
    model_.reset();
  }

  Host& host_;
  std::unique_ptr<advertisements::InmeetingAdvertisementsModel> model_;
  int fired_ = 0;
};

// The host's side of the same road with no module: the push delivered to a
// delegate that reads the switches and the meeting as the module does,
// records the push analytics and runs the same request, whose answer ends
// the road.
class StandInRoad : public zorvansdk::IXmppCommonPushDelegate {
 public:
  explicit StandInRoad(Host& host) : host_(host) {
    zorvansdk::utils::service::GetServerPushService()->RegisterXmppCommonPushDelegate(
        kStandInPushType, this);
  }
  ~StandInRoad() {
    zorvansdk::utils::service::GetServerPushService()->UnregisterXmppCommonPushDelegate(
        kStandInPushType, this);
  }

  bool OneAdvertisement() {
    const int before = answered_;
    host::push::DeliverPush(kStandInPushType, kPushPayload);
    for (int turn = 0; turn < 8 && answered_ == before; ++turn) QCoreApplication::processEvents();
    return answered_ == before + 1;
  }

  void OnXmppCommonPushResult(int32_t, const base::json::JsonValue&) override {
    base::variant::Variant out;
    host_.fake().Model(host::testing::kMeetingModelId).Call(29, nullptr, &out);
    host_.fake().Model(host::testing::kMeetingModelId).Call(31, nullptr, &out);
    for (const char* id : {"adv_easter_egg_main_switch", "advertisements_easter_egg_setting_switch",
                           "meeting_easteregg_ad_toast_exposure", "adv_easter_egg_review_switch"}) {
      base::variant::Variant key = base::variant::Variant::EmptyMap();
      key.Set("group_id", "adv_ability");
      key.Set("id", id);
      host_.fake().Model(host::testing::kConfigModelId).Call(1, &key, &out);
    }
    base::analytics::LogEventWithProperties(
        "e#meeting_easteregg_ad_push",
        {{"meeting_id", "42"}, {"meeting_type", "1"}, {"show_reason", "2"}, {"task_id", "t1"}});
    auto request = std::make_shared<zorvansdk::plugin::ZorvanSignalRequest>();
    request
        ->SetUrl(zorvansdk::utils::cgi::MakeCgiCommonUrlPath(host::testing::kMaterialDataPath))
        ->SetMethod(zorvansdk::kCGIRequestMethodPost)
        ->WithAppUid(true)
        ->WithCommonParams(true)
        ->WithToken(true)
        ->WithSign(true);
    request->AddParams("task_id", "t1")
        ->AddParams("material_id", "m1")
        ->AddParams("tc_type", "2")
        ->AddParams("meeting_id", "42")
        ->AddParams("version", "1.0");
    request->Run([this, request](const zorvansdk::plugin::Result*) { ++answered_; });
  }

 private:
  Host& host_;
  int answered_ = 0;
};

// What this thread has run, in nanoseconds, whatever else the machine runs.
int64_t ThreadCpuNs() {
  timespec now;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// One bare parse of the answer, the parsed tree freed.
void BareAnswerParse() {
  auto j = nlohmann::ordered_json::parse(AnswerText(), nullptr, false);
  benchmark::DoNotOptimize(j);
}

void BM_PushToRecordShare(benchmark::State& state) {
  EnsureApplication();
  QuietLogs();
  ReadyTransport transport;
  Host host;
  ModuleRoad module_road(host);
  StandInRoad stand_in_road(host);
  int64_t module_ns = 0;
  int64_t stand_in_ns = 0;
  int64_t parse_ns = 0;
  // Each time below holds one reading of the clock too, which costs about
  // a microsecond (a system call): it is measured in every iteration, as
  // two readings back to back, and taken off each.
  int64_t clock_ns = 0;
  int taken = 0;
  for (auto _ : state) {
    const int64_t clock_start = ThreadCpuNs();
    const int64_t start = ThreadCpuNs();
    const bool module_ended = module_road.OneAdvertisement();
    const int64_t module_done = ThreadCpuNs();
    const bool stand_in_ended = stand_in_road.OneAdvertisement();
    const int64_t stand_in_done = ThreadCpuNs();
    BareAnswerParse();
    const int64_t parse_done = ThreadCpuNs();
    if (!module_ended || !stand_in_ended) {
      state.SkipWithError(module_ended ? "the stand-in road did not end"
                                       : "the module's road did not end");
      break;
    }
    clock_ns += start - clock_start;
    module_ns += module_done - start;
    stand_in_ns += stand_in_done - module_done;
    parse_ns += parse_done - stand_in_done;
    if (++taken == kAdvertisementsPerModel) {
      state.PauseTiming();
      module_road.StartOver();
      taken = 0;
      state.ResumeTiming();
    }
  }
  const auto per_iteration = [](int64_t ns) {
    return benchmark::Counter(ns / 1e9, benchmark::Counter::kAvgIterations);
  };
  state.counters["push_to_record"] = per_iteration(module_ns - clock_ns);
  state.counters["stand_in_road"] = per_iteration(stand_in_ns - clock_ns);
  state.counters["bare_answer_parse"] = per_iteration(parse_ns - clock_ns);
  state.counters["clock_reading"] = per_iteration(clock_ns);
  state.SetLabel(std::to_string(AnswerText().size()) + " bytes");
}
BENCHMARK(BM_PushToRecordShare)->Unit(benchmark::kMicrosecond);

void BM_PushToRecordThroughFixtureBackend(benchmark::State& state) {
  EnsureApplication();
  QuietLogs();
  auto backend = std::make_unique<host::testing::FixtureBackend>();
  backend->SetRoute(host::testing::kMaterialDataPath,
                    host::testing::BackendReply::Success(
                        host::testing::MaterialData(host::testing::MaterialFixture())));
  Host host;
  ModuleRoad road(host);
  int taken = 0;
  for (auto _ : state) {
    if (!road.OneAdvertisement()) {
      state.SkipWithError("the road did not end");
      break;
    }
    if (++taken == kAdvertisementsPerModel) {
      state.PauseTiming();
      road.StartOver();
      taken = 0;
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_PushToRecordThroughFixtureBackend)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCH_SHARE_RATIO(push_to_record, stand_in_road, bare_answer_parse, 4.0);
BENCH_RATIO(BM_PushToRecordThroughFixtureBackend, bare_answer_parse, 0);
