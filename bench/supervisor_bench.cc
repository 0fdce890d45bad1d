// The local supervisor under load, on loopback: submissions per second
// (one job of 100 work items per request, a new connection each, as the
// client library sends them) from 1 and from 8 client processes, and the
// latency of queries with 10,000 jobs stored; beside them, in the same
// run, SQLite's own rate for inserting the same stored bytes into the same
// table with the same settings (WAL, the supervisor's sync mode), one
// transaction per row.
//
// Judged by: with 8 clients the supervisor reaches at least half of
// SQLite's per-transaction rate (printed as the ratio of the times per
// job, at most 2.00). A sync's cost on a shared virtual disk drifts by a
// factor of three within seconds, so the two are measured in three rounds
// of reference-then-supervisor, each round gives its ratio, and the median
// round is judged. Group commit is what makes this reachable when every
// commit syncs: one sync serves all the submissions that arrived meanwhile.
// With --sync full the supervisor can outrun the reference even with one
// client: on a virtual disk a sync that follows the previous one at once
// waits for it, while the supervisor's syncs come spaced by the handling of
// each request. --sync normal shows the rates without syncs at commit.
//
// The query latencies are Google Benchmarks (real time): one job by id, and
// a listing of all 10,000 jobs (their heads, without work items).
//
//   supervisor_bench [--sync full|normal] [benchmark options]
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "model/zx_field.h"
#include "model/zx_filter.h"
#include "zx_bench_ratios.h"
#include "zx_sup_client.h"
#include "zx_sup_sqlite_store.h"

using namespace zx;

namespace {

constexpr int kItems = 100;
constexpr int kStoredForQueries = 10000;
constexpr int kSingleClientSubmits = 300;
constexpr int kClients = 8;
constexpr int kSubmitsPerClient = 100;
constexpr int kReferenceRows = 300;
constexpr int kRounds = 3;

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A job as a submission script makes it: 100 frames, each with its command
// line arguments.
ZxJob* benchJob(int n) {
  ZxJob* job =
      zx::sup::makeJob(ZxString("seq040_shot").appendInt(n % 500).append("_lighting_beauty_v012"), 0);
  job->setCluster("/lighting/feature");
  job->setRequirements("host.os=\"linux\" and host.memory >= 32000");
  job->setPrototype("maya");
  for (int w = 0; w < kItems; ++w) {
    ZxWork* item = new ZxWork;
    item->setName(ZxString().appendPadded(1001 + w, 4));
    item->setData(ZxString("-s ").appendInt(1001 + w).append(" -e ").appendInt(1001 + w));
    job->agenda().append(item);
  }
  return job;
}

// The supervisor's process.
struct Server {
  pid_t pid = -1;
  int port = 0;
  std::string db;

  bool start(const std::string& database, const char* sync) {
    db = database;
    int out[2];
    if (::pipe(out) != 0) return false;
    pid = ::fork();
    if (pid == 0) {
      ::dup2(out[1], 1);
      ::close(out[0]);
      ::execl(ZX_SUPERVISOR_PATH, ZX_SUPERVISOR_PATH, "--port", "0", "--db", db.c_str(), "--quiet", "--sync",
              sync, "--max-connections", "32", "--exit-after", "3600", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(out[1]);
    char line[128] = {0};
    size_t got = 0;
    while (got < sizeof line - 1) {
      const ssize_t r = ::read(out[0], line + got, 1);
      if (r <= 0 || line[got] == '\n') break;
      ++got;
    }
    ::close(out[0]);
    const char* colon = std::strrchr(line, ':');
    port = colon ? std::atoi(colon + 1) : 0;
    return port > 0;
  }
  void stop() {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
  }
};

Server g_server;

// Runs `clients` processes of `each` submissions (a job of kItems items
// each, `jobsPerSubmit` jobs per request); the wall time from the moment
// they are all told to go until the last one is done, or -1 on a failure.
double submitFrom(int clients, int each, int jobsPerSubmit) {
  int go[2];
  if (::pipe(go) != 0) return -1;
  std::vector<pid_t> children;
  for (int c = 0; c < clients; ++c) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(go[1]);
      char byte;
      if (::read(go[0], &byte, 1) != 0) ::_exit(2);  // the parent closes: everybody starts
      zx::sup::Client client("127.0.0.1", g_server.port, 60000);
      for (int i = 0; i < each; ++i) {
        ZxJobList jobs;
        for (int j = 0; j < jobsPerSubmit; ++j) jobs.append(benchJob(i * jobsPerSubmit + j));
        ZxErr error;
        std::unique_ptr<ZxJobList> accepted = client.submit(jobs, error);
        if (!accepted || accepted->count() != jobsPerSubmit) {
          std::fprintf(stderr, "submit failed: %s\n", error.message().c_str());
          ::_exit(1);
        }
      }
      ::_exit(0);
    }
    children.push_back(pid);
  }
  ::close(go[0]);
  const auto start = std::chrono::steady_clock::now();
  ::close(go[1]);
  bool ok = true;
  for (pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  return ok ? secondsSince(start) : -1;
}

// SQLite alone: the stored parts of one job inserted kReferenceRows times
// into a fresh database of the supervisor's schema, one transaction each.
double sqliteRowsPerSecond(const std::string& folder, bool full, int round) {
  sqlite3* source = nullptr;
  sqlite3_open_v2(g_server.db.c_str(), &source, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* read = nullptr;
  sqlite3_prepare_v2(
      source,
      "SELECT owner, status, name, pid, pgrp, priority, cluster, cpus, due, head, subjobs, agenda "
      "FROM jobs ORDER BY id LIMIT 1",
      -1, &read, nullptr);
  if (!read || sqlite3_step(read) != SQLITE_ROW) {
    std::fprintf(stderr, "no stored job to copy\n");
    return -1;
  }
  const std::string db = folder + "/reference" + std::to_string(round) + ".db";
  {
    zx::sup::SqliteStore schema;
    ZxErr error;
    if (!schema.open(db, full ? zx::sup::SqliteStore::kSyncFull : zx::sup::SqliteStore::kSyncNormal, error))
      return -1;
  }
  sqlite3* target = nullptr;
  sqlite3_open(db.c_str(), &target);
  sqlite3_exec(target, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  sqlite3_exec(target, full ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL", nullptr, nullptr,
               nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(
      target,
      "INSERT INTO jobs(id, owner, status, name, pid, pgrp, priority, cluster, cpus, due, head, "
      "subjobs, agenda) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      -1, &insert, nullptr);
  const auto start = std::chrono::steady_clock::now();
  for (int row = 0; row < kReferenceRows; ++row) {
    sqlite3_exec(target, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_bind_int(insert, 1, row + 1);
    for (int c = 0; c < 12; ++c) sqlite3_bind_value(insert, c + 2, sqlite3_column_value(read, c));
    if (sqlite3_step(insert) != SQLITE_DONE) std::fprintf(stderr, "insert: %s\n", sqlite3_errmsg(target));
    sqlite3_reset(insert);
    sqlite3_exec(target, "COMMIT", nullptr, nullptr, nullptr);
  }
  const double seconds = secondsSince(start);
  sqlite3_finalize(insert);
  sqlite3_close(target);
  sqlite3_finalize(read);
  sqlite3_close(source);
  return kReferenceRows / seconds;
}

void BM_QueryOneJobOf10000(benchmark::State& state) {
  zx::sup::Client client("127.0.0.1", g_server.port, 60000);
  std::mt19937 random(7);
  for (auto _ : state) {
    ZxQuery q;
    ZxFilter* f = new ZxFilter(ZxString("id"));
    f->fields().append(new ZxField(ZxString(static_cast<int>(random() % kStoredForQueries) + 1), 0));
    q.filterList().append(f);
    ZxErr error;
    std::unique_ptr<ZxJobList> jobs = client.query(q, error);
    if (!jobs || jobs->count() != 1) state.SkipWithError("the query failed");
  }
}
BENCHMARK(BM_QueryOneJobOf10000)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_QueryAll10000Jobs(benchmark::State& state) {
  zx::sup::Client client("127.0.0.1", g_server.port, 60000);
  for (auto _ : state) {
    ZxQuery q;
    ZxErr error;
    std::unique_ptr<ZxJobList> jobs = client.query(q, error);
    if (!jobs || jobs->count() < kStoredForQueries) state.SkipWithError("the query failed");
  }
}
BENCHMARK(BM_QueryAll10000Jobs)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const char* sync = "full";
  std::vector<char*> rest = {argv[0]};
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--sync") == 0 && i + 1 < argc)
      sync = argv[++i];
    else
      rest.push_back(argv[i]);
  }
  const bool full = std::strcmp(sync, "normal") != 0;
  char folderName[] = "/tmp/zxsup-bench-XXXXXX";
  if (!::mkdtemp(folderName)) return 1;
  const std::string folder = folderName;
  if (!g_server.start(folder + "/jobs.db", full ? "full" : "normal")) {
    std::fprintf(stderr, "cannot start %s\n", ZX_SUPERVISOR_PATH);
    return 1;
  }
  int status = 0;
  // One job first, so that the reference has the stored bytes to insert.
  const double warm = submitFrom(1, 1, 1);
  const double single = warm < 0 ? -1 : submitFrom(1, kSingleClientSubmits, 1);
  if (single <= 0) {
    std::fprintf(stderr, "a submission phase failed\n");
    status = 1;
  } else {
    std::printf("sync %s, one job of %d work items per submission\n", sync, kItems);
    std::printf("supervisor, 1 client process:  %8.0f jobs/s\n", kSingleClientSubmits / single);
  }
  std::vector<double> ratios;
  for (int round = 0; status == 0 && round < kRounds; ++round) {
    const double reference = sqliteRowsPerSecond(folder, full, round);
    const double many = submitFrom(kClients, kSubmitsPerClient, 1);
    if (reference <= 0 || many <= 0) {
      std::fprintf(stderr, "a submission phase failed\n");
      status = 1;
      break;
    }
    const double manyRate = kClients * kSubmitsPerClient / many;
    ratios.push_back(reference / manyRate);
    std::printf(
        "round %d: sqlite alone, one transaction per row %6.0f jobs/s; supervisor, %d client processes %6.0f "
        "jobs/s; ratio %.2f\n",
        round + 1, reference, kClients, manyRate, ratios.back());
  }
  if (status == 0) {
    std::sort(ratios.begin(), ratios.end());
    const double ratio = ratios[ratios.size() / 2];
    const std::string name = "time per job, supervisor with " + std::to_string(kClients) +
                             " clients / sqlite per transaction, median of " + std::to_string(kRounds) +
                             " rounds";
    if (!zx::bench::judge(name, ratio, 2.0)) status = 1;
  }
  // Fill the store to 10,000 jobs for the queries, 50 jobs per request.
  const int stored = 1 + kSingleClientSubmits + kRounds * kClients * kSubmitsPerClient;
  const int batches = (kStoredForQueries - stored + 49) / 50;
  if (status == 0 && submitFrom(2, (batches + 1) / 2, 50) < 0) status = 1;
  std::fflush(stdout);
  int benchArgc = static_cast<int>(rest.size());
  if (status == 0 && zx::bench::runWithRatios(benchArgc, rest.data(), {}) != 0) status = 1;
  g_server.stop();
  const std::string cleanup = "rm -rf '" + folder + "'";
  if (std::system(cleanup.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", folder.c_str());
  return status;
}
