// Runs the registered Google Benchmarks, remembers each benchmark's CPU
// time per iteration (steadier than wall time on a shared machine), and then prints the ratios a benchmark is
// judged by: a time against another time measured in the same run (a larger input, or a reference such as
// memcpy or zlib on the same bytes).
//
//   int main(int argc, char** argv) {
//     return zx::bench::runWithRatios(argc, argv, {
//         {"expand 100k / 10k", "BM_Expand/100000", "BM_Expand/10000", 12.0},
//         {"expand / memcpy", "BM_Expand/100000", "BM_Memcpy/100000", zx::bench::kForInformation},
//     });
//   }
//
// Every judged line reads "ratio NAME ... ok" or "ratio NAME ... FAIL"
// (scripts/bench.sh counts them), and the exit status is 1 when any judged
// ratio fails:
//   ratio NAME = VALUE (limit <= LIMIT) ok|FAIL
//   ratio NAME: not measured, A did not run FAIL
//   ratio NAME: no benchmark named A FAIL          (checked before anything runs)
// A ratio whose benchmark the command line's --benchmark_filter left out is
// not judged, and says so; a ratio with the limit kForInformation is printed
// with its value only. The names in a table are a benchmark's full run name,
// as --benchmark_list_tests prints it ("BM_Write/100000/repeats:5").
#pragma once

#include <benchmark/benchmark.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace zx::bench {

// The limit of a ratio that is printed for information and never judged.
constexpr double kForInformation = std::numeric_limits<double>::infinity();

struct Ratio {
  std::string name;
  std::string numerator;    // benchmark name whose time is divided ...
  std::string denominator;  // ... by this one's
  double limit;             // the ratio must stay at or below this (or kForInformation)
  // When given, the ratio is divided by the same ratio of a reference: a
  // scaling judged against how a plain reference on the same data scales
  // on this machine (its caches included).
  std::string referenceNumerator = {};
  std::string referenceDenominator = {};

  std::vector<const std::string*> benchmarks() const {
    if (referenceNumerator.empty()) return {&numerator, &denominator};
    return {&numerator, &denominator, &referenceNumerator, &referenceDenominator};
  }
};

// Prints one judged line in the form every benchmark program shares and
// returns whether the value keeps its limit.
inline bool judge(const std::string& name, double value, double limit) {
  const bool ok = value <= limit;
  std::printf("ratio %s = %.2f (limit <= %.2f) %s\n", name.c_str(), value, limit, ok ? "ok" : "FAIL");
  return ok;
}

// Google Benchmark 1.7 marks a run that called SkipWithError by
// error_occurred, later versions by skipped.
template <class R>
auto skippedRun(const R& r, int) -> decltype(static_cast<bool>(r.error_occurred)) {
  return r.error_occurred;
}
template <class R>
auto skippedRun(const R& r, long) -> decltype(static_cast<bool>(r.skipped)) {
  return static_cast<bool>(r.skipped);
}

// Collects each benchmark's CPU time per iteration. A benchmark run in
// repetitions counts with the median of its repetitions: on a shared
// machine one slow repetition then moves nothing. A benchmark that reports
// its aggregates only (ReportAggregatesOnly) counts with the median the
// library computed from the same repetitions. A run that was skipped with an
// error does not count: its benchmark did not run.
class TimeCollector : public benchmark::ConsoleReporter {
 public:
  // Colours on a terminal only, so that a log (scripts/bench.sh) stays plain text.
  TimeCollector() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
  bool ReportContext(const Context& context) override {
    ran_ = true;
    return ConsoleReporter::ReportContext(context);
  }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (skippedRun(r, 0) || r.iterations <= 0) continue;
      const double seconds = r.cpu_accumulated_time / static_cast<double>(r.iterations);
      if (r.run_type == Run::RT_Iteration)
        times_[r.run_name.str()].push_back(seconds);
      else if (r.aggregate_name == "median")
        medians_[r.run_name.str()] = seconds;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // False when the command line only listed the benchmarks.
  bool ran() const { return ran_; }
  std::map<std::string, double> seconds() const {
    std::map<std::string, double> out = medians_;
    for (const auto& entry : times_) {
      std::vector<double> t = entry.second;
      std::sort(t.begin(), t.end());
      out[entry.first] = t[t.size() / 2];
    }
    return out;
  }

 private:
  bool ran_ = false;
  std::map<std::string, std::vector<double>> times_;
  std::map<std::string, double> medians_;
};

// Keeps freed memory in the process. Benchmarks free all they built at the
// end of every iteration; glibc would give those pages back to the system
// and fault them in again on the next iteration, a cost that grows with the
// working set (page faults) rather than with the algorithm. A host process
// such as Maya keeps its heap warm: so do the benchmarks, for all sizes alike.
inline void keepHeapWarm() {
#if defined(__GLIBC__)
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
#endif
}

// How the benchmarks run: in the order they were registered, or with their
// repetitions shuffled among each other. Shuffled repetitions let a time and
// its reference see the same drift of a shared machine's speed, which moves
// by tens of percent within seconds; a benchmark judged that way registers
// Repetitions(N) and counts with its median.
enum class Order { kRegistered, kShuffled };

// Parses the given command line into the library's flags.
inline void parseFlags(std::vector<char*> args) {
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
}

// The full names of the registered benchmarks that `filter` selects, as
// --benchmark_list_tests prints them. Leaves the listing flag off.
inline std::set<std::string> listBenchmarks(char* program, const std::string& filter) {
  char listOn[] = "--benchmark_list_tests=true";
  char listOff[] = "--benchmark_list_tests=false";
  parseFlags({program, listOn});
  std::ostringstream names, errors;
  benchmark::ConsoleReporter lister;
  lister.SetOutputStream(&names);
  lister.SetErrorStream(&errors);  // "failed to match any benchmarks": an empty set
  benchmark::RunSpecifiedBenchmarks(&lister, filter);
  parseFlags({program, listOff});
  std::set<std::string> out;
  std::istringstream lines(names.str());
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) out.insert(line);
  return out;
}

// Checks that every benchmark a ratio names is registered, so that a renamed
// benchmark fails at once rather than leaving its ratio unmeasured.
inline bool ratioNamesRegistered(const std::vector<Ratio>& ratios, const std::set<std::string>& registered) {
  bool ok = true;
  for (const Ratio& r : ratios)
    for (const std::string* name : r.benchmarks())
      if (registered.count(*name) == 0) {
        std::printf("ratio %s: no benchmark named %s FAIL\n", r.name.c_str(), name->c_str());
        ok = false;
      }
  if (!ok) std::printf("(--benchmark_list_tests=true lists the registered names)\n");
  return ok;
}

// Prints every ratio of the table from the times of the run; returns 1 when
// a judged ratio breaks its limit or its benchmarks did not run although
// the filter selected them.
inline int reportRatios(const std::vector<Ratio>& ratios, const std::map<std::string, double>& seconds,
                        const std::set<std::string>& selected) {
  int status = 0;
  for (const Ratio& r : ratios) {
    const bool judged = !std::isinf(r.limit);
    const std::vector<const std::string*> names = r.benchmarks();
    auto leftOut = std::find_if(names.begin(), names.end(),
                                [&](const std::string* n) { return selected.count(*n) == 0; });
    if (leftOut != names.end()) {
      std::printf("ratio %s: not measured, --benchmark_filter leaves out %s; not judged\n", r.name.c_str(),
                  (*leftOut)->c_str());
      continue;
    }
    auto missing = std::find_if(names.begin(), names.end(), [&](const std::string* n) {
      auto t = seconds.find(*n);
      return t == seconds.end() || t->second <= 0;
    });
    if (missing != names.end()) {
      std::printf("ratio %s: not measured, %s did not run%s\n", r.name.c_str(), (*missing)->c_str(),
                  judged ? " FAIL" : " (for information)");
      if (judged) status = 1;
      continue;
    }
    double value = seconds.at(r.numerator) / seconds.at(r.denominator);
    if (!r.referenceNumerator.empty())
      value /= seconds.at(r.referenceNumerator) / seconds.at(r.referenceDenominator);
    if (!judged)
      std::printf("ratio %s = %.2f (for information)\n", r.name.c_str(), value);
    else if (!judge(r.name, value, r.limit))
      status = 1;
  }
  return status;
}

// Runs the benchmarks the command line selects and judges the ratios.
inline int runWithRatios(int argc, char** argv, const std::vector<Ratio>& ratios,
                         Order order = Order::kRegistered) {
  keepHeapWarm();
  std::vector<char*> userArgs(argv, argv + argc);
  parseFlags(userArgs);
  const std::set<std::string> selected = listBenchmarks(argv[0], benchmark::GetBenchmarkFilter());
  if (!ratioNamesRegistered(ratios, listBenchmarks(argv[0], "all"))) return 1;
  std::fflush(stdout);
  // Parse the command line again, after the listings: the shuffling flag
  // goes first, so that one given on the command line still wins.
  std::vector<char*> args = {argv[0]};
  char shuffle[] = "--benchmark_enable_random_interleaving=true";
  if (order == Order::kShuffled) args.push_back(shuffle);
  args.insert(args.end(), userArgs.begin() + 1, userArgs.end());
  parseFlags(args);
  TimeCollector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();
  std::fflush(stdout);
  // Benchmarks were selected but none reported: --benchmark_list_tests only listed them.
  if (!collector.ran() && !selected.empty()) return 0;
  return reportRatios(ratios, collector.seconds(), selected);
}

}  // namespace zx::bench
