// `zx jobs --json` against its floor, in one process:
//
//   BM_Floor: uncompress plus unpack of a query's answer of 10,000 jobs of
//   100 work items each (one prepared frame, zx_bench_jobs.h).
//   BM_JobsJson: the same, then the jobs written as the JSON that
//   `zx jobs --json` prints, through the program's own function
//   (src/commands/zx_jobs_json.h), to /dev/null.
//
// Judged by: BM_JobsJson at most 2 times BM_Floor. The repetitions of the
// two are shuffled among each other, so that both see the same drift of a
// shared machine's speed.
#include <cstdio>
#include <string>

#include "commands/zx_jobs_json.h"
#include "message/zx_message.h"
#include "zx_bench_jobs.h"
#include "zx_bench_ratios.h"

using namespace zx;

namespace {

const zx::bench::Answer& answer() {
  static const zx::bench::Answer a = zx::bench::makeAnswer();
  return a;
}

void BM_Floor(benchmark::State& state) {
  const zx::bench::Answer& a = answer();
  for (auto _ : state) {
    ZxMessage reply;
    if (!zx::bench::decodeFrame(a.frame, a.payload.size(), reply))
      state.SkipWithError("the reply does not decode");
    benchmark::DoNotOptimize(reply.content());
  }
}

// The JSON written to a file, as the command line writes it to standard
// output.
class FileOut : public ZxTextOut {
 public:
  explicit FileOut(std::FILE* file) : file_(file) {}
  bool write(const char* bytes, size_t n) override { return std::fwrite(bytes, 1, n, file_) == n; }

 private:
  std::FILE* file_;
};

void BM_JobsJson(benchmark::State& state) {
  const zx::bench::Answer& a = answer();
  std::FILE* sink = std::fopen("/dev/null", "w");
  if (!sink) {
    state.SkipWithError("/dev/null cannot be opened");
    return;
  }
  FileOut out(sink);
  for (auto _ : state) {
    ZxMessage reply;
    if (!zx::bench::decodeFrame(a.frame, a.payload.size(), reply)) {
      state.SkipWithError("the reply does not decode");
      break;
    }
    if (!writeJobsJson(*static_cast<ZxJobList*>(reply.content()), out)) {
      state.SkipWithError("the JSON cannot be written");
      break;
    }
  }
  std::fclose(sink);
}

BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_JobsJson)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  answer();  // built once, before anything is timed
  return zx::bench::runWithRatios(
      argc, argv,
      {
          {"zx jobs --json / uncompress+unpack", "BM_JobsJson/iterations:1/repeats:5",
           "BM_Floor/iterations:1/repeats:5", 2.0},
      },
      zx::bench::Order::kShuffled);
}
