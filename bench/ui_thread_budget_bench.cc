// The UI-thread budget over the demo's day of use: the day played with the
// real Qt views, every call on the UI thread timed, against floors measured
// in the same run. The day plays once to warm Qt's caches (fonts, styles,
// its picture plugins), then is timed on five more plays, each with a host
// as a fresh process has it: the pictures and texts the kit and the
// canvases decoded or laid out in an earlier play are done again. The
// longest call of each kind is printed with what it was, from the play
// that counts for its goal (below): the machine's other work stretches a
// call now and then, never the same one in every play
// (ADV_BENCH_LONGEST=N: the longest N of the last play as well).
//
// Goals, by kind of call, each against Qt alone doing a surface's widget
// work, with no module code and no view model (the floors below say what
// each builds). Each floor is taken once right after each timed play, and
// for each goal the play whose call-to-floor ratio is the plays' median
// counts, so that a load that stretches a play stretches its floor too:
// - a surface's first show, where Qt styles, lays out and shows a whole new
//   tree in one call (the waiting room's show step; the egg toast's arrival,
//   the delay timer that fills its view), counted with the host showing its
//   frame right after and with the surface's first paint, as the floors do
//   that work too: at most 1.5 times its own floor;
// - every other call (the banner's show and its first paint, a click, a
//   reply, a window's own part of a repaint, ...): at most the toast
//   arrival's floor, so that no other call of the module takes longer
//   than Qt alone takes to show the egg's toast.
// The longest other call is also printed against an empty widget's paint
// and an empty posted task, for information.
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
//   window's own part apart;
// - the host showing and hiding its extensions' frames after a step.
// Not calls: the runner's own bookkeeping around a step, and the stand-in's
// own work wherever it happens (writing the trace, making the host window,
// up to its first exposure, whose contributions' paints are still calls);
// steps that only turn the loop or are the stand-in's alone (loading the
// library, screenshots, waiting; what Qt delivers meanwhile is still
// timed); and the stand-in's network: the
// loopback server's sockets and those of the host's fetches, whose handling
// reads and writes bytes and files and hands the result to the module on a
// later turn, a posted task or a queued call that is timed.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaEnum>
#include <QMovie>
#include <QPixmap>
#include <QPushButton>
#include <QResource>
#include <QSizePolicy>
#include <QTemporaryDir>
#include <QThread>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <cxxabi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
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
#include "qtkit/qf_animation_label.h"
#include "qtkit/qf_image_push_button.h"
#include "qtkit/qf_label.h"
#include "qtkit/qf_plain_label.h"
#include "qtkit/qf_widget.h"
#include "qtkit/qss_setter.h"

namespace {

constexpr double kGoalTimesFloor = 1.5;
constexpr double kGoalTimesToastFloor = 1;
constexpr int kTimedPlays = 5;
// The runner's host window.
constexpr int kHostWindowWidth = 960;
constexpr int kHostWindowHeight = 640;

// What a call is held to.
enum class CallKind { kWaitingRoomShow, kToastArrival, kOther };

// The extension whose contribution a surface's first show puts on screen.
const char* SurfaceOf(CallKind kind) {
  switch (kind) {
    case CallKind::kWaitingRoomShow:
      return "advertisements.wait_room";
    case CallKind::kToastArrival:
      return "advertisements.easter_egg";
    case CallKind::kOther:
      break;
  }
  return nullptr;
}

struct KindGoal {
  CallKind kind;
  const char* what;
  // The figure the longest call of the kind is set as.
  const char* figure;
  // The floor it stands against: that of this surface's first show.
  CallKind floor_of;
  const char* floor;
  double goal;
};

const KindGoal kKindGoals[] = {
    {CallKind::kWaitingRoomShow, "the waiting room's first show", "longest_waiting_room_show",
     CallKind::kWaitingRoomShow, "waiting_room_show_floor", kGoalTimesFloor},
    {CallKind::kToastArrival, "the egg toast's arrival", "longest_toast_arrival",
     CallKind::kToastArrival, "toast_arrival_floor", kGoalTimesFloor},
    {CallKind::kOther, "any other call", "longest_other_call", CallKind::kToastArrival,
     "toast_arrival_floor", kGoalTimesToastFloor},
};

const bool kRatios = [] {
  for (const KindGoal& k : kKindGoals) bench::AddRatio(k.figure, k.floor, k.goal);
  bench::AddRatio("longest_other_call", "BM_EmptyWidgetPaint", 0);
  return bench::AddRatio("longest_other_call", "BM_EmptyPostedTask", 0);
}();

struct Call {
  qint64 ns;
  std::string what;
  CallKind kind;
};

// The step that shows the waiting room's contribution.
bool IsWaitingRoomShow(const bench::Json& step) {
  return step.value("do", "") == "show" &&
         step.value("point", "") == "contributes:waiting_room.container";
}

// The egg's delay timer, which fires the toast and fills its view.
bool IsToastArrival(const std::string& callable) {
  return callable.find("InmeetingAdvertisementsBizModel::ActivateShowEasterEgg()") !=
         std::string::npos;
}

std::string Us(qint64 ns) { return std::to_string(ns / 1000) + " us"; }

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
    // A window's first exposure, the end of its making: the stand-in's
    // alone, but the contributions it paints are calls as in any repaint.
    kWindowMade,
    // The host showing and hiding its extensions' frames after a step:
    // part of the surface's first show that asked for it, a call of its
    // own otherwise.
    kVisibility,
  };

  CallStack() { clock_.start(); }

  void Begin(Kind kind, std::string what, int event_type = 0,
             CallKind call_kind = CallKind::kOther) {
    stack_.push_back(
        {kind, std::move(what), event_type, call_kind, clock_.nsecsElapsed(), 0, {}});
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
    if (!recording_) return;
    if (frame.kind == Kind::kVisibility) {
      const qint64 own = total - frame.inner;
      if (showing_ && !showing_->framed) {
        showing_->framed = true;
        calls_[showing_->call].ns += own;
        calls_[showing_->call].what += " + the host showing its frame (" + Us(own) + ")";
      } else {
        calls_.push_back({own, std::move(frame.what), CallKind::kOther});
      }
      return;
    }
    if (frame.kind == Kind::kCall || frame.kind == Kind::kWindowMade) {
      for (auto& [owner, part] : frame.parts) {
        if (showing_ && !showing_->painted && owner.find(showing_->surface) != std::string::npos) {
          showing_->painted = true;
          calls_[showing_->call].ns += part.ns;
          calls_[showing_->call].what += " + its first paint (" + Us(part.ns) + ")";
          continue;
        }
        calls_.push_back({part.ns,
                          "paint of " + owner + " (" + std::to_string(part.widgets) +
                              " widgets) within " + frame.what,
                          CallKind::kOther});
      }
      if (frame.kind == Kind::kCall) {
        if (const char* surface = SurfaceOf(frame.call_kind))
          showing_ = Showing{calls_.size(), surface};
        const qint64 own = total - frame.inner;
        if (SurfaceOf(frame.call_kind)) frame.what += " (" + Us(own) + ")";
        calls_.push_back({own, std::move(frame.what), frame.call_kind});
      }
    }
  }
  bool empty() const { return stack_.empty(); }
  Kind top_kind() const { return stack_.back().kind; }
  int top_event() const { return stack_.back().event_type; }
  void RenameTop(std::string what) { stack_.back().what = std::move(what); }
  void AppendToTop(const std::string& more) { stack_.back().what += more; }

  void set_recording(bool on) {
    recording_ = on;
    showing_.reset();
  }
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
    CallKind call_kind;
    qint64 start;
    qint64 inner;
    std::map<std::string, Part> parts;  // a window repaint's, by contribution
  };

  // The last surface's first show, until the host has shown its frame and
  // painted it.
  struct Showing {
    size_t call;
    const char* surface;
    bool framed = false;
    bool painted = false;
  };

  QElapsedTimer clock_;
  std::vector<Frame> stack_;
  std::vector<Call> calls_;
  std::optional<Showing> showing_;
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
    CallStack::Kind kind = from_loop && IsStandInNetwork(receiver) ? CallStack::Kind::kStandIn
                                                                   : CallStack::Kind::kCall;
    // The runner makes its host window when it first shows a contribution;
    // a client's has been on screen since its start.
    if (event->type() == QEvent::Expose && IsHostWindow(receiver) &&
        exposed_.insert(receiver).second) {
      kind = CallStack::Kind::kWindowMade;
    }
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
    const std::string name = Demangled(callable);
    std::string what = source == Source::kTimer ? "timer " : "posted task ";
    what += name;
    // A posted task is the whole of the queued call that carries it.
    if (source == Source::kPostedTask && !calls_.empty() &&
        calls_.top_event() == QEvent::MetaCall) {
      calls_.RenameTop(std::move(what));
      renamed_.push_back(true);
      return;
    }
    renamed_.push_back(false);
    const CallKind kind = source == Source::kTimer && IsToastArrival(name)
                              ? CallKind::kToastArrival
                              : CallKind::kOther;
    calls_.Begin(CallStack::Kind::kCall, std::move(what), 0, kind);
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
  void StepBegins(const std::string& kind, const std::string& label, CallKind call_kind) {
    if (!timing_) return;
    calls_.Begin(IsLoopStep(kind) ? CallStack::Kind::kLoop : CallStack::Kind::kCall, label, 0,
                 call_kind);
  }
  void StepEnds() {
    if (timing_) calls_.End();
  }
  void VisibilityBegins() {
    if (timing_) {
      calls_.Begin(CallStack::Kind::kVisibility,
                   "the host showing and hiding its extensions' frames after a step");
    }
  }
  void VisibilityEnds() {
    if (timing_) calls_.End();
  }

  // Timing follows the day; recording only its second play.
  void set_timing(bool on) {
    timing_ = on;
    // Each play makes its windows anew.
    exposed_.clear();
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

  // The runner's host window, as Qt names the window of a widget.
  static bool IsHostWindow(const QObject* receiver) {
    return receiver->isWindowType() &&
           receiver->objectName() == QLatin1String("host_windowWindow");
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
  std::set<const QObject*> exposed_;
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

void BM_EmptyWidgetPaint(benchmark::State& state) {
  App();
  // The size of the host window the day's views are shown in, painted
  // through its backing store as Qt paints a window.
  QWidget widget;
  widget.resize(kHostWindowWidth, kHostWindowHeight);
  widget.show();
  QCoreApplication::processEvents();
  for (auto _ : state) widget.repaint();
}
BENCHMARK(BM_EmptyWidgetPaint)->Unit(benchmark::kMicrosecond);

// The floors: Qt doing a surface's widget work alone, with the host kit's
// widgets where the view takes them from the kit, and no module code and
// no view model. Their surroundings: a shown host window as the runner
// makes it, with the module's pictures registered as its Qt UI registers
// them.
class FloorHost {
 public:
  FloorHost() {
    App();
    QResource::registerResource(QString::fromLatin1(host::testing::kModuleQtResourcePath));
    window_ = std::make_unique<QWidget>();
    window_->resize(kHostWindowWidth, kHostWindowHeight);
    new QVBoxLayout(window_.get());
    window_->show();
    Drain();
  }
  ~FloorHost() {
    window_.reset();
    Drain();
    QResource::unregisterResource(QString::fromLatin1(host::testing::kModuleQtResourcePath));
  }
  QWidget* window() { return window_.get(); }
  // A new, hidden frame for a contribution, in the window's layout.
  QWidget* NewFrame() {
    auto* frame = new QWidget(window_.get());
    frame->hide();
    window_->layout()->addWidget(frame);
    return frame;
  }
  // What the loop does between the host's inputs.
  static void Drain() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

 private:
  std::unique_ptr<QWidget> window_;
};

// The pictures the day shows, as its scenario serves them.
constexpr char kWaitingRoomPicture[] = "/pictures/waiting_room.png";
constexpr char kToastPicture[] = "/pictures/easter_egg.png";

// The waiting room's surface shown by Qt alone. A root made with no parent,
// fixed at 448 x 252, with its own sheet and a vertical layout without
// margins; in it, in this order: the image area (a label of the root's size
// in the layout showing the day's picture read from its file and scaled to
// the area, which fits it exactly), the hidden link button with its sheet, the
// hidden corner pill with its sheet and a row of a text, a separator and an
// 8 x 8 picture button, the hidden error text with its sheet, and the mask
// over the whole root. The root is then moved into a new host frame of the
// host window, which is shown, laid out with the window, and the root
// painted once.
qint64 WaitingRoomShowFloorNs(FloorHost& host) {
  const QString picture = QString::fromStdString(bench::ScenariosDir() + kWaitingRoomPicture);
  QElapsedTimer timer;
  timer.start();
  {
    QWidget* frame = host.NewFrame();
    auto* root = new QWidget(nullptr, Qt::WindowFlags());
    root->setFixedSize(448, 252);
    root->setObjectName(QStringLiteral("AdWidget"));
    root->setStyleSheet(QStringLiteral(
        "QWidget#AdWidget{background-color:transparent; border-radius: 4px;}"));
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* image = new QLabel(root);
    image->setFixedSize(root->size());
    layout->addWidget(image);
    image->setScaledContents(true);
    // Read from the file, as a first show in a fresh process reads it (a
    // QPixmap of the path would be found in Qt's pixmap cache).
    image->setPixmap(QPixmap::fromImage(QImage(picture)));

    auto* button = new QPushButton(root);
    button->setFixedSize(96, 34);
    button->setSizePolicy(
        QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed, QSizePolicy::PushButton));
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(QStringLiteral(
        "QPushButton {color: rgba(255, 255, 255, 1); background-color: rgba(0, 0, 0, "
        "0.24);border: 1px solid #FFFFFF; border-radius: 17px; font-size: 16px;line-height: "
        "19px;text-align: center;padding-left: 16px; padding-right: 16px; padding-top:6px; "
        "padding-bottom:6px;}QPushButton:hover {color: rgb(235, 237, 242);}"
        "QPushButton:pressed {color: rgb(211, 214, 219);}"));
    button->hide();

    auto* pill = new QWidget(root);
    pill->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    pill->setStyleSheet(QStringLiteral(
        "background-color: rgba(0, 0, 0, 0.16);border: none; border-radius: 9px; "
        "font-size: 10px;"));
    pill->hide();
    pill->setFixedSize(53, 18);
    auto* row = new QHBoxLayout(pill);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(0);
    auto* logo = new QFPlainLabel(pill);
    logo->setFixedSize(20, 10);
    logo->setStyleSheet(QStringLiteral(
        "background-color: transparent; border: none; color: rgba(255, 255, 255, 0.5); "
        "font-size: 10px;line-height: 12px; text-align: center; color: rgba(255, 255, 255, "
        "0.8);"));
    row->addWidget(logo, 0, Qt::AlignVCenter);
    row->addSpacing(4);
    auto* separator = new QFPlainLabel(pill);
    separator->setFixedSize(1, 8);
    separator->setStyleSheet(
        QStringLiteral("background-color: rgba(239, 243, 241, 0.5); border: none;"));
    row->addWidget(separator, 0, Qt::AlignVCenter);
    row->addSpacing(4);
    auto* close = new QFImagePushButton(pill);
    close->setFixedSize(8, 8);
    close->setCursor(Qt::PointingHandCursor);
    close->SetNoneStateImageRes(QStringLiteral(":/images/close_adv"), false, QSize(-1, -1));
    row->addWidget(close, 0, Qt::AlignVCenter);

    auto* error = new QFPlainLabel(root);
    error->setFixedSize(106, 24);
    error->setStyleSheet(QStringLiteral(
        "background-color: transparent;font-style: normal;font-weight: 400;color: rgba(255, "
        "255, 255, 0.5);font-size: 16px;line-height: 24px;letter-spacing: 2px;"));
    error->hide();

    auto* mask = new QWidget(root);
    mask->setFixedSize(448, 252);
    mask->move(0, 0);
    mask->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The day's light theme's mask colour.
    mask->setStyleSheet(QStringLiteral("background: #0D000000;"));

    root->setParent(frame);
    frame->show();
    host.window()->layout()->activate();
    root->repaint();
    const qint64 ns = timer.nsecsElapsed();
    delete frame;
    FloorHost::Drain();
    return ns;
  }
}

// The egg's tree as its view builds it, hidden in a host frame, before any
// toast.
struct ToastTree {
  explicit ToastTree(QWidget* frame) {
    panel = new QWidget(frame, Qt::WindowFlags());
    panel->hide();
    panel->setFixedHeight(66);
    panel->setObjectName(QStringLiteral("AdEasterPanel"));
    panel->setStyleSheet(
        QStringLiteral("#AdEasterPanel{background-color: transparent; border: none;}"));
    bubble = new QFWidget(panel, Qt::WindowFlags());
    bubble->setFixedHeight(36);
    body = new QFWidget(bubble, Qt::WindowFlags());
    body->setFixedHeight(36);
    body->move(0, 0);
    body->setAttribute(Qt::WA_TranslucentBackground, true);
    content = new QFLabel(body, Qt::WindowFlags());
    link = new QFLabel(body, Qt::WindowFlags());
    link->setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(body);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    row->addSpacing(62);
    row->addWidget(content, 0, Qt::AlignLeft | Qt::AlignCenter);
    row->addSpacing(16);
    row->addWidget(link, 0, Qt::AlignRight | Qt::AlignCenter);
    row->addSpacing(12);
    picture = new QFAnimationLabel(panel);
    picture->setFixedSize(60, 50);
    picture->move(16, 64 - picture->height());
    picture->setAttribute(Qt::WA_TranslucentBackground, true);
    picture->setScaledContents(true);
    picture->setCursor(Qt::PointingHandCursor);
    logo = new QFLabel(panel, Qt::WindowFlags());
    logo->setGeometry(0, 8, 30, 16);
    logo->SetTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    StyleLogo(QStringLiteral("#CCB0B6C3"));
    close = new QFImagePushButton(panel);
    close->setFixedSize(16, 16);
    close->setCursor(Qt::PointingHandCursor);
    close->SetNoneStateImageRes(QStringLiteral(":/images/ic_close"), false, QSize(-1, -1));
    bubble->move(16, 66 - bubble->height());
  }

  void StyleLogo(const QString& color) {
    QssSetter setter;
    setter.Bind(logo);
    setter.SetObjectName(QStringLiteral("adLogoText"), true);
    setter.SetBGColor(QRgb{0});
    setter.SetColor(color);
    setter.SetFontSize(10);
    setter.SetNoneBorder();
    setter.UseQss();
  }

  QWidget* panel;
  QFWidget* bubble;
  QFWidget* body;
  QFLabel* content;
  QFLabel* link;
  QFAnimationLabel* picture;
  QFLabel* logo;
  QFImagePushButton* close;
};

// The egg's toast shown by Qt alone. The tree is built as the view builds
// it when the meeting starts, in a hidden host frame, and the loop turns:
// a transparent 66-high panel with its sheet; a 36-high bubble holding a
// translucent row of a 62 space, the content text, a 16 space, the link
// text and a 12 space; a 60 x 50 picture label; the logo text at 0, 8
// (30 x 16) with its built sheet; a 16 x 16 picture button. It is built
// before the timed play and shown after it, so that the toast meets a tree
// as old as the view's: the day's toast comes long after its view was
// built, with the caches holding the day's other work, and a tree built
// right before its timing would stand in the caches as no toast's ever
// does (that alone makes the floor's call about a third shorter). Then,
// timed: the bubble named and given its rounded sheet with the toast's
// background, the link and content texts with their sheets, the logo text
// with its sheet in the toast's colour; the row, the bubble and the panel
// sized to their content and the button put at the panel's top right; the
// day's picture started as the label's movie, played once; the panel and
// its host frame shown, and the panel painted once.
class ToastFloor {
 public:
  explicit ToastFloor(FloorHost& host) : host_(host), frame_(host.NewFrame()), tree_(frame_) {
    FloorHost::Drain();
  }
  ToastFloor(const ToastFloor&) = delete;
  ToastFloor& operator=(const ToastFloor&) = delete;
  ~ToastFloor() {
    delete frame_;
    FloorHost::Drain();
  }

  qint64 ArrivalNs() {
    const QString picture = QString::fromStdString(bench::ScenariosDir() + kToastPicture);
    QElapsedTimer timer;
    timer.start();
    tree_.bubble->setObjectName(QStringLiteral("BubbleContainer"));
    tree_.bubble->setStyleSheet(QStringLiteral(
        "#BubbleContainer{border: 1px solid #D3D6DB;border-radius: 18px;"
        "background-color:#FFF4E0}"));
    tree_.link->setStyleSheet(QStringLiteral("font-size: 12px;color:#E8590C"));
    tree_.link->setText(QStringLiteral("Collect now"));
    tree_.content->setText(QStringLiteral("Your meeting coupon is waiting for you"));
    tree_.content->setStyleSheet(QStringLiteral("font-size: 12px;color:#3D2B00"));
    tree_.logo->setText(QStringLiteral("AD"));
    tree_.StyleLogo(QStringLiteral("#7A8190"));
    tree_.body->adjustSize();
    tree_.bubble->adjustSize();
    tree_.panel->adjustSize();
    tree_.close->setGeometry(tree_.panel->width() - tree_.close->width(), 3,
                             tree_.close->width(), tree_.close->height());
    tree_.picture->SetMovieFile(picture, QFAnimationLabel::kMovieFmtPng, -1, QString());
    tree_.picture->SetMovieLoopCount(1);
    tree_.picture->startAnimation();
    tree_.panel->show();
    frame_->show();
    host_.window()->layout()->activate();
    tree_.panel->repaint();
    return timer.nsecsElapsed();
  }

 private:
  FloorHost& host_;
  QWidget* const frame_;
  ToastTree tree_;
};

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
      app->StepBegins(kind, Label(day[at]),
                      IsWaitingRoomShow(day[at]) ? CallKind::kWaitingRoomShow : CallKind::kOther);
    } else {
      app->StepEnds();
    }
  };
  options.visibility_observer = [app](bool begins) {
    begins ? app->VisibilityBegins() : app->VisibilityEnds();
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

// The longest call of each kind in one play, by kind; null for a kind
// without a call.
std::map<CallKind, const Call*> LongestByKind(const std::vector<Call>& calls) {
  std::map<CallKind, const Call*> longest;
  for (const Call& c : calls) {
    const Call*& kept = longest[c.kind];
    if (!kept || c.ns > kept->ns) kept = &c;
  }
  return longest;
}

void BM_DayLongestUiThreadCall(benchmark::State& state) {
  TimedApplication* app = App();
  const std::vector<bench::Json> day = bench::DaySteps();
  QTemporaryDir shots;
  for (auto _ : state) {
    std::string error;
    if (!PlayDay(day, shots.path().toStdString(), false, &error)) {
      state.SkipWithError(("the day failed: " + error).c_str());
      return;
    }
    // Each play's calls, kept whole: the longest of a kind point into them.
    std::vector<std::vector<Call>> plays;
    std::map<CallKind, std::vector<qint64>> floors;
    for (int play = 0; play < kTimedPlays; ++play) {
      // Each floor is taken once right after each timed play, so that it
      // stands against that play's calls under the same load. The floors'
      // window waits hidden while the day plays.
      FloorHost host;
      auto toast = std::make_unique<ToastFloor>(host);
      host.window()->hide();
      FloorHost::Drain();
      if (!PlayTimedDay(day, shots.path().toStdString(), &error)) {
        state.SkipWithError(("the day failed: " + error).c_str());
        return;
      }
      plays.push_back(std::move(app->calls()));
      app->calls().clear();
      host.window()->show();
      FloorHost::Drain();
      floors[CallKind::kToastArrival].push_back(toast->ArrivalNs());
      toast.reset();
      floors[CallKind::kWaitingRoomShow].push_back(WaitingRoomShowFloorNs(host));
    }
    std::printf("UI-thread calls during the day: %zu; the longest of each kind (each play's "
                "longest in brackets):\n",
                plays.back().size());
    std::vector<std::map<CallKind, const Call*>> longest;
    for (const std::vector<Call>& calls : plays) longest.push_back(LongestByKind(calls));
    for (const KindGoal& k : kKindGoals) {
      std::vector<const Call*> each_play;
      std::string each;
      for (const auto& play : longest) {
        const auto found = play.find(k.kind);
        const Call* call = found == play.end() ? nullptr : found->second;
        each += each.empty() ? "" : ", ";
        each += call ? std::to_string(call->ns / 1000) : std::string("none");
        each_play.push_back(call);
      }
      // A kind missing from any play is not measured.
      if (std::find(each_play.begin(), each_play.end(), nullptr) != each_play.end()) {
        std::printf("  %s: none in a play\n", k.what);
        continue;
      }
      // Against the floor taken right after the same play: the play whose
      // ratio is the plays' median counts.
      const std::vector<qint64>& taken = floors[k.floor_of];
      std::vector<size_t> order(each_play.size());
      for (size_t i = 0; i < order.size(); ++i) order[i] = i;
      std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return each_play[a]->ns * taken[b] < each_play[b]->ns * taken[a];
      });
      const size_t median = order[order.size() / 2];
      std::string floors_each;
      for (qint64 ns : taken)
        floors_each += (floors_each.empty() ? "" : ", ") + std::to_string(ns / 1000);
      std::printf("  %s, in play %zu of the median ratio: %8.1f us [%s]  %s\n", k.what,
                  median + 1, each_play[median]->ns / 1000.0, each.c_str(),
                  each_play[median]->what.c_str());
      std::printf("    %s, after that play: %8.1f us [%s]\n", k.floor, taken[median] / 1000.0,
                  floors_each.c_str());
      // The toast's floor stands against two goals, each from its own play.
      bench::SetRatioFigures(k.figure, k.floor, each_play[median]->ns / 1e9,
                             taken[median] / 1e9);
      if (k.kind == CallKind::kOther) {
        bench::SetFigure(k.figure, each_play[median]->ns / 1e9);
        state.counters["longest_other_us"] = each_play[median]->ns / 1000.0;
      }
    }
    if (const char* listed = std::getenv("ADV_BENCH_LONGEST")) {
      std::vector<Call>& calls = plays.back();
      std::sort(calls.begin(), calls.end(),
                [](const Call& a, const Call& b) { return a.ns > b.ns; });
      const size_t shown = static_cast<size_t>(std::max(0, std::atoi(listed)));
      std::printf("the longest %zu of the last play:\n", std::min(shown, calls.size()));
      for (size_t i = 0; i < calls.size() && i < shown; ++i)
        std::printf("  %8.1f us  %s\n", calls[i].ns / 1000.0, calls[i].what.c_str());
    }
  }
}
BENCHMARK(BM_DayLongestUiThreadCall)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

// The day plays a fixed number of times and takes its own medians.
BENCH_ROUNDS(1);
