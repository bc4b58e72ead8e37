// A benchmark main that also prints ratios between named runs, so that a
// goal ("at most 3x the reference") can be read off one run, and exits
// non-zero when a goal is missed.
//
// The benchmarks run in rounds, each round every benchmark once, so that
// the runs a ratio names stand side by side under the same load; a ratio
// is the median of its rounds' ratios, printed with their spread.
// ADV_BENCH_ROUNDS=N sets the number of rounds (7 by default; a program
// whose benchmarks play a fixed number of times says 1).
//
// Exit status: 2 when a benchmark failed (skipped with an error) or a goal
// could not be measured, 1 when a goal was missed, 0 otherwise. With
// ADV_BENCH_GOALS=print a missed goal is printed but does not fail the
// run (a shared machine, as in CI); a failure still does.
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
// bytes), which ratios may name as they name a benchmark run. A run's
// counters are figures too, by their names, as the run reports them.
void SetFigure(const std::string& name, double value);
// The two figures of one ratio alone, for when a name it shares with
// another ratio stands for another value there (a floor taken after the
// play that counts for this ratio, not for that one).
void SetRatioFigures(const std::string& numerator, const std::string& denominator,
                     double numerator_value, double denominator_value);
// A goal on a figure alone: at most `limit`, printed in `unit`.
bool AddLimit(const std::string& name, double limit, const std::string& unit);

// The rounds this program runs, whatever ADV_BENCH_ROUNDS says: for
// benchmarks that take their own measure over a fixed number of plays.
bool SetRounds(int rounds);

}  // namespace bench

#define BENCH_RATIO(num, den, goal) \
  static const bool bench_ratio_##num##_##den = ::bench::AddRatio(#num, #den, goal)
#define BENCH_SHARE_RATIO(total, part, den, goal)                 \
  static const bool bench_share_##total##_##part##_##den =        \
      ::bench::AddShareRatio(#total, #part, #den, goal)
#define BENCH_ROUNDS(n) static const bool bench_rounds = ::bench::SetRounds(n)

#endif  // BENCH_RATIO_MAIN_H_
