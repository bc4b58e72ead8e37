// Heap the home banner's canvas keeps over many banners: 300 banner events
// from the host, each followed by the pictures' fetch and a paint, once with
// picture addresses of their own every time and once with the same
// addresses every time (the floor, in the same run). The pictures come from
// a loopback server and are as large as a banner's. What the first play
// keeps beyond the floor must stay within 60 MB.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <string>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include "bench/gui_bench.h"
#include "bench/home_banner_bench.h"
#include "bench/ratio_main.h"
#include "host/testing/loopback_http_server.h"

namespace {

using base::variant::Variant;

constexpr int kEvents = 300;
constexpr int kWidth = 400;
constexpr double kGoalBytes = 60.0 * 1024 * 1024;

const bool kLimit = bench::AddLimit("own_addresses_extra_heap_bytes", kGoalBytes, "bytes");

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
  return bench::HomeBanner(4201 + n, "Meet better " + std::to_string(n % 2), background, icon);
}

// The banner's slot shown and its widget drawn on a canvas, as the home
// page has it.
struct ShownBanner {
  ShownBanner() : drawn(shown.Build(kWidth)) { drawn.canvas->show(); }

  // The host's banner event, then what the home page does: a paint, the
  // pictures it asked for fetched and decoded, and a paint with them.
  void Receive(const Variant& banner) {
    shown.host.Model(10053).Fire(0, banner);
    drawn.canvas->grab();
    QElapsedTimer waited;
    waited.start();
    while (drawn.canvas->pictures_loading() > 0 && waited.elapsed() < 5000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    drawn.canvas->grab();
    bench::Drain();
  }

  bench::ShownHomeBanner shown{Variant()};
  bench::ShownHomeBanner::Drawn drawn;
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
  bench::EnsureQuietApplication();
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

// Its measure is its own, over a fixed number of plays.
BENCH_ROUNDS(1);
