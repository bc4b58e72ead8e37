// The UI-thread budget over the demo's day of use: the day played with the
// real Qt views, every call on the UI thread timed (each step's own call
// into the module, and every event Qt delivers there: posted answers and
// tasks, timers, view updates, paints), against an empty posted task and one
// empty widget's paint measured in the same run. Goal: no call above 15
// times the empty paint. The day plays once to warm Qt's caches (fonts,
// styles, the first pictures) and is timed on its second play. The longest
// three are printed with what they were.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMetaEnum>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bench/day_road.h"
#include "bench/ratio_main.h"
#include "host/common/ui_thread.h"
#include "host/testing/fake_host.h"
#include "host/testing/scenario_runner.h"
#include "host/testing/trace_recorder.h"

namespace {

constexpr double kGoalTimesPaint = 15;
// The runner's host window.
constexpr int kHostWindowWidth = 960;
constexpr int kHostWindowHeight = 640;

const bool kRatios = bench::AddRatio("longest_day_call", "BM_EmptyWidgetPaint", kGoalTimesPaint) &&
                     bench::AddRatio("longest_day_call", "BM_EmptyPostedTask", 0);

struct Call {
  qint64 ns;
  std::string what;
};

// Times every event delivered on the UI thread, outermost only: an event
// sent while another is handled is part of that one's time.
class TimedApplication : public QApplication {
 public:
  using QApplication::QApplication;

  bool notify(QObject* receiver, QEvent* event) override {
    if (!recording_ || depth_ > 0 || QThread::currentThread() != thread()) {
      ++depth_;
      const bool handled = QApplication::notify(receiver, event);
      --depth_;
      return handled;
    }
    // Named before it is handled: a deferred delete takes its receiver.
    std::string what = Describe(receiver, event);
    ++depth_;
    QElapsedTimer timer;
    timer.start();
    const bool handled = QApplication::notify(receiver, event);
    const qint64 ns = timer.nsecsElapsed();
    --depth_;
    nested_ns_ += ns;
    calls_.push_back({ns, std::move(what)});
    return handled;
  }

  void set_recording(bool on) { recording_ = on; }
  // Time spent in events since the last call.
  qint64 TakeNestedNs() { return std::exchange(nested_ns_, 0); }
  std::vector<Call>& calls() { return calls_; }

 private:
  static std::string Describe(QObject* receiver, QEvent* event) {
    const char* type = QMetaEnum::fromType<QEvent::Type>().valueToKey(event->type());
    std::string what = "event ";
    what += type ? type : std::to_string(event->type());
    if (event->type() == QEvent::MetaCall) what += " (a posted task or queued call)";
    what += " to ";
    what += receiver->metaObject()->className();
    const QString name = receiver->objectName();
    if (!name.isEmpty()) what += " \"" + name.toStdString() + "\"";
    return what;
  }

  bool recording_ = false;
  int depth_ = 0;
  qint64 nested_ns_ = 0;
  std::vector<Call> calls_;
};

TimedApplication* App() { return bench::EnsureApplication<TimedApplication>(); }

void BM_EmptyPostedTask(benchmark::State& state) {
  App();
  for (auto _ : state) {
    host::ui_thread::PostTask([] {});
    host::ui_thread::RunPendingTasksOnce();
  }
}
BENCHMARK(BM_EmptyPostedTask)->Unit(benchmark::kMicrosecond);

// The empty paint's time, as its benchmark last measured it.
double& PaintNs() {
  static double ns = 0;
  return ns;
}

void BM_EmptyWidgetPaint(benchmark::State& state) {
  App();
  // The size of the host window the day's views are shown in, painted
  // through its backing store as Qt paints a window.
  QWidget widget;
  widget.resize(kHostWindowWidth, kHostWindowHeight);
  widget.show();
  QCoreApplication::processEvents();
  QElapsedTimer timer;
  timer.start();
  for (auto _ : state) widget.repaint();
  if (state.iterations() > 0) PaintNs() = static_cast<double>(timer.nsecsElapsed()) / state.iterations();
}
BENCHMARK(BM_EmptyWidgetPaint)->Unit(benchmark::kMicrosecond);

// Steps whose work is the stand-in's alone (the library's loading, the
// host's screenshots, waiting on the loop): what Qt delivers meanwhile is
// still timed, event by event.
bool IsHostOnly(const std::string& kind) {
  static const std::set<std::string> kinds = {"load", "unload", "screenshot", "pump",
                                              "web_page", "expect"};
  return kinds.count(kind) > 0;
}

std::string Label(const bench::Json& step) {
  std::string text = "step " + step.dump();
  constexpr size_t kMax = 110;
  if (text.size() > kMax) text = text.substr(0, kMax - 3) + "...";
  return text;
}

// Plays the day step by step; false with the reason when a step fails.
bool PlayDay(const std::vector<bench::Json>& day, const std::string& shots, bool record,
             std::string* error) {
  TimedApplication* app = App();
  host::testing::FakeHost host;
  host::testing::TraceRecorder trace;
  trace.Start();
  host::testing::ScenarioRunner runner(&trace, &host, {ADV_MODULE_PATH, shots});
  std::vector<host::testing::Scenario> steps;
  for (const bench::Json& step : day) steps.push_back(bench::ScenarioOf({step}));
  app->set_recording(record);
  bool ok = true;
  for (size_t i = 0; i < steps.size() && ok; ++i) {
    app->TakeNestedNs();
    QElapsedTimer timer;
    timer.start();
    ok = runner.Play(steps[i]);
    const qint64 ns = timer.nsecsElapsed() - app->TakeNestedNs();
    const std::string kind = day[i].value("do", "");
    if (record && !IsHostOnly(kind)) app->calls().push_back({ns, Label(day[i])});
  }
  if (!ok) *error = runner.error();
  runner.Finish();
  app->set_recording(false);
  trace.Stop();
  return ok;
}

void BM_DayLongestUiThreadCall(benchmark::State& state) {
  TimedApplication* app = App();
  const std::vector<bench::Json> day = bench::DaySteps();
  QTemporaryDir shots;
  for (auto _ : state) {
    std::string error;
    if (!PlayDay(day, shots.path().toStdString(), false, &error) ||
        !PlayDay(day, shots.path().toStdString(), true, &error)) {
      state.SkipWithError(("the day failed: " + error).c_str());
      return;
    }
    std::vector<Call>& calls = app->calls();
    std::sort(calls.begin(), calls.end(),
              [](const Call& a, const Call& b) { return a.ns > b.ns; });
    const double goal_ns = kGoalTimesPaint * PaintNs();
    const size_t over = static_cast<size_t>(
        std::count_if(calls.begin(), calls.end(), [goal_ns](const Call& c) { return c.ns > goal_ns; }));
    std::printf("UI-thread calls during the day: %zu, %zu above %.0fx the empty paint; the longest:\n",
                calls.size(), over, kGoalTimesPaint);
    for (size_t i = 0; i < calls.size() && i < 3; ++i)
      std::printf("  %8.1f us  %s\n", calls[i].ns / 1000.0, calls[i].what.c_str());
    const double longest = calls.empty() ? 0 : calls.front().ns / 1e9;
    state.counters["longest_us"] = longest * 1e6;
    bench::SetFigure("longest_day_call", longest);
    calls.clear();
  }
}
BENCHMARK(BM_DayLongestUiThreadCall)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
