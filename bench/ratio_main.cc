#include "bench/ratio_main.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <vector>

namespace bench {
namespace {

struct Ratio {
  std::string numerator;
  std::string denominator;
  double goal;
};

std::vector<Ratio>& Ratios() {
  static std::vector<Ratio> ratios;
  return ratios;
}

class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      times_[run.benchmark_name()] = run.GetAdjustedCPUTime();
    }
  }
  const std::map<std::string, double>& times() const { return times_; }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

bool AddRatio(const std::string& numerator, const std::string& denominator,
              double goal) {
  Ratios().push_back({numerator, denominator, goal});
  return true;
}

}  // namespace bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::CollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto& times = reporter.times();
  int failed = 0;
  for (const auto& r : bench::Ratios()) {
    auto n = times.find(r.numerator);
    auto d = times.find(r.denominator);
    if (n == times.end() || d == times.end() || d->second <= 0) continue;
    const double ratio = n->second / d->second;
    const bool ok = r.goal <= 0 || ratio <= r.goal;
    if (!ok) ++failed;
    if (r.goal > 0) {
      std::printf("ratio %s / %s = %.2f (goal: at most %.1f) %s\n",
                  r.numerator.c_str(), r.denominator.c_str(), ratio, r.goal,
                  ok ? "met" : "MISSED");
    } else {
      std::printf("ratio %s / %s = %.2f\n", r.numerator.c_str(),
                  r.denominator.c_str(), ratio);
    }
  }
  benchmark::Shutdown();
  return 0;
}
