// Breaking 100 kB of text without a single break opportunity (a pasted
// token or address) into lines of a banner's width, against measuring the
// same text's width once, which the banner's content does before it splits.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QString>
#include <QStringList>

#include "bench/ratio_main.h"
#include "klui/kl_qt_text_helper.h"

namespace {

constexpr int kChars = 100 * 1024;
constexpr int kLineWidth = 300;

void EnsureApplication() {
  static int argc = 1;
  static char name[] = "bench_text_split";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
      qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    return new QGuiApplication(argc, argv);
  }();
  (void)app;
}

// The content widget's font.
QFont ContentFont() {
  QFont font;
  font.setPixelSize(12);
  return font;
}

const QString& UnbrokenText() {
  static const QString text = [] {
    QString made(kChars, QChar('a'));
    unsigned state = 12345;
    for (QChar& c : made) {
      state = state * 1103515245u + 12345u;
      c = QChar('a' + static_cast<int>((state >> 16) % 26));
    }
    return made;
  }();
  return text;
}

void BM_MeasureOnce(benchmark::State& state) {
  EnsureApplication();
  const QFontMetrics metrics(ContentFont());
  for (auto _ : state) {
    benchmark::DoNotOptimize(metrics.horizontalAdvance(UnbrokenText()));
  }
}
BENCHMARK(BM_MeasureOnce)->Unit(benchmark::kMillisecond);

void BM_SplitUnbroken(benchmark::State& state) {
  EnsureApplication();
  const QFont font = ContentFont();
  QStringList lines;
  for (auto _ : state) {
    KLQtTextHelper::SplitLinesByWord(UnbrokenText(), font, kLineWidth, lines);
    benchmark::DoNotOptimize(lines);
  }
  state.counters["lines"] = static_cast<double>(lines.size());
}
BENCHMARK(BM_SplitUnbroken)->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_RATIO(BM_SplitUnbroken, BM_MeasureOnce, 4.0);
