// One advertisement from its type-21 push to the fired record, through the
// module's own model: the push and the switches read, the material request
// built and put on the wire, the fixture backend reading that wire text and
// answering from memory, one turn of the Qt event loop, the reply envelope
// read, the record parsed, its picture downloads started or queued, the
// record fired. The parse of that answer alone, against a bare ordered_json
// parse, is bench_record_parse.
//
// Goal: under 50 us per advertisement.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "advertisements/inmeeting_model/inmeeting_advertisements_model.h"
#include "host/base/analytics_recorder.h"
#include "host/base/log_control.h"
#include "host/common/download_control.h"
#include "host/common/push_control.h"
#include "host/common/signal_control.h"
#include "host/testing/fake_host.h"
#include "host/testing/fixture_backend.h"
#include "host/testing/material_fixture.h"

namespace {

constexpr double kPerAdvertisementGoalUs = 50.0;
// A long meeting's worth of advertisements for one model; then, untimed, a
// fresh model, so that its lists stay the size a meeting gives them.
constexpr int kAdvertisementsPerModel = 32;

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
void QuietLogs(int level) {
  base::log::SetLogLevel(level);
  base::log::SetLogSink([](base::log::LogRecord&&) {});
}

// The host a meeting client gives the model: in a meeting, every switch
// letting an advertisement through, the backend answering the material
// query from memory, downloads held instead of fetched.
class Road {
 public:
  Road() {
    host_.Model(host::testing::kMeetingModelId)
        .SetCallAnswer(29, MeetingAnswer("meeting_id", base::variant::Variant(
                                                           static_cast<uint64_t>(42))));
    host_.Model(host::testing::kMeetingModelId)
        .SetCallAnswer(31, MeetingAnswer("meeting_type", base::variant::Variant("1")));
    for (const char* id : {"adv_easter_egg_main_switch",
                           "meeting_easteregg_ad_toast_exposure",
                           "adv_easter_egg_review_switch"}) {
      host_.SetConfig("adv_ability", id, base::variant::Variant(true));
    }
    host_.SetConfig("adv_ability", "advertisements_easter_egg_setting_switch",
                    base::variant::Variant(false));
    host::download::SetManualMode(true);
    StartOver();
  }
  ~Road() {
    DropModel();
    host::download::Reset();
  }

  // Delivers one push and turns the event loop until its record is fired.
  // False when the record never comes.
  bool OneAdvertisement() {
    const int before = fired_;
    host::push::DeliverPush(advertisements::kAdvertisementPushType, kPushPayload);
    for (int turn = 0; turn < 8 && fired_ == before; ++turn)
      QCoreApplication::processEvents();
    return fired_ == before + 1;
  }

  // A fresh model and backend, and the host's records forgotten.
  void StartOver() {
    DropModel();
    host::download::Reset();
    host::download::SetManualMode(true);
    host::signal::ClearRecordedRequests();
    base::analytics::ClearRecordedEvents();
    host_.Model(host::testing::kConfigModelId).ClearCalls();
    host_.Model(host::testing::kMeetingModelId).ClearCalls();
    backend_ = std::make_unique<host::testing::FixtureBackend>();
    backend_->SetRoute(host::testing::kMaterialDataPath,
                       host::testing::BackendReply::Success(
                           host::testing::MaterialData(host::testing::MaterialFixture())));
    model_ = std::make_unique<advertisements::InmeetingAdvertisementsModel>();
    model_->Init();
    model_->Subscribe(advertisements::kOnReceiveAdvertisementInfo, kObserver,
                      [this](const base::variant::Variant*) { ++fired_; });
  }

 private:
  static constexpr unsigned long kObserver = 1;

  static base::variant::Variant MeetingAnswer(const char* key,
                                              base::variant::Variant value) {
    base::variant::Variant answer = base::variant::Variant::EmptyMap();
    answer.Set(key, std::move(value));
    return answer;
  }

  void DropModel() {
    if (!model_) return;
    model_->Unsubscribe(kObserver);
    model_->UnInit();
    model_.reset();
    backend_.reset();
  }

  host::testing::FakeHost host_;
  std::unique_ptr<host::testing::FixtureBackend> backend_;
  std::unique_ptr<advertisements::InmeetingAdvertisementsModel> model_;
  int fired_ = 0;
};

void BM_PushToRecord(benchmark::State& state) {
  EnsureApplication();
  Road road;
  QuietLogs(static_cast<int>(state.range(0)));
  int taken = 0;
  for (auto _ : state) {
    if (!road.OneAdvertisement()) {
      state.SkipWithError("no record was fired");
      break;
    }
    if (++taken == kAdvertisementsPerModel) {
      state.PauseTiming();
      road.StartOver();
      taken = 0;
      state.ResumeTiming();
    }
  }
  state.SetLabel("log level " + std::to_string(state.range(0)));
}
// 6: the demo's level, every line of the road composed; 2: errors only.
BENCHMARK(BM_PushToRecord)->Arg(6)->Arg(2)->Unit(benchmark::kMicrosecond)->UseRealTime();

class GoalReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      // Microseconds, whatever unit the run reports in.
      const double us = run.GetAdjustedRealTime() * 1e6 /
                        benchmark::GetTimeUnitMultiplier(run.time_unit);
      us_[run.benchmark_name()] = us;
    }
  }
  const std::map<std::string, double>& us() const { return us_; }

 private:
  std::map<std::string, double> us_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  GoalReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto& us = reporter.us();
  for (const char* name : {"BM_PushToRecord/6/real_time", "BM_PushToRecord/2/real_time"}) {
    auto it = us.find(name);
    if (it == us.end()) continue;
    std::printf("%s: %.1f us per advertisement (goal: under %.0f us) %s\n", name,
                it->second, kPerAdvertisementGoalUs,
                it->second < kPerAdvertisementGoalUs ? "met" : "MISSED");
  }
  benchmark::Shutdown();
  return 0;
}
