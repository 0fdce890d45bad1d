// zxjobinfo through melhost and the plug-in, against its floor:
//
//   melhost runs `string $jobs[] = `zxjobinfo -user all`;` with the plug-in
//   loaded, against a supervisor on 127.0.0.1 that answers with 10,000 jobs
//   of 100 work items each (one prepared frame). Its CPU time (user and
//   system, of the whole child process: start, plug-in load, exchange,
//   decoding, the job hashes, the MEL strings) is compared with the floor:
//   uncompress plus unpack of the same reply bytes, in a fresh process as
//   well (a child of the benchmark that decodes the reply and ends), so that
//   both start with a cold heap. Judged by: at most 3 times the floor.
//
//   The peak resident memory of the melhost process against the size of
//   the uncompressed reply. Judged by: at most 4 times.
//
//   zx.jobinfo(user="all") of the Python package, in a python3 process
//   against the same supervisor: the whole call as a script makes it (the
//   exchange, the decoding, the job hashes, the dicts), start and import
//   included. Judged by: at most 3 times the floor.
//
// The times are the best of a few runs (the machine is shared), the peak
// the highest. Nothing leaves 127.0.0.1.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "config/zx_env_fixture.h"
#include "config/zx_paths.h"
#include "message/zx_message.h"
#include "zx_bench_jobs.h"
#include "zx_bench_ratios.h"
#include "zx_bench_supervisor.h"

using namespace zx;

namespace {

constexpr int kRounds = 3;

using zx::bench::Answer;
using zx::bench::kJobs;
using zx::bench::kWorkItems;

// The floor, run as `jobinfo_bench --floor FRAME_FILE SIZE`: uncompress and
// unpack of the frame's data (SIZE bytes uncompressed); true when it decodes
// into the whole list.
bool decodeFrameFile(const char* path, size_t u) {
  std::ifstream in(path, std::ios::binary);
  const std::string frame((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ZxMessage reply;
  return zx::bench::decodeFrame(frame, u, reply);
}

double seconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

// The peak resident set of a running process, in KiB (0 when unknown). It
// belongs to the program the process runs now, not to the benchmark that
// forked it.
long peakOf(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.compare(0, 6, "VmHWM:") == 0) return std::stol(line.substr(6));
  return 0;
}

struct ChildRun {
  bool ok = false;
  double cpu = 0;   // user + system seconds
  double wall = 0;  // seconds
  long peakKb = 0;  // peak resident set of the program, last seen before the end
  std::string out;
};

// Runs `argv` with standard output to `outPath`; its CPU time from the
// system's accounting, its peak memory watched while it runs.
ChildRun runChild(const std::vector<std::string>& argv, const std::string& outPath) {
  ChildRun run;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out >= 0) dup2(out, 1);
    execv(args[0], args.data());
    _exit(127);
  }
  if (pid < 0) return run;
  int status = 0;
  rusage usage{};
  for (;;) {
    // The last reading: the high-water mark only grows while one program
    // runs, and readings from before the exec belong to the benchmark's
    // copy of itself.
    const long peak = peakOf(pid);
    if (peak > 0) run.peakKb = peak;
    const pid_t done = wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) break;
    if (done < 0) return run;
    usleep(2000);
  }
  run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  std::ifstream in(outPath);
  std::stringstream text;
  text << in.rdbuf();
  run.out = text.str();
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  zx::bench::keepHeapWarm();  // this process only; the children start afresh
  if (argc == 4 && std::string(argv[1]) == "--floor")
    return decodeFrameFile(argv[2], std::stoul(argv[3])) ? 0 : 1;

  const Answer answer = zx::bench::makeAnswer();
  std::printf("zxjobinfo answer: %d jobs of %d work items, %.1f MB packed, %.1f MB compressed\n", kJobs,
              kWorkItems, static_cast<double>(answer.payload.size()) / 1e6,
              static_cast<double>(answer.frame.size()) / 1e6);
  zx::test::TempDir tmp;
  const std::string frameFile = tmp.write("frame.bin", answer.frame);

  ChildRun floor;
  floor.cpu = 1e9;
  for (int i = 0; i < kRounds; ++i) {
    ChildRun r = runChild({"/proc/self/exe", "--floor", frameFile, std::to_string(answer.payload.size())},
                          tmp.file("floor.txt"));
    if (!r.ok) {
      std::printf("the reply does not decode\n");
      return 1;
    }
    if (r.cpu < floor.cpu) floor = r;
  }

  // For comparison only: the same decoding in this process once its heap is
  // warm (no fresh pages to fault in), as in a long-running host.
  double warm = 1e9;
  for (int i = 0; i < kRounds; ++i) {
    timespec a, b;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &a);
    if (!decodeFrameFile(frameFile.c_str(), answer.payload.size())) return 1;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &b);
    const double s =
        static_cast<double>(b.tv_sec - a.tv_sec) + static_cast<double>(b.tv_nsec - a.tv_nsec) / 1e9;
    if (s < warm) warm = s;
  }

  zx::bench::PreparedSupervisor supervisor(&answer.frame);
  tmp.mkdir("etc");
  tmp.mkdir("run", 0700);
  tmp.write("etc/zx.conf",
            "supervisor_port = " + std::to_string(supervisor.port()) + "\nclient_timeout = 60000\n");
  zx::test::ScopedEnv env;
  env.set("ZX_CONF_DIR", tmp.file("etc"))
      .set("XDG_RUNTIME_DIR", tmp.file("run"))
      .set("HOME", tmp.path())
      .set("ZX_SUPERVISOR", "127.0.0.1")
      .set("ZX_BROADCAST_ADDRESS", "127.0.0.1")
      .unset("ZX_DOMAIN")
      .unset("ZXPATH");
  resetInstallDir();

  const std::string script = "string $jobs[] = `zxjobinfo -user all`; print (size($jobs) + \"\\n\");";
  ChildRun best;
  best.cpu = 1e9;
  long peakKb = 0;
  for (int i = 0; i < kRounds; ++i) {
    ChildRun r = runChild({ZX_MELHOST_PATH, "-p", ZX_PLUGIN_PATH, "-c", script}, tmp.file("out.txt"));
    if (!r.ok || r.out != std::to_string(kJobs) + "\n") {
      std::printf("melhost failed: %s\n", r.out.c_str());
      return 1;
    }
    if (r.cpu < best.cpu) best = r;
    if (r.peakKb > peakKb) peakKb = r.peakKb;
  }
#ifdef ZX_PYTHON_PATH
  // zx.jobinfo() as a script calls it: python3 imports the module and asks
  // for everyone's jobs, which come back as dicts (start and import
  // included, as melhost's start and the plug-in's load are above).
  env.set("PYTHONPATH", ZX_PYTHON_PATH);
  const std::string python = "import zx; print(len(zx.jobinfo(user='all')))";
  ChildRun py;
  py.cpu = 1e9;
  for (int i = 0; i < kRounds; ++i) {
    ChildRun r = runChild({ZX_PYTHON_EXECUTABLE, "-c", python}, tmp.file("py.txt"));
    if (!r.ok || r.out != std::to_string(kJobs) + "\n") {
      std::printf("python3 zx.jobinfo() failed: %s\n", r.out.c_str());
      return 1;
    }
    if (r.cpu < py.cpu) py = r;
  }
#endif
  const double uncompressedKb = static_cast<double>(answer.payload.size()) / 1024.0;
  std::printf("floor (uncompress + unpack in a fresh process): %.0f ms CPU, peak %.1f MB\n", floor.cpu * 1e3,
              static_cast<double>(floor.peakKb) / 1024.0);
  std::printf("the same decoding in this process, heap warm: %.0f ms CPU (not judged)\n", warm * 1e3);
  std::printf("melhost zxjobinfo: %.0f ms CPU, %.0f ms wall, peak %.1f MB\n", best.cpu * 1e3, best.wall * 1e3,
              static_cast<double>(peakKb) / 1024.0);
  bool ok = zx::bench::judge("melhost zxjobinfo / uncompress+unpack", best.cpu / floor.cpu, 3.0);
  ok = zx::bench::judge("melhost peak memory / uncompressed reply",
                        static_cast<double>(peakKb) / uncompressedKb, 4.0) &&
       ok;
#ifdef ZX_PYTHON_PATH
  std::printf("python3 zx.jobinfo(): %.0f ms CPU, %.0f ms wall, peak %.1f MB\n", py.cpu * 1e3, py.wall * 1e3,
              static_cast<double>(py.peakKb) / 1024.0);
  ok = zx::bench::judge("python zx.jobinfo / uncompress+unpack", py.cpu / floor.cpu, 3.0) && ok;
#endif
  return ok ? 0 : 1;
}
