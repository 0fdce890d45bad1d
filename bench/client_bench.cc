// Client operations against their floors, in process CPU time:
//
//   queryJobs answered by 10,000 jobs of 100 work items each, from an
//   in-process supervisor on 127.0.0.1 that sends a prepared frame, against
//   uncompress plus unpack of the same frame alone. Judged by: the whole
//   operation (configuration, request, transport, decoding, handing the
//   jobs over) costs at most 1.3 times the floor.
//
//   Submission of 1,000 jobs of 100 work items each: completion of every job
//   as submit() does it (zx.conf read for each job, the "maya" job type of
//   jobtypes/ loaded once for the submission, the environment) plus packing
//   the request plus compressing it, against compressing the same bytes
//   alone. Judged by: at most 1.5 times the floor.
#include <zlib.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "client/zx_job_completion.h"
#include "client/zx_job_query.h"
#include "config/zx_env_fixture.h"
#include "config/zx_env_snapshot.h"
#include "config/zx_paths.h"
#include "message/zx_message.h"
#include "model/zx_job.h"
#include "net/zx_connection.h"
#include "net/zx_frame.h"
#include "net/zx_listener.h"
#include "net/zx_request.h"
#include "serial/zx_writer.h"
#include "zx_bench_jobs.h"
#include "zx_bench_ratios.h"
#include "zx_bench_supervisor.h"

using namespace zx;

namespace {

constexpr int kQueryJobs = 10000;
constexpr int kSubmitJobs = 1000;

// A job as a submit carries it, or as a query answer does.
ZxJob* makeJob(int n, bool answered) {
  return zx::bench::makeJob(
      n,
      "{scene=\"/studio/projects/feature/seq040/shots/seq040_shot0420/lighting/maya/scenes/"
      "seq040_shot0420_lighting_v012.mb\" renderer=arnold camera=renderCam range=1001-1100 chunk=1}",
      answered);
}

// The surroundings of the client: a zx.conf of its own, a private
// temporary folder, the repository's job types.
struct Surroundings {
  zx::test::TempDir tmp;
  zx::test::ScopedEnv env;
  explicit Surroundings(int port) {
    tmp.mkdir("etc");
    tmp.mkdir("run", 0700);
    tmp.write("etc/zx.conf", "supervisor_port = " + std::to_string(port) + "\nclient_timeout = 60000\n");
    env.set("ZX_CONF_DIR", tmp.file("etc"))
        .set("XDG_RUNTIME_DIR", tmp.file("run"))
        .set("HOME", tmp.path())
        .set("ZX_SUPERVISOR", "127.0.0.1")
        .set("ZX_BROADCAST_ADDRESS", "127.0.0.1")
        .set("ZXPATH", std::string(ZX_SOURCE_DIR) + "/jobtypes")
        .unset("ZX_DOMAIN")
        .unset("ZXJOBID")
        .unset("ZXPGRPID");
    resetInstallDir();
  }
};

// The query answer: its packed message and its frame.
const zx::bench::Answer& queryAnswer() {
  static const zx::bench::Answer* answer = [] {
    ZxJobList* list = new ZxJobList;
    for (int i = 0; i < kQueryJobs; ++i) list->append(makeJob(i, true));
    return new zx::bench::Answer(zx::bench::answerOf(list));
  }();
  return *answer;
}

void BM_QueryJobs(benchmark::State& state) {
  const zx::bench::Answer& answer = queryAnswer();
  zx::bench::PreparedSupervisor supervisor(&answer.frame);
  Surroundings around(supervisor.port());
  for (auto _ : state) {
    ZxQuery query;
    query.filterList().append(makeFilter("user", "alice.johnson"));
    ZxJobList jobs;
    if (!queryJobs(query, jobs) || jobs.count() != kQueryJobs) state.SkipWithError("query failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(answer.payload.size()));
}

// The floor: the same frame's data through uncompress and the message
// decoder alone.
void BM_QueryFloor(benchmark::State& state) {
  const zx::bench::Answer& answer = queryAnswer();
  const Bytef* compressed = reinterpret_cast<const Bytef*>(answer.frame.data() + framing::kHeaderSize);
  const uLong c = static_cast<uLong>(answer.frame.size() - framing::kHeaderSize);
  for (auto _ : state) {
    std::unique_ptr<Bytef[]> out(new Bytef[answer.payload.size()]);
    uLongf u = answer.payload.size();
    if (uncompress(out.get(), &u, compressed, c) != Z_OK) state.SkipWithError("uncompress failed");
    ZxMessage reply;
    reply.unpack(out.get(), static_cast<int>(u));
    const ZxJobList* list = dynamic_cast<const ZxJobList*>(reply.content());
    if (!list || list->count() != kQueryJobs) state.SkipWithError("unpack failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(answer.payload.size()));
}

const ZxJobList& submitJobs() {
  static ZxJobList* list = [] {
    auto* l = new ZxJobList;
    for (int i = 0; i < kSubmitJobs; ++i) l->append(makeJob(i, false));
    return l;
  }();
  return *list;
}

int compressInto(std::vector<Bytef>& dest, const char* bytes, size_t n) {
  uLongf size = dest.size();
  return compress(dest.data(), &size, reinterpret_cast<const Bytef*>(bytes), n);
}

// Completion of every job as submit() does it, the request packed, and the
// packed bytes compressed as the frame is. The list is copied (and the
// previous copy destroyed) outside the timed part, so every round
// completes fresh jobs.
void BM_SubmitPrepare(benchmark::State& state) {
  Surroundings around(1);
  std::vector<Bytef> dest;
  size_t packed = 0;
  ZxJobList jobs;
  for (auto _ : state) {
    state.PauseTiming();
    jobs = submitJobs();
    state.ResumeTiming();
    const ZxEnvSnapshot env;
    const ZxString templatePath = submitTemplatePath(env);
    ZxJobTypeMemo types;
    for (int i = 0; i < jobs.count(); ++i) completeJob(*jobs.get(i), templatePath, &types);
    ZxRequest request(200, &jobs);
    ZxWriter out;
    out.pack(request.message());
    packed = static_cast<size_t>(out.used());
    if (dest.size() < compressBound(packed)) dest.resize(compressBound(packed));
    if (compressInto(dest, out.data(), packed) != Z_OK) state.SkipWithError("compress failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(packed));
}

// The floor: compressing the same request bytes (the completed list,
// packed once beforehand).
void BM_SubmitFloor(benchmark::State& state) {
  Surroundings around(1);
  ZxJobList jobs(submitJobs());
  const ZxEnvSnapshot env;
  const ZxString templatePath = submitTemplatePath(env);
  for (int i = 0; i < jobs.count(); ++i) completeJob(*jobs.get(i), templatePath);
  ZxRequest request(200, &jobs);
  ZxWriter out;
  out.pack(request.message());
  const std::string bytes(out.data(), static_cast<size_t>(out.used()));
  std::vector<Bytef> dest(compressBound(bytes.size()));
  for (auto _ : state)
    if (compressInto(dest, bytes.data(), bytes.size()) != Z_OK) state.SkipWithError("compress failed");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

// Each pair runs in repetitions shuffled among all four (Order::kShuffled)
// and counts with its medians: this machine's speed drifts by tens of
// percent within seconds, and shuffled repetitions give an operation and
// its floor the same drift.
BENCHMARK(BM_QueryJobs)
    ->Iterations(3)
    ->Repetitions(3)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueryFloor)
    ->Iterations(3)
    ->Repetitions(3)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SubmitPrepare)
    ->MinTime(1.0)
    ->Repetitions(5)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SubmitFloor)
    ->MinTime(1.0)
    ->Repetitions(5)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const zx::bench::Answer& answer = queryAnswer();
  std::printf("query answer: %zu jobs, %.1f MB packed, %.1f MB compressed\n", static_cast<size_t>(kQueryJobs),
              answer.payload.size() / 1e6, answer.frame.size() / 1e6);
  return zx::bench::runWithRatios(
      argc, argv,
      {
          {"queryJobs / uncompress+unpack", "BM_QueryJobs/iterations:3/repeats:3/process_time",
           "BM_QueryFloor/iterations:3/repeats:3/process_time", 1.3},
          {"submit completion+pack+compress / compress",
           "BM_SubmitPrepare/min_time:1.000/repeats:5/process_time",
           "BM_SubmitFloor/min_time:1.000/repeats:5/process_time", 1.5},
      },
      zx::bench::Order::kShuffled);
}
