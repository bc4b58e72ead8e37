// Heap the home banner's canvas keeps over many banners: 300 banner events
// from the host, each followed by the pictures' fetch and a paint, once with
// picture addresses of their own every time and once with the same
// addresses every time (the floor, in the same run). The pictures come from
// a loopback server and are as large as a banner's. What the first play
// keeps beyond the floor must stay within 60 MB.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <memory>
#include <string>

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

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
#include "host/testing/loopback_http_server.h"
#include "klui/widget_context.h"

namespace {

using base::variant::Variant;

constexpr int kEvents = 300;
constexpr int kWidth = 400;
constexpr double kGoalBytes = 60.0 * 1024 * 1024;

const bool kLimit = bench::AddLimit("own_addresses_extra_heap_bytes", kGoalBytes, "bytes");

QApplication& App() {
  static int argc = 1;
  static char name[] = "bench_home_banner_memory";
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

// Every arena's chunks in use and the large ones mapped apart: decodes run
// on Qt's pool, in arenas of their own.
double HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd);
}

std::string Png(int width, int height, QColor from, QColor to) {
  QImage picture(width, height, QImage::Format_ARGB32);
  QPainter painter(&picture);
  QLinearGradient gradient(0, 0, width, height);
  gradient.setColorAt(0, from);
  gradient.setColorAt(1, to);
  painter.fillRect(picture.rect(), gradient);
  painter.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  return bytes.toStdString();
}

Variant Banner(int n, const std::string& background, const std::string& icon) {
  Variant banner = Variant::EmptyMap();
  banner.Set("bm_id", 1);
  banner.Set("id", 4201 + n);
  banner.Set("name", "Spring offer");
  banner.Set("scheme_type", 2);
  banner.Set("scheme", "zorvan://page/home");
  banner.Set("is_old_banner", false);
  banner.Set("is_center_icon_banner", false);
  banner.Set("closeable", true);
  banner.Set("banner_bg_url", background);
  banner.Set("banner_right_icon_url", icon);
  banner.Set("title", "Meet better " + std::to_string(n % 2));
  banner.Set("title_color", "#FF1F2329");
  banner.Set("content", "Two months of the team plan free");
  banner.Set("content_color", "#FF4E5461");
  banner.Set("detail", "Details");
  banner.Set("detail_color", "#FF006FFF");
  banner.Set("banner_bg_color", "#FFEAF2FF");
  return banner;
}

// The module activated, the banner's slot shown and its widget drawn on a
// canvas, as the home page has it.
struct ShownBanner {
  ShownBanner() {
    host.Model(10053).SetCallAnswer(0, Variant(), false);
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
    const klui::WidgetItem* item =
        advertisements::GetKLModuleRuntime()->FindWidget(advertisements::kHomeBannerExtensionId);
    root = std::make_unique<klui::View>(klui::ViewKind::kWidget, nullptr);
    klui::InstallResources(root.get(), std::make_shared<klui::HostResources>());
    item->builder(
        klui::WidgetContext(root.get(), KLViewModel(shown->view_model()->weak_from_this())));
    canvas = std::make_unique<klui::WidgetCanvas>(root.get());
    canvas->resize(kWidth, 72);
    canvas->show();
  }
  ~ShownBanner() {
    canvas.reset();
    root.reset();
    shown.reset();
    helper.reset();
    Deactivate();
  }

  // The host's banner event, then what the home page does: a paint, the
  // pictures it asked for fetched and decoded, and a paint with them.
  void Receive(const Variant& banner) {
    host.Model(10053).Fire(0, banner);
    canvas->grab();
    QElapsedTimer waited;
    waited.start();
    while (canvas->pictures_loading() > 0 && waited.elapsed() < 5000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    canvas->grab();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  host::testing::FakeHost host;
  framework::module::IModuleRuntime* runtime = nullptr;
  std::unique_ptr<host::testing::ContainerHelper> helper;
  std::unique_ptr<host::testing::ShownContribution> shown;
  std::unique_ptr<klui::View> root;
  std::unique_ptr<klui::WidgetCanvas> canvas;
};

// The heap the banner keeps after kEvents events, beyond what it held after
// the first: with `own` every event names pictures of its own.
double HeapKept(bool own, benchmark::State& state) {
  host::testing::LoopbackHttpServer server;
  server.Serve("/bg.png", Png(960, 144, QColor(0xEA, 0xF2, 0xFF), QColor(0x00, 0x6F, 0xFF)));
  server.Serve("/icon.png", Png(96, 96, QColor(0xFF, 0xAA, 0x00), QColor(0x1F, 0x23, 0x29)));
  auto address = [&](const char* path, int n) {
    return server.Url(path) + (own ? "?n=" + std::to_string(n) : std::string());
  };
  ShownBanner banner;
  banner.Receive(Banner(0, address("/bg.png", 0), address("/icon.png", 0)));
  const double first = HeapInUse();
  for (int n = 1; n <= kEvents; ++n)
    banner.Receive(Banner(n, address("/bg.png", n), address("/icon.png", n)));
  const double kept = HeapInUse() - first;
  if (server.RequestCount("/bg.png") != (own ? kEvents + 1u : 1u))
    state.SkipWithError("the banner's pictures were not fetched as asked");
  return kept;
}

void BM_HeapKeptOver300BannerEvents(benchmark::State& state) {
  App();
  for (auto _ : state) {
    const double same = HeapKept(false, state);
    const double own = HeapKept(true, state);
    std::printf("heap kept over %d banner events: same addresses %.0f bytes, own addresses %.0f bytes\n",
                kEvents, same, own);
    state.counters["same_addresses"] = same;
    state.counters["own_addresses"] = own;
    bench::SetFigure("own_addresses_extra_heap_bytes", own - same);
  }
}
BENCHMARK(BM_HeapKeptOver300BannerEvents)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
