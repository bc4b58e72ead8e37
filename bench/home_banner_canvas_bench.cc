// The UI thread's work for the home banner on its canvas: the registered
// widget built for a view model that holds a banner, laid out and painted
// for the first time, and one layout and paint after the banner's data
// changed, each against an empty QWidget shown and painted in the same run.
// The banner's addresses are not fetched (another host's), so no picture
// is decoded here.
#include <benchmark/benchmark.h>

#include <string>

#include <QWidget>

#include "advertisements/home_banner/operating_banner_view_model.h"
#include "bench/gui_bench.h"
#include "bench/home_banner_bench.h"
#include "bench/ratio_main.h"
#include "framework/view_model/view_model.h"

namespace {

using base::variant::Variant;

constexpr int kWidth = 400;

// The host's banner with its addresses on another host's server.
Variant Banner(const std::string& title) {
  return bench::HomeBanner(4201, title, "https://cdn.test/bg.png", "https://cdn.test/right.png");
}

void BM_EmptyWidgetShownAndPainted(benchmark::State& state) {
  bench::EnsureQuietApplication();
  for (auto _ : state) {
    auto* widget = new QWidget;
    widget->resize(kWidth, 72);
    widget->show();
    benchmark::DoNotOptimize(widget->grab());
    delete widget;
    state.PauseTiming();
    bench::Drain();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_EmptyWidgetShownAndPainted)->Unit(benchmark::kMicrosecond);

void BM_BannerBuiltLaidOutAndPainted(benchmark::State& state) {
  bench::EnsureQuietApplication();
  bench::ShownHomeBanner banner(Banner("Meet better"));
  for (auto _ : state) {
    bench::ShownHomeBanner::Drawn drawn = banner.Build(kWidth);
    drawn.canvas->show();
    benchmark::DoNotOptimize(drawn.canvas->grab());
    state.PauseTiming();
    drawn.canvas.reset();
    drawn.root.reset();
    bench::Drain();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BannerBuiltLaidOutAndPainted)->Unit(benchmark::kMicrosecond);

// A new title arrives in the view model's banner prop; the canvas lays the
// tree out again and paints it.
void BM_BannerRelaidOutAfterDataChange(benchmark::State& state) {
  bench::EnsureQuietApplication();
  bench::ShownHomeBanner banner(Banner("Meet better"));
  bench::ShownHomeBanner::Drawn drawn = banner.Build(kWidth);
  drawn.canvas->grab();
  framework::StatefulViewModel* view_model = banner.shown->view_model();
  Variant ui[2] = {view_model->GetPropValue(advertisements::kPropBannerShow),
                   view_model->GetPropValue(advertisements::kPropBannerShow)};
  ui[1].Set("OperatingBannerBannerShowFields_kStringTitle", "Meet better, together, every day");
  int turn = 0;
  for (auto _ : state) {
    turn = 1 - turn;
    view_model->SetPropValue(advertisements::kPropBannerShow, ui[turn]);
    benchmark::DoNotOptimize(drawn.canvas->grab());
    state.PauseTiming();
    bench::Drain();
    state.ResumeTiming();
  }
  drawn.canvas.reset();
}
BENCHMARK(BM_BannerRelaidOutAfterDataChange)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCH_RATIO(BM_BannerBuiltLaidOutAndPainted, BM_EmptyWidgetShownAndPainted, 15.0);
BENCH_RATIO(BM_BannerRelaidOutAfterDataChange, BM_EmptyWidgetShownAndPainted, 15.0);
