#include "bench/ratio_main.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <vector>

namespace bench {
namespace {

struct Ratio {
  std::string numerator;
  std::string part;  // subtracted from the numerator; empty for a plain ratio
  std::string denominator;
  double goal;
};

struct Limit {
  std::string name;
  double limit;
  std::string unit;
};

std::vector<Limit>& Limits() {
  static std::vector<Limit> limits;
  return limits;
}

std::map<std::string, double>& Figures() {
  static std::map<std::string, double> figures;
  return figures;
}

std::vector<Ratio>& Ratios() {
  static std::vector<Ratio> ratios;
  return ratios;
}

class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      // CPU seconds per iteration, whatever unit the run reports in.
      times_[run.benchmark_name()] =
          run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
  }
  const std::map<std::string, double>& times() const { return times_; }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

bool AddRatio(const std::string& numerator, const std::string& denominator,
              double goal) {
  Ratios().push_back({numerator, "", denominator, goal});
  return true;
}

void SetFigure(const std::string& name, double value) { Figures()[name] = value; }

bool AddLimit(const std::string& name, double limit, const std::string& unit) {
  Limits().push_back({name, limit, unit});
  return true;
}

bool AddShareRatio(const std::string& total, const std::string& part,
                   const std::string& denominator, double goal) {
  Ratios().push_back({total, part, denominator, goal});
  return true;
}

}  // namespace bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::CollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::map<std::string, double> times = reporter.times();
  for (const auto& [name, value] : bench::Figures()) times[name] = value;
  int missed = 0;
  for (const auto& l : bench::Limits()) {
    auto f = times.find(l.name);
    if (f == times.end()) {
      std::printf("%s: not measured MISSED\n", l.name.c_str());
      ++missed;
      continue;
    }
    const bool ok = f->second <= l.limit;
    if (!ok) ++missed;
    std::printf("%s = %.0f %s (goal: at most %.0f) %s\n", l.name.c_str(), f->second,
                l.unit.c_str(), l.limit, ok ? "met" : "MISSED");
  }
  for (const auto& r : bench::Ratios()) {
    auto n = times.find(r.numerator);
    auto d = times.find(r.denominator);
    auto p = r.part.empty() ? times.end() : times.find(r.part);
    std::string name = r.part.empty() ? r.numerator
                                      : "(" + r.numerator + " - " + r.part + ")";
    if (n == times.end() || d == times.end() || d->second <= 0 ||
        (!r.part.empty() && p == times.end())) {
      // A goal that could not be measured is not met.
      std::printf("ratio %s / %s: not measured%s\n", name.c_str(), r.denominator.c_str(),
                  r.goal > 0 ? " MISSED" : "");
      if (r.goal > 0) ++missed;
      continue;
    }
    const double numerator = n->second - (r.part.empty() ? 0.0 : p->second);
    const double ratio = numerator / d->second;
    const bool ok = r.goal <= 0 || ratio <= r.goal;
    if (!ok) ++missed;
    if (r.goal > 0) {
      std::printf("ratio %s / %s = %.2f (goal: at most %.1f) %s\n", name.c_str(),
                  r.denominator.c_str(), ratio, r.goal, ok ? "met" : "MISSED");
    } else {
      std::printf("ratio %s / %s = %.2f\n", name.c_str(), r.denominator.c_str(), ratio);
    }
  }
  benchmark::Shutdown();
  return missed > 0 ? 1 : 0;
}
