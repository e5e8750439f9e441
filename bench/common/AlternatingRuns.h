#pragma once
// Figures that hold on a shared, noisy machine. The measured path (A) and its baseline (B) run
// alternately, A B A B ..., so that a drift of the machine (another job starting, the disk
// writing back, a frequency change) hits both sides alike. Each pair gives one ratio; a figure
// is the median of those ratios, printed with their minimum and maximum, so one disturbed run
// can neither make nor spoil it. Every run is followed by a check that its work was really done
// (bytes received and written, a digest, equal documents); a figure with one failed check is
// refused instead of printed, so it can never come from a short cut.
//
// Header only and free of windows.h: the native and the Windows benchmarks include it alike.
//
//   bench::Side a{prepare, run, check}, b{...};
//   const bench::Comparison c = bench::RunAlternating(7, a, b);
//   ok &= bench::Report("download_vs_bare_loop", c, bench::kSpeed, ">= 0.90", "bytes, MD5");
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace bench {

// Fewer pairs than this give no figure: a median of five still ignores two disturbed runs.
constexpr int kMinPairs = 5;

// Seconds taken by one call of f.
template <class F>
double TimeIt(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  std::forward<F>(f)();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One side of a comparison.
struct Side {
  std::function<void()> prepare;  // before each run, outside the clock; may be empty
  // The run: returns the seconds its work took (TimeIt measures a call; a run in a child
  // process reports the child's own figure).
  std::function<double()> run;
  // After each run, outside the clock: "" when the work was done, else what is wrong.
  std::function<std::string()> check;
};

struct Spread {
  double median = 0, min = 0, max = 0;
};

inline Spread SpreadOf(std::vector<double> values) {
  if (values.empty()) return {};
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  return {median, values.front(), values.back()};
}

// How a ratio is put: kTime = A's time / B's time (below 1: A is faster); kSpeed = B's time /
// A's time (above 1: A is faster).
enum RatioKind { kTime, kSpeed };

struct Comparison {
  std::vector<double> measured, baseline;  // seconds of each counted run, in pairs
  std::string failure;                     // the first failed check; "" when all passed

  Spread Ratio(RatioKind kind) const {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < measured.size() && i < baseline.size(); ++i) {
      const double a = measured[i], b = baseline[i];
      if (a > 0 && b > 0) ratios.push_back(kind == kTime ? a / b : b / a);
    }
    return SpreadOf(std::move(ratios));
  }
};

// Runs `warmups` uncounted pairs, then `pairs` counted ones, A before B in each. Stops at the
// first failed check (the figure is refused anyway).
inline Comparison RunAlternating(int pairs, const Side& measured, const Side& baseline,
                                 int warmups = 1) {
  Comparison c;
  auto once = [&](const Side& side, std::vector<double>* into) {
    if (side.prepare) side.prepare();
    const double seconds = side.run();
    std::string problem = side.check ? side.check() : "the run has no check";
    if (problem.empty() && !(seconds > 0)) problem = "no time was measured";
    if (!problem.empty()) {
      c.failure = (&side == &measured ? "measured run: " : "baseline run: ") + problem;
      return false;
    }
    if (into) into->push_back(seconds);
    return true;
  };
  for (int i = 0; i < warmups + pairs; ++i) {
    const bool counted = i >= warmups;
    if (!once(measured, counted ? &c.measured : nullptr) ||
        !once(baseline, counted ? &c.baseline : nullptr))
      break;
  }
  return c;
}

// Prints one figure: "<name> <median> (min .., max .., N alternating pairs; A .. ms, B .. ms;
// target ..; checked: ..)", or "<name> REFUSED: <why>". False when refused.
inline bool Report(const std::string& name, const Comparison& c, RatioKind kind,
                   const std::string& target, const std::string& checked) {
  if (!c.failure.empty()) {
    std::printf("%s REFUSED: %s\n", name.c_str(), c.failure.c_str());
    return false;
  }
  if (c.measured.size() < std::size_t(kMinPairs)) {
    std::printf("%s REFUSED: only %zu pairs ran\n", name.c_str(), c.measured.size());
    return false;
  }
  const Spread r = c.Ratio(kind);
  const Spread a = SpreadOf(c.measured), b = SpreadOf(c.baseline);
  std::printf(
      "%s %.3f (min %.3f, max %.3f; %zu alternating pairs; %s; median %.1f ms vs baseline "
      "%.1f ms; target %s; checked every run: %s)\n",
      name.c_str(), r.median, r.min, r.max, c.measured.size(),
      kind == kTime ? "time ratio" : "speed ratio", a.median * 1e3, b.median * 1e3,
      target.empty() ? "none" : target.c_str(), checked.c_str());
  // BENCH_RUNS=1 in the environment also lists every pair, to see what a spread comes from.
  if (const char* runs = std::getenv("BENCH_RUNS"); runs && *runs == '1') {
    for (std::size_t i = 0; i < c.measured.size(); ++i)
      std::printf("  pair %zu: %.1f ms vs %.1f ms\n", i + 1, c.measured[i] * 1e3,
                  c.baseline[i] * 1e3);
  }
  std::fflush(stdout);
  return true;
}

}  // namespace bench
