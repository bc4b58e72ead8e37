// A benchmark main that also prints ratios between named runs, so that a
// goal ("at most 3x the reference") can be read off one run.
#ifndef BENCH_RATIO_MAIN_H_
#define BENCH_RATIO_MAIN_H_

#include <string>

namespace bench {

// Registers "numerator / denominator" to be printed after the run, with the
// goal it is held against (0: no goal, printed for information).
bool AddRatio(const std::string& numerator, const std::string& denominator,
              double goal);

}  // namespace bench

#define BENCH_RATIO(num, den, goal) \
  static const bool bench_ratio_##num##_##den = ::bench::AddRatio(#num, #den, goal)

#endif  // BENCH_RATIO_MAIN_H_
