// The UI thread's work for the home banner on its canvas: the registered
// widget built for a view model that holds a banner, laid out and painted
// for the first time, and one layout and paint after the banner's data
// changed, each against an empty QWidget shown and painted in the same run.
// The banner's addresses are not fetched (another host's), so no picture
// is decoded here.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include "advertisements/home_banner/operating_banner_view_model.h"
#include "advertisements/module/advertisements_module.h"
#include "advertisements/module/kl_advertisements_kl_module_runtime.h"
#include "bench/ratio_main.h"
#include "framework/view_model/view_model.h"
#include "host/base/log_control.h"
#include "host/framework/module_service_control.h"
#include "host/klui/host_resources.h"
#include "host/klui/widget_canvas.h"
#include "host/testing/container_helper.h"
#include "host/testing/fake_host.h"
#include "klui/widget_context.h"

namespace {

using base::variant::Variant;

constexpr int kWidth = 400;

QApplication& App() {
  static int argc = 1;
  static char name[] = "bench_home_banner_canvas";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
      qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    auto* made = new QApplication(argc, argv);
    base::log::SetLogLevel(0);
    return made;
  }();
  return *app;
}

void Drain() {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

Variant Banner(const std::string& title) {
  Variant banner = Variant::EmptyMap();
  banner.Set("bm_id", 1);
  banner.Set("id", 4201);
  banner.Set("name", "Spring offer");
  banner.Set("scheme_type", 2);
  banner.Set("scheme", "zorvan://page/home");
  banner.Set("is_old_banner", false);
  banner.Set("is_center_icon_banner", false);
  banner.Set("closeable", true);
  banner.Set("banner_bg_url", "https://cdn.test/bg.png");
  banner.Set("banner_right_icon_url", "https://cdn.test/right.png");
  banner.Set("title", title);
  banner.Set("title_color", "#FF1F2329");
  banner.Set("content", "Two months of the team plan free");
  banner.Set("content_color", "#FF4E5461");
  banner.Set("detail", "Details");
  banner.Set("detail_color", "#FF006FFF");
  banner.Set("banner_bg_color", "#FFEAF2FF");
  return banner;
}

// The module activated with the banner's slot shown without a view: its
// view model holds the banner, and the benchmark builds the widget for it.
struct ShownBanner {
  ShownBanner() {
    host.Model(10053).SetCallAnswer(0, Banner("Meet better"));
    host.Model(10074);
    host.Model(504).SetCallAnswer(9, Variant(), true);
    host.Model(685).SetCallAnswer(9, Variant(), true);
    Activate();
    runtime = host::CreateAndActivateRuntime(advertisements::kModuleName);
    helper = std::make_unique<host::testing::ContainerHelper>(runtime);
    host::testing::Contribution contribution;
    contribution.point = advertisements::kHomeBannerPoint;
    contribution.extension_id = advertisements::kHomeBannerExtensionId;
    Variant params = Variant::EmptyMap();
    params.Set("bm_id", 1);
    contribution.params = params;
    contribution.view = host::testing::ContributionView::kNone;
    std::string error;
    shown = helper->Show(contribution, nullptr, &error);
    item = advertisements::GetKLModuleRuntime()->FindWidget(advertisements::kHomeBannerExtensionId);
  }
  ~ShownBanner() {
    shown.reset();
    helper.reset();
    Deactivate();
  }

  // The widget built under a node of the host's, drawn on a canvas.
  struct Drawn {
    std::unique_ptr<klui::View> root;
    std::unique_ptr<klui::WidgetCanvas> canvas;
  };
  Drawn Build() {
    Drawn drawn;
    drawn.root = std::make_unique<klui::View>(klui::ViewKind::kWidget, nullptr);
    klui::InstallResources(drawn.root.get(), std::make_shared<klui::HostResources>());
    item->builder(klui::WidgetContext(drawn.root.get(),
                                      KLViewModel(shown->view_model()->weak_from_this())));
    drawn.canvas = std::make_unique<klui::WidgetCanvas>(drawn.root.get());
    drawn.canvas->resize(kWidth, 72);
    return drawn;
  }

  host::testing::FakeHost host;
  framework::module::IModuleRuntime* runtime = nullptr;
  std::unique_ptr<host::testing::ContainerHelper> helper;
  std::unique_ptr<host::testing::ShownContribution> shown;
  const klui::WidgetItem* item = nullptr;
};

void BM_EmptyWidgetShownAndPainted(benchmark::State& state) {
  App();
  for (auto _ : state) {
    auto* widget = new QWidget;
    widget->resize(kWidth, 72);
    widget->show();
    benchmark::DoNotOptimize(widget->grab());
    delete widget;
    state.PauseTiming();
    Drain();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_EmptyWidgetShownAndPainted)->Unit(benchmark::kMicrosecond);

void BM_BannerBuiltLaidOutAndPainted(benchmark::State& state) {
  App();
  ShownBanner banner;
  for (auto _ : state) {
    ShownBanner::Drawn drawn = banner.Build();
    drawn.canvas->show();
    benchmark::DoNotOptimize(drawn.canvas->grab());
    state.PauseTiming();
    drawn.canvas.reset();
    drawn.root.reset();
    Drain();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BannerBuiltLaidOutAndPainted)->Unit(benchmark::kMicrosecond);

// A new title arrives in the view model's banner prop; the canvas lays the
// tree out again and paints it.
void BM_BannerRelaidOutAfterDataChange(benchmark::State& state) {
  App();
  ShownBanner banner;
  ShownBanner::Drawn drawn = banner.Build();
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
    Drain();
    state.ResumeTiming();
  }
  drawn.canvas.reset();
}
BENCHMARK(BM_BannerRelaidOutAfterDataChange)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCH_RATIO(BM_BannerBuiltLaidOutAndPainted, BM_EmptyWidgetShownAndPainted, 15.0);
BENCH_RATIO(BM_BannerRelaidOutAfterDataChange, BM_EmptyWidgetShownAndPainted, 15.0);
