// Vetting a picture from outside beside decoding one: the pass over an
// 8 MB progressive JPEG of noise (no scan is skipped, so the walk reads
// every byte) against Qt decoding a 4096 x 4096 PNG. The vetting is the
// one library both the host kit and the module link.
#include <benchmark/benchmark.h>

#include <random>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

#include "bench/ratio_main.h"
#include "vetting/picture_vetting.h"

namespace {

const QByteArray& ProgressiveJpeg() {
  static const QByteArray jpeg = [] {
    constexpr int kSide = 3100;
    QImage noise(kSide, kSide, QImage::Format_RGB32);
    std::mt19937 random(1);
    for (int y = 0; y < kSide; ++y) {
      auto* line = reinterpret_cast<QRgb*>(noise.scanLine(y));
      for (int x = 0; x < kSide; ++x) line[x] = random() | 0xFF000000u;
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.setQuality(90);
    writer.write(noise);
    return buffer.data();
  }();
  return jpeg;
}

const QByteArray& LargePng() {
  static const QByteArray png = [] {
    QImage image(4096, 4096, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x) line[x] = qRgb(x & 255, y & 255, (x ^ y) & 255);
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
  }();
  return png;
}

void BM_VetProgressiveJpeg(benchmark::State& state) {
  const QByteArray& jpeg = ProgressiveJpeg();
  // Close under the limit, and passed: the whole walk is timed.
  vetting::VettedPicture picture;
  if (jpeg.size() < 7 * 1024 * 1024 || !vetting::VetPicture(jpeg, &picture, nullptr)) {
    state.SkipWithError("the picture is not an 8 MB progressive JPEG that passes");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(vetting::VetPicture(jpeg, &picture, nullptr));
  }
  state.counters["bytes"] = jpeg.size();
}
BENCHMARK(BM_VetProgressiveJpeg)->Unit(benchmark::kMillisecond);

void BM_DecodeLargePng(benchmark::State& state) {
  const QByteArray& png = LargePng();
  for (auto _ : state) {
    QImage image;
    image.loadFromData(png, "PNG");
    benchmark::DoNotOptimize(image.bits());
  }
}
BENCHMARK(BM_DecodeLargePng)->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_RATIO(BM_VetProgressiveJpeg, BM_DecodeLargePng, 0.05);
