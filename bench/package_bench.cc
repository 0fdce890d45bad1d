// Package string benchmarks on an agenda-like package: one array of N work
// hashes. Writing, parsing (one level, then each element), and the compact
// conversions must grow linearly: the time for 100,000 items against the
// time for 10,000, each the median of nine repetitions shuffled among all
// the benchmarks, so that a busy machine does not decide the ratio.
//
// A package of 10,000 items (about 3 MB with its elements) stays in a
// processor's second-level cache, one of 100,000 does not: on the machine
// these bars were set on, a plain copy of the same elements end to end
// scales 12.5-16 times, while the writer's instruction count scales 9.5
// times. So each scaling is judged against the copy's in the same run, with
// the allowance a limit of 12 gives 10 times the items (1.2); the scalings
// themselves are printed for information.
#include <string>
#include <vector>

#include "commands/zx_package_string.h"
#include "commands/zx_package_tree.h"
#include "model/zx_string_list.h"
#include "zx_bench_ratios.h"

using namespace zx;

namespace {

// Repetitions of every benchmark; a ratio takes the median of each side's.
constexpr int kRepetitions = 9;

// A work hash of realistic size: a frame range name and a command line.
ZxString workHash(int i) {
  int first = i * 10 + 1;
  std::string range = std::to_string(first) + "-" + std::to_string(first + 9);
  std::string data = "render -r file -s " + std::to_string(first) + " -e " + std::to_string(first + 9) +
                     " -rd \"/proj/images/shot" + std::to_string(i % 100) + "\" /proj/scenes/shot_v012.mb";
  ZxStringList hash;
  hash.add("hash");
  hash.add("name");
  hash.add(ZxString(range.c_str()));
  hash.add("data");
  hash.add(ZxString(data.c_str()));
  hash.add("retries");
  hash.add("3");
  ZxString text;
  writePackage(hash, text);
  return text;
}

ZxStringList agendaList(int n) {
  ZxStringList list;
  list.add("array");
  for (int i = 0; i < n; ++i) list.add(workHash(i));
  return list;
}

ZxString agendaText(int n) {
  ZxString text;
  writePackage(agendaList(n), text);
  return text;
}

void BM_WritePackage(benchmark::State& state) {
  ZxStringList list = agendaList(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    ZxString text;
    writePackage(list, text);
    benchmark::DoNotOptimize(text.c_str());
  }
}

// The reference for writing: the same elements copied end to end, each
// followed by a blank, into a text sized beforehand (no quoting, no escapes).
void BM_CopyElements(benchmark::State& state) {
  ZxStringList list = agendaList(static_cast<int>(state.range(0)));
  long long size = 0;
  for (int i = 0; i < list.count(); ++i) size += list.get(i)->length() + 1;
  for (auto _ : state) {
    ZxString text;
    text.reserve(static_cast<int>(size));
    for (int i = 0; i < list.count(); ++i) text.append(*list.get(i)).append(' ');
    benchmark::DoNotOptimize(text.c_str());
  }
}

void BM_ParsePackage(benchmark::State& state) {
  ZxString text = agendaText(static_cast<int>(state.range(0)));
  state.counters["bytes"] = text.length();
  for (auto _ : state) {
    ZxStringList top;
    parsePackage(text, top);
    ZxStringList element;
    int items = 0;
    for (int i = 1; i < top.count(); ++i) {
      parsePackage(*top.get(i), element);
      items += element.count();
    }
    benchmark::DoNotOptimize(items);
  }
}

void BM_PackageToCompact(benchmark::State& state) {
  ZxString text = agendaText(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    ZxString compact = packageToCompact(text);
    benchmark::DoNotOptimize(compact.c_str());
  }
}

void BM_CompactToPackage(benchmark::State& state) {
  ZxString compact = packageToCompact(agendaText(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    ZxString text = compactToPackage(compact);
    benchmark::DoNotOptimize(text.c_str());
  }
}

BENCHMARK(BM_WritePackage)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_CopyElements)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ParsePackage)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_PackageToCompact)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_CompactToPackage)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

// The full name of a benchmark of this file at n items.
std::string named(const char* benchmark, int n) {
  return std::string(benchmark) + "/" + std::to_string(n) + "/repeats:" + std::to_string(kRepetitions);
}

}  // namespace

int main(int argc, char** argv) {
  const char* const copy = "BM_CopyElements";
  std::vector<zx::bench::Ratio> ratios = {
      {"copy of the elements 100k / 10k", named(copy, 100000), named(copy, 10000),
       zx::bench::kForInformation},
  };
  const char* const operations[][2] = {{"write", "BM_WritePackage"},
                                       {"parse", "BM_ParsePackage"},
                                       {"to compact", "BM_PackageToCompact"},
                                       {"from compact", "BM_CompactToPackage"}};
  for (const auto& op : operations) {
    const std::string scaling = std::string(op[0]) + " 100k / 10k";
    ratios.push_back({scaling, named(op[1], 100000), named(op[1], 10000), zx::bench::kForInformation});
    ratios.push_back({scaling + ", over the copy's", named(op[1], 100000), named(op[1], 10000), 1.2,
                      named(copy, 100000), named(copy, 10000)});
  }
  return zx::bench::runWithRatios(argc, argv, ratios, zx::bench::Order::kShuffled);
}
