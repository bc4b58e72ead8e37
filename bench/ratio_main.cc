/*
 * Runs every registered benchmark for a number of rounds, printing only the first round's table,
 * and collects each round's CPU seconds per iteration and counters by name. After the rounds, main
 * checks each registered limit and ratio against the median of its per-round values and sets the
 * exit code. Failed runs and unmeasured goals give 2, missed goals give 1 unless ADV_BENCH_GOALS
 * is "print", and anything else gives 0. Figures set through SetFigure or SetRatioFigures go into
 * the round that is running when they are called.
 */
#include "bench/ratio_main.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace bench {
namespace {

// Used only when SetRounds was not called and ADV_BENCH_ROUNDS is unset.
constexpr int kDefaultRounds = 7;

struct Ratio {
  std::string numerator;
  std::string part;  // subtracted from the numerator; empty for a plain ratio
  std::string denominator;
  // An upper bound on the median; zero or less makes the ratio print-only, so it can neither miss
  // nor fail.
  double goal;
};

// A single named figure whose median must stay at or below limit; unit is only printed.
struct Limit {
  std::string name;
  double limit;
  std::string unit;
};

// One round's measures.
struct Round {
  // Times (CPU seconds per iteration) and figures, by name.
  std::map<std::string, double> values;
  // Ratios' own figures, by (numerator, denominator).
  std::map<std::pair<std::string, std::string>, std::pair<double, double>> own;
};

std::vector<Limit>& Limits() {
  static std::vector<Limit> limits;
  return limits;
}

std::vector<Ratio>& Ratios() {
  static std::vector<Ratio> ratios;
  return ratios;
}

std::vector<Round>& Rounds() {
  // Starts with one round so the first run has a back() to write into; main appends one before
  // each later round.
  static std::vector<Round> rounds(1);
  return rounds;
}

std::optional<int>& FixedRounds() {
  static std::optional<int> rounds;
  return rounds;
}

// Prints the first round's table, as the library does; takes every round's
// times.
class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  // In later rounds this returns true without printing, so the header appears once.
  bool ReportContext(const Context& context) override {
    return !printing_ || ConsoleReporter::ReportContext(context);
  }
  void ReportRuns(const std::vector<Run>& runs) override {
    if (printing_) ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // Aggregate rows from repetitions are skipped; with repetitions, the last iteration run in a
      // round is the one that stays.
      if (run.run_type != Run::RT_Iteration) continue;
      if (run.error_occurred) {
        // Collected across all rounds, so an error that recurs is listed once per round.
        failures_.push_back(run.benchmark_name() + ": " + run.error_message);
        continue;
      }
      // CPU seconds per iteration, whatever unit the run reports in.
      Round& round = Rounds().back();
      // Example: 250 reported in kMicrosecond gives 250 / 1e6 = 0.00025 seconds. The counters are
      // written afterwards, so a counter with a benchmark's name replaces that benchmark's time.
      round.values[run.benchmark_name()] =
          run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      for (const auto& [name, counter] : run.counters) round.values[name] = counter.value;
    }
  }
  void set_printing(bool on) { printing_ = on; }
  const std::vector<std::string>& failures() const { return failures_; }

 private:
  bool printing_ = true;
  std::vector<std::string> failures_;
};

int RoundCount() {
  if (FixedRounds()) return *FixedRounds();
  const char* given = std::getenv("ADV_BENCH_ROUNDS");
  // A value that atoi cannot read gives 0, which is then raised to 1.
  const int rounds = given ? std::atoi(given) : kDefaultRounds;
  return std::max(1, rounds);
}

// A figure to print: small ratios (a few per cent) keep their digits.
std::string Shown(double value) {
  char text[32];
  // Nonzero values below 0.1, including negatives, keep four decimals, so 0.0312 is not shown as
  // 0.03.
  std::snprintf(text, sizeof text, value != 0 && value < 0.1 ? "%.4f" : "%.2f", value);
  return text;
}

// The median of the values and, with more than one, their spread.
struct Summary {
  double median;
  std::string spread;
};

Summary Summarise(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  // For an even count the two middle values are averaged: 1, 2, 3, 4 gives 2.5. Callers pass only
  // non-empty vectors.
  const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  if (n == 1) return {median, ""};
  return {median, " (median of " + std::to_string(n) + " rounds, " + Shown(values.front()) +
                      " to " + Shown(values.back()) + ")"};
}

// A ratio's value in each round; empty when a round lacks a run it names.
std::vector<double> PerRound(const Ratio& r) {
  std::vector<double> values;
  for (const Round& round : Rounds()) {
    if (r.part.empty()) {
      // For a plain ratio, figures set through SetRatioFigures take the place of the named run
      // values for that round.
      auto own = round.own.find({r.numerator, r.denominator});
      if (own != round.own.end()) {
        if (own->second.second <= 0) return {};
        values.push_back(own->second.first / own->second.second);
        continue;
      }
    }
    const auto& v = round.values;
    auto n = v.find(r.numerator);
    auto d = v.find(r.denominator);
    auto p = r.part.empty() ? v.end() : v.find(r.part);
    if (n == v.end() || d == v.end() || d->second <= 0 || (!r.part.empty() && p == v.end())) {
      return {};
    }
    // Example: push_to_record 0.00012, stand_in_road 0.0001 and bare_answer_parse 0.00001 give
    // (0.00012 - 0.0001) / 0.00001 = 2.
    values.push_back((n->second - (r.part.empty() ? 0.0 : p->second)) / d->second);
  }
  return values;
}

std::vector<double> FigurePerRound(const std::string& name) {
  std::vector<double> values;
  for (const Round& round : Rounds()) {
    auto f = round.values.find(name);
    // A single round without the figure makes the whole figure unmeasured rather than giving a
    // median of fewer rounds.
    if (f == round.values.end()) return {};
    values.push_back(f->second);
  }
  return values;
}

}  // namespace

bool AddRatio(const std::string& numerator, const std::string& denominator,
              double goal) {
  Ratios().push_back({numerator, "", denominator, goal});
  return true;
}

// This writes into the current round only, so a figure set in some rounds but not all counts as
// not measured.
void SetFigure(const std::string& name, double value) { Rounds().back().values[name] = value; }

void SetRatioFigures(const std::string& numerator, const std::string& denominator,
                     double numerator_value, double denominator_value) {
  Rounds().back().own[{numerator, denominator}] = {numerator_value, denominator_value};
}

bool AddLimit(const std::string& name, double limit, const std::string& unit) {
  Limits().push_back({name, limit, unit});
  return true;
}

bool AddShareRatio(const std::string& total, const std::string& part,
                   const std::string& denominator, double goal) {
  Ratios().push_back({total, part, denominator, goal});
  return true;
}

bool SetRounds(int rounds) {
  // SetRounds overrides ADV_BENCH_ROUNDS and is raised to at least 1.
  FixedRounds() = std::max(1, rounds);
  return true;
}

}  // namespace bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const char* goals = std::getenv("ADV_BENCH_GOALS");
  // Goals are enforced when the variable is unset or set to any value other than "print".
  const bool enforce = !(goals && std::strcmp(goals, "print") == 0);
  bench::CollectingReporter reporter;
  const int rounds = bench::RoundCount();
  for (int round = 0; round < rounds; ++round) {
    if (round > 0) bench::Rounds().emplace_back();
    reporter.set_printing(round == 0);
    benchmark::RunSpecifiedBenchmarks(&reporter);
  }
  if (rounds > 1) std::printf("(the table is round 1 of %d)\n", rounds);
  int failed = 0;
  int missed = 0;
  for (const std::string& failure : reporter.failures()) {
    std::printf("FAILED %s\n", failure.c_str());
    ++failed;
  }
  for (const auto& l : bench::Limits()) {
    const std::vector<double> values = bench::FigurePerRound(l.name);
    if (values.empty()) {
      std::printf("%s: not measured FAILED\n", l.name.c_str());
      ++failed;
      continue;
    }
    const bench::Summary s = bench::Summarise(values);
    const bool ok = s.median <= l.limit;
    if (!ok) ++missed;
    std::printf("%s = %.0f %s%s (goal: at most %.0f) %s\n", l.name.c_str(), s.median,
                l.unit.c_str(), s.spread.c_str(), l.limit, ok ? "met" : "MISSED");
  }
  for (const auto& r : bench::Ratios()) {
    const std::string name =
        r.part.empty() ? r.numerator : "(" + r.numerator + " - " + r.part + ")";
    const std::vector<double> values = bench::PerRound(r);
    if (values.empty()) {
      // A goal that could not be measured is a failure, not a miss.
      std::printf("ratio %s / %s: not measured%s\n", name.c_str(), r.denominator.c_str(),
                  r.goal > 0 ? " FAILED" : "");
      if (r.goal > 0) ++failed;
      continue;
    }
    const bench::Summary s = bench::Summarise(values);
    // A ratio without a goal is always counted as met.
    const bool ok = r.goal <= 0 || s.median <= r.goal;
    if (!ok) ++missed;
    std::printf("ratio %s / %s = %s%s", name.c_str(), r.denominator.c_str(),
                bench::Shown(s.median).c_str(), s.spread.c_str());
    if (r.goal > 0) {
      std::printf(" (goal: at most %g) %s\n", r.goal, ok ? "met" : "MISSED");
    } else {
      std::printf("\n");
    }
  }
  benchmark::Shutdown();
  // Failures outrank misses, so the exit code is 2 even when goals were also missed.
  if (failed > 0) return 2;
  if (missed > 0 && !enforce) std::printf("(ADV_BENCH_GOALS=print: a missed goal is only printed)\n");
  return missed > 0 && enforce ? 1 : 0;
}
