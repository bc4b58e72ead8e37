// The UI thread's work for one easter egg: the view built into its
// container and filled from a toast value with its first frame painted, and
// the collapse into the pendant to its last frame, each against an empty
// QWidget shown and painted in the same run.
#include <benchmark/benchmark.h>

#include <memory>

#include <QCoreApplication>
#include <QWidget>

#include "advertisements/easter_egg/inmeeting_advertisements_view_model.h"
#include "advertisements/module/qt_ui_registration.h"
#include "bench/gui_bench.h"
#include "bench/ratio_main.h"
#include "framework/view_model/view_model.h"
#include "host/qtkit/animation_clock.h"
#include "host/testing/fake_host.h"
#include "qtkit/app_base_ui_view.h"
#include "qtkit/zv_qt_ui_util.h"

namespace {

using base::variant::Variant;

void App() {
  static const bool loaded = [] {
    bench::EnsureQuietApplication();
    return ZVQtUiUtil::LoadQtModuleResource(host::testing::kModuleQtResourcePath, "");
  }();
  (void)loaded;
}

Variant Toast() {
  Variant data = Variant::EmptyMap();
  data.Set("content", "Collect your coupon now");
  data.Set("content_color", "#333333");
  data.Set("link_text", "Open");
  data.Set("link_text_color", "#FF6600");
  data.Set("background_color", "#FFF4E0");
  data.Set("animation_img_path", "");
  data.Set("animation_img_fmt", 0);
  data.Set("adv_logo_text", "AD");
  data.Set("adv_logo_text_color", "#B0B6C333");
  return data;
}

// One egg in a shown container, as the host holds it.
struct Egg {
  explicit Egg(QWidget* container)
      : view_model(std::make_shared<framework::StatefulViewModel>()),
        view(advertisements::MakeEasterEggExtensionView()) {
    view->AsUIView()->Build({}, container, nullptr, true);
    view->AttachViewModel(std::shared_ptr<framework::StatefulViewModel>(view_model));
  }
  ~Egg() {
    view->Dispose();
    view->DestroyFrame();
  }
  QWidget* frame() { return view->AsUIView()->frame(); }

  std::shared_ptr<framework::StatefulViewModel> view_model;
  std::shared_ptr<AppBaseView> view;
};

// An empty widget that counts its paints: the floor is known to paint.
class EmptyWidget : public QWidget {
 public:
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent* event) override {
    ++paints;
    QWidget::paintEvent(event);
  }
};

void BM_EmptyWidgetShownAndPainted(benchmark::State& state) {
  App();
  for (auto _ : state) {
    auto* widget = new EmptyWidget;
    widget->resize(300, 66);
    widget->show();
    // A new window paints once the window system has exposed it, on the
    // loop's next turn: a repaint before that paints nothing.
    QCoreApplication::processEvents();
    const int paints = widget->paints;
    delete widget;
    if (paints != 1) {
      state.SkipWithError("the empty widget was not painted once");
      break;
    }
    state.PauseTiming();
    bench::Drain();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_EmptyWidgetShownAndPainted)->Unit(benchmark::kMicrosecond);

// The view as the host built it when it showed the contribution; the toast
// value arrives, fills and lays the widgets out, starts the entry animation
// and its first frame is painted.
void BM_EggToastFilledAndPainted(benchmark::State& state) {
  App();
  host::qtkit::ManualAnimationClock clock;
  QWidget container;
  container.resize(400, 100);
  container.show();
  const Variant toast = Toast();
  for (auto _ : state) {
    state.PauseTiming();
    auto egg = std::make_unique<Egg>(&container);
    egg->frame()->repaint();
    bench::Drain();
    state.ResumeTiming();
    egg->view_model->SetPropValue(advertisements::kPropEasterEggToastInfo, toast);
    egg->frame()->repaint();
    state.PauseTiming();
    clock.Advance(600);
    egg.reset();
    bench::Drain();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_EggToastFilledAndPainted)->Unit(benchmark::kMicrosecond);

// The same with the view's widget tree built first, for information.
void BM_EggToastBuiltAndPainted(benchmark::State& state) {
  App();
  host::qtkit::ManualAnimationClock clock;
  QWidget container;
  container.resize(400, 100);
  container.show();
  const Variant toast = Toast();
  for (auto _ : state) {
    auto egg = std::make_unique<Egg>(&container);
    egg->view_model->SetPropValue(advertisements::kPropEasterEggToastInfo, toast);
    egg->frame()->repaint();
    state.PauseTiming();
    clock.Advance(600);
    egg.reset();
    bench::Drain();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_EggToastBuiltAndPainted)->Unit(benchmark::kMicrosecond);

void BM_EggCollapsedAndPainted(benchmark::State& state) {
  App();
  host::qtkit::ManualAnimationClock clock;
  QWidget container;
  container.resize(400, 100);
  container.show();
  const Variant toast = Toast();
  Variant pendant = Variant::EmptyMap();
  pendant.Set("img_path", "");
  for (auto _ : state) {
    state.PauseTiming();
    auto egg = std::make_unique<Egg>(&container);
    egg->view_model->SetPropValue(advertisements::kPropEasterEggToastInfo, toast);
    clock.Advance(500);
    egg->frame()->repaint();
    bench::Drain();
    state.ResumeTiming();
    egg->view_model->SetPropValue(advertisements::kPropEasterEggPendantInfo, pendant);
    // The collapse's frames up to its end, 32 of them at a screen's 60 Hz,
    // the last one painted.
    clock.Advance(500);
    egg->frame()->repaint();
    state.PauseTiming();
    egg.reset();
    bench::Drain();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_EggCollapsedAndPainted)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCH_RATIO(BM_EggToastFilledAndPainted, BM_EmptyWidgetShownAndPainted, 15.0);
BENCH_RATIO(BM_EggToastBuiltAndPainted, BM_EmptyWidgetShownAndPainted, 0);
BENCH_RATIO(BM_EggCollapsedAndPainted, BM_EmptyWidgetShownAndPainted, 15.0);
