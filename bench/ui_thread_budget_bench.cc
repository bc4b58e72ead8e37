// The UI-thread budget over the demo's day of use: the day played with the
// real Qt views, every call on the UI thread timed, against an empty posted
// task and one empty widget's paint measured in the same run. Goal: no call
// above 15 times the empty paint. The day plays once to warm Qt's caches
// (fonts, styles, the first pictures) and is timed on its second play. The
// longest three are printed with what they were (ADV_BENCH_LONGEST=N: the
// longest N).
//
// A call is what one turn of the host's loop runs, or what a host input
// runs at once:
// - a step's own work (a push, a click, a contribution shown), with every
//   event Qt sends while it runs;
// - each timer callback of the host's clock and each posted task, one by
//   one however many one step or one turn runs;
// - each event Qt delivers from its loop, with what it sends meanwhile;
// - within a window's repaint, the paint of each contribution shown there
//   (all its widgets' paints, as Qt paints them in one go), and the
//   window's own part apart.
// Not calls: the runner's own bookkeeping around a step, and the stand-in's
// own work wherever it happens (writing the trace, making the host window); steps that only turn the loop or are the
// stand-in's alone (loading the library, screenshots, waiting; what Qt
// delivers meanwhile is still timed); and the stand-in's network: the
// loopback server's sockets and those of the host's fetches, whose handling
// reads and writes bytes and files and hands the result to the module on a
// later turn, a posted task or a queued call that is timed.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMetaEnum>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <cxxabi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "bench/day_road.h"
#include "bench/ratio_main.h"
#include "host/common/http_fetch.h"
#include "host/common/run_observer.h"
#include "host/common/ui_thread.h"
#include "host/testing/fake_host.h"
#include "host/testing/loopback_http_server.h"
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

// The calls under way, innermost last. Each frame's own time is its time
// less that of the frames opened inside it; a frame that is not a call
// (the stand-in's work, a step that turns the loop) is timed for that but
// not recorded.
class CallStack {
 public:
  enum class Kind {
    kCall,
    // A step that only turns the loop: what Qt delivers inside is a call
    // of its own.
    kLoop,
    // The stand-in's alone: neither recorded nor part of the enclosing
    // call.
    kStandIn,
    // One widget's paint within a window's repaint: added to its
    // contribution's part of that repaint, recorded when the repaint ends.
    kPaintPart,
  };

  CallStack() { clock_.start(); }

  void Begin(Kind kind, std::string what, int event_type = 0) {
    stack_.push_back({kind, std::move(what), event_type, clock_.nsecsElapsed(), 0, {}});
  }
  void End() {
    Frame frame = std::move(stack_.back());
    stack_.pop_back();
    const qint64 total = clock_.nsecsElapsed() - frame.start;
    if (!stack_.empty()) stack_.back().inner += total;
    if (frame.kind == Kind::kPaintPart && !stack_.empty()) {
      Part& part = stack_.back().parts[frame.what];
      part.ns += total - frame.inner;
      ++part.widgets;
      return;
    }
    if (recording_ && frame.kind == Kind::kCall) {
      for (auto& [owner, part] : frame.parts) {
        calls_.push_back({part.ns, "paint of " + owner + " (" + std::to_string(part.widgets) +
                                       " widgets) within " + frame.what});
      }
      calls_.push_back({total - frame.inner, std::move(frame.what)});
    }
  }
  bool empty() const { return stack_.empty(); }
  Kind top_kind() const { return stack_.back().kind; }
  int top_event() const { return stack_.back().event_type; }
  void RenameTop(std::string what) { stack_.back().what = std::move(what); }
  void AppendToTop(const std::string& more) { stack_.back().what += more; }

  void set_recording(bool on) { recording_ = on; }
  std::vector<Call>& calls() { return calls_; }

 private:
  struct Part {
    qint64 ns = 0;
    int widgets = 0;
  };
  struct Frame {
    Kind kind;
    std::string what;
    int event_type;  // the QEvent::Type of an event's frame, 0 for others
    qint64 start;
    qint64 inner;
    std::map<std::string, Part> parts;  // a window repaint's, by contribution
  };

  QElapsedTimer clock_;
  std::vector<Frame> stack_;
  std::vector<Call> calls_;
  bool recording_ = false;
};

std::string Demangled(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

std::string Named(const QObject* object) {
  std::string text = object->metaObject()->className();
  const QString name = object->objectName();
  if (!name.isEmpty()) text += " \"" + name.toStdString() + "\"";
  return text;
}

// A widget with the ancestors that tell it apart, up to its window.
std::string WidgetPath(const QWidget* widget) {
  std::string text = Named(widget);
  constexpr int kMaxAncestors = 3;
  int shown = 0;
  for (const QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
    if (up->isWindow()) {
      text += " in window " + Named(up);
      break;
    }
    if (shown < kMaxAncestors) {
      text += " in " + Named(up);
      ++shown;
    } else if (shown == kMaxAncestors) {
      text += " in ...";
      ++shown;
    }
  }
  return text;
}

bool IsWindowPaint(int type) { return type == QEvent::UpdateRequest || type == QEvent::Expose; }

// The contribution a widget is shown in (the host's frame named
// "contribution:<extension>"), empty for the host window's own widgets.
std::string ContributionOf(const QWidget* widget) {
  for (const QWidget* w = widget; w && !w->isWindow(); w = w->parentWidget()) {
    if (w->objectName().startsWith(QLatin1String("contribution:"))) return Named(w);
  }
  return {};
}

// The stand-in network's objects: the loopback server with the sockets it
// accepted, and each fetch's socket, with their engines and notifiers.
bool IsStandInNetwork(const QObject* receiver) {
  for (const QObject* o = receiver; o; o = o->parent()) {
    const QString name = o->objectName();
    if (name == QLatin1String(host::testing::LoopbackHttpServer::kObjectName) ||
        name == QLatin1String(host::download::HttpFetch::kSocketName)) {
      return true;
    }
  }
  return false;
}

// Times every event delivered on the UI thread that is a call of its own
// (see the top of the file), and every timer callback and posted task.
class TimedApplication : public QApplication, public host::RunObserver {
 public:
  using QApplication::QApplication;

  bool notify(QObject* receiver, QEvent* event) override {
    if (!timing_ || QThread::currentThread() != thread()) {
      return QApplication::notify(receiver, event);
    }
    const bool from_loop = calls_.empty() || calls_.top_kind() == CallStack::Kind::kLoop;
    const bool widget_paint = event->type() == QEvent::Paint && !calls_.empty() &&
                              IsWindowPaint(calls_.top_event());
    if (!from_loop && !widget_paint) return QApplication::notify(receiver, event);
    if (widget_paint) {
      // The host window's own widgets are the window's own part.
      std::string owner = ContributionOf(static_cast<QWidget*>(receiver));
      if (owner.empty()) return QApplication::notify(receiver, event);
      calls_.Begin(CallStack::Kind::kPaintPart, std::move(owner), event->type());
      const bool handled = QApplication::notify(receiver, event);
      calls_.End();
      return handled;
    }
    const CallStack::Kind kind = from_loop && IsStandInNetwork(receiver)
                                     ? CallStack::Kind::kStandIn
                                     : CallStack::Kind::kCall;
    // Named before it is handled: a deferred delete takes its receiver.
    calls_.Begin(kind, Describe(receiver, event), event->type());
    const bool handled = QApplication::notify(receiver, event);
    calls_.End();
    return handled;
  }

  void WillRun(Source source, const std::type_info& callable) override {
    if (!timing_ || QThread::currentThread() != thread()) return;
    if (source == Source::kStandInWork) {
      renamed_.push_back(false);
      calls_.Begin(CallStack::Kind::kStandIn, "the stand-in's own work");
      return;
    }
    std::string what = source == Source::kTimer ? "timer " : "posted task ";
    what += Demangled(callable);
    // A posted task is the whole of the queued call that carries it.
    if (source == Source::kPostedTask && !calls_.empty() &&
        calls_.top_event() == QEvent::MetaCall) {
      calls_.RenameTop(std::move(what));
      renamed_.push_back(true);
      return;
    }
    renamed_.push_back(false);
    calls_.Begin(CallStack::Kind::kCall, std::move(what));
  }
  void RunNoted(const std::string& detail) override {
    if (timing_ && QThread::currentThread() == thread() && !calls_.empty())
      calls_.AppendToTop(" (" + detail + ")");
  }
  void DidRun(Source) override {
    if (!timing_ || QThread::currentThread() != thread() || renamed_.empty()) return;
    const bool renamed = renamed_.back();
    renamed_.pop_back();
    if (!renamed) calls_.End();
  }

  // Steps are told by the runner around their own work.
  void StepBegins(const std::string& kind, const std::string& label) {
    if (!timing_) return;
    calls_.Begin(IsLoopStep(kind) ? CallStack::Kind::kLoop : CallStack::Kind::kCall, label);
  }
  void StepEnds() {
    if (timing_) calls_.End();
  }

  // Timing follows the day; recording only its second play.
  void set_timing(bool on) {
    timing_ = on;
    host::SetRunObserver(on ? this : nullptr);
  }
  void set_recording(bool on) { calls_.set_recording(on); }
  std::vector<Call>& calls() { return calls_.calls(); }

 private:
  // Steps whose work is the stand-in's alone (the library's loading, the
  // host's screenshots, waiting on the loop, checks).
  static bool IsLoopStep(const std::string& kind) {
    static const std::set<std::string> kinds = {"load", "unload", "screenshot", "pump",
                                                "web_page", "expect"};
    return kinds.count(kind) > 0;
  }

  static std::string Describe(QObject* receiver, QEvent* event) {
    const char* type = QMetaEnum::fromType<QEvent::Type>().valueToKey(event->type());
    std::string what = "event ";
    what += type ? type : std::to_string(event->type());
    if (event->type() == QEvent::MetaCall) what += " (a queued call)";
    what += " to ";
    if (receiver->isWidgetType()) {
      what += WidgetPath(static_cast<QWidget*>(receiver));
    } else {
      what += Named(receiver);
      if (const QObject* parent = receiver->parent()) what += " of " + Named(parent);
    }
    if (IsWindowPaint(event->type())) what += " (the window's own part, each contribution's paint apart)";
    return what;
  }

  CallStack calls_;
  std::vector<bool> renamed_;
  bool timing_ = false;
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
  size_t at = 0;
  host::testing::ScenarioOptions options{ADV_MODULE_PATH, shots};
  options.step_observer = [app, &day, &at](const std::string& kind, bool begins) {
    if (begins) {
      app->StepBegins(kind, Label(day[at]));
    } else {
      app->StepEnds();
    }
  };
  host::testing::ScenarioRunner runner(&trace, &host, options);
  std::vector<host::testing::Scenario> steps;
  for (const bench::Json& step : day) steps.push_back(bench::ScenarioOf({step}));
  app->set_timing(true);
  app->set_recording(record);
  bool ok = true;
  for (at = 0; at < steps.size() && ok; ++at) ok = runner.Play(steps[at]);
  if (!ok) *error = runner.error();
  runner.Finish();
  app->set_recording(false);
  app->set_timing(false);
  trace.Stop();
  return ok;
}

// The timed play, apart so that a profiler can take it alone
// (valgrind --tool=callgrind --toggle-collect='*PlayTimedDay*').
__attribute__((noinline)) bool PlayTimedDay(const std::vector<bench::Json>& day,
                                            const std::string& shots, std::string* error) {
  return PlayDay(day, shots, true, error);
}

void BM_DayLongestUiThreadCall(benchmark::State& state) {
  TimedApplication* app = App();
  const std::vector<bench::Json> day = bench::DaySteps();
  QTemporaryDir shots;
  for (auto _ : state) {
    std::string error;
    if (!PlayDay(day, shots.path().toStdString(), false, &error) ||
        !PlayTimedDay(day, shots.path().toStdString(), &error)) {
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
    const char* listed = std::getenv("ADV_BENCH_LONGEST");
    const size_t shown = listed ? static_cast<size_t>(std::max(3, std::atoi(listed))) : 3;
    for (size_t i = 0; i < calls.size() && i < shown; ++i)
      std::printf("  %8.1f us  %s\n", calls[i].ns / 1000.0, calls[i].what.c_str());
    const double longest = calls.empty() ? 0 : calls.front().ns / 1e9;
    state.counters["longest_us"] = longest * 1e6;
    bench::SetFigure("longest_day_call", longest);
    calls.clear();
  }
}
BENCHMARK(BM_DayLongestUiThreadCall)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
