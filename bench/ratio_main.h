// A benchmark main that also prints ratios between named runs, so that a
// goal ("at most 3x the reference") can be read off one run, and exits
// non-zero when a goal is missed.
#ifndef BENCH_RATIO_MAIN_H_
#define BENCH_RATIO_MAIN_H_

#include <string>

namespace bench {

// Registers "numerator / denominator" to be printed after the run, with the
// goal it is held against (0: no goal, printed for information).
bool AddRatio(const std::string& numerator, const std::string& denominator,
              double goal);
// "(total - part) / denominator": the share of `total` that is not `part`
// (the module's work on a road whose stand-in work `part` measures alone).
bool AddShareRatio(const std::string& total, const std::string& part,
                   const std::string& denominator, double goal);

// A figure a benchmark measured by itself (a time in seconds, a size in
// bytes), which ratios may name as they name a benchmark run.
void SetFigure(const std::string& name, double value);
// A goal on a figure alone: at most `limit`, printed in `unit`.
bool AddLimit(const std::string& name, double limit, const std::string& unit);

}  // namespace bench

#define BENCH_RATIO(num, den, goal) \
  static const bool bench_ratio_##num##_##den = ::bench::AddRatio(#num, #den, goal)
#define BENCH_SHARE_RATIO(total, part, den, goal)                 \
  static const bool bench_share_##total##_##part##_##den =        \
      ::bench::AddShareRatio(#total, #part, #den, goal)

#endif  // BENCH_RATIO_MAIN_H_
