// zx submit: reading, checking, batching and sending.
#include "zx_cli_submit.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "client/zx_submit.h"
#include "commands/zx_job_input.h"
#include "commands/zx_preflight_jobs.h"
#include "commands/zx_preflight_report.h"
#include "config/zx_job_type.h"
#include "message/zx_protocol.h"
#include "model/zx_job.h"
#include "os/zx_os_env.h"
#include "os/zx_os_files.h"
#include "os/zx_os_terminal.h"
#include "util/zx_out_of_memory.h"
#include "zx_cli_options.h"
#include "zx_cli_output.h"
#include "zx_cli_session.h"

namespace zx::cli {

namespace {

// What a request holds besides its jobs' packed forms: the message around
// the job list (a few hundred bytes; this is ample), and for each job the
// header it has as an item of the list.
constexpr int64_t kEnvelopeBytes = 4096;
constexpr int64_t kItemBytes = 16;

struct SubmitArgs {
  std::string path;
  FormatArgs format;
  bool dryRun = false;
  int batch = kDefaultBatch;
  std::string type;
  CLI::Option* typeOption = nullptr;
};

// The request limit: kMaxRequestBytes, or the lower one a test sets.
int64_t requestLimit() {
  const zx::ZxString lowered = zx::os::getEnv("ZX_TEST_MAX_REQUEST_BYTES");
  if (!lowered.isEmpty()) {
    const long long n = std::strtoll(lowered.c_str(), nullptr, 10);
    if (n > kEnvelopeBytes && n < zx::kMaxRequestBytes) return n;
  }
  return zx::kMaxRequestBytes;
}

// "20.5 MiB", rounded up so that a size past the limit never reads as the
// limit; a whole number of MiB without its tenth.
std::string mebibytes(int64_t bytes, bool roundUp) {
  const double tenths = static_cast<double>(bytes) * 10.0 / 1048576.0;
  char buffer[48];
  if (!roundUp && bytes % 1048576 == 0)
    std::snprintf(buffer, sizeof buffer, "%lld MiB", static_cast<long long>(bytes / 1048576));
  else
    std::snprintf(buffer, sizeof buffer, "%.1f MiB",
                  (roundUp ? std::ceil(tenths) : std::round(tenths)) / 10.0);
  return buffer;
}

// Reads the whole of `path` ("-": standard input), at most
// zx::os::kMaxReadBytes: a file through the OS layer's bounded whole-file
// read (regular files only), standard input in chunks up to the same cap.
bool readInput(const std::string& path, zx::ZxString& out) {
  if (path != "-") return zx::os::readFile(zxText(path), out);
  zx::oom::Watch watch;
  char buffer[65536];
  while (std::cin.read(buffer, sizeof buffer) || std::cin.gcount() > 0) {
    out.append(buffer, static_cast<int>(std::cin.gcount()));
    if (watch.failed() || static_cast<long long>(out.length()) > zx::os::kMaxReadBytes) return false;
  }
  return !std::cin.bad();
}

// A batch: the jobs from `first`, `count` of them.
struct Batch {
  int first;
  int count;
};

// Cuts the jobs into batches (see the header); false with the line that
// names a job too large for any request.
bool planBatches(zx::ZxJobList& jobs, int most, int64_t limit, std::vector<Batch>& batches,
                 std::string& error) {
  const int64_t budget = limit - limit / 8;
  int64_t used = 0;
  for (int i = 0; i < jobs.count(); ++i) {
    zx::ZxJob* job = jobs.get(i);
    const int64_t size = job ? zx::packedJobSize(*job) : 0;
    if (size < 0) {
      error = "out of memory";
      return false;
    }
    if (kEnvelopeBytes + kItemBytes + size > limit) {
      error = "job " + std::to_string(i + 1) + " is " + mebibytes(size, true) + " packed, more than the " +
              mebibytes(limit, false) + " one request may carry";
      return false;
    }
    const int64_t item = kItemBytes + size;
    if (batches.empty() || batches.back().count >= most || used + item > budget) {
      batches.push_back({i, 0});
      used = 0;
    }
    ++batches.back().count;
    used += item;
  }
  return true;
}

// The bar of jobs sent, on standard error when it is a terminal.
class SentBar {
 public:
  SentBar(int total, bool shown) : total_(total), shown_(shown) {}
  void draw(int sent) {
    if (!shown_) return;
    const std::string line = "\r\x1b[2K" + barText(sent, total_, 30) + " " + std::to_string(sent) + "/" +
                             std::to_string(total_) + " jobs submitted";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
  }
  // Takes the bar away, before a line is printed or at the end.
  void clear() {
    if (!shown_) return;
    std::fwrite("\r\x1b[2K", 1, 5, stderr);
    std::fflush(stderr);
  }

 private:
  int total_;
  bool shown_;
};

// --dry-run: the preflight of the jobs (commands/zx_preflight_jobs.h), as
// text or JSON on standard output, and nothing sent. Exit 1 when a finding
// is an error: a script can stop before it submits.
int runDryRun(const zx::ZxJobList& jobs, const std::string& format) {
  zx::ZxPreflightReport report;
  const bool ok = zx::runPreflight(session().begin(), jobs, report);
  session().end(ok);
  if (!ok) return session().failed();
  const bool written =
      format == "json" ? zx::writePreflightJson(report, out()) : zx::writePreflightText(report, out());
  if (!written && !out().failed()) return fail("out of memory");
  return report.hasErrors() ? kFailed : kOk;
}

int runSubmit(const SubmitArgs& a) {
  std::string format, error;
  if (!readFormat(a.format, format, error)) return usage(error);
  if (a.batch < 1) return usage("--batch " + std::to_string(a.batch) + ": must be 1 or more");
  if (a.typeOption->count() > 0) {
    zx::ZxStringList names;
    zx::listJobTypes(zx::ZxString(), names);
    bool known = false;
    for (int i = 0; i < names.count() && !known; ++i) known = *names.get(i) == zxText(a.type);
    if (!known) return usage("--type '" + a.type + "': no such job type (zx jobtypes lists them)");
  }

  zx::ZxJobList jobs;
  {
    zx::ZxString input;
    if (!readInput(a.path, input)) return fail(a.path + ": cannot be read");
    zx::ZxString why;
    if (!zx::readJobs(input.c_str(), static_cast<size_t>(input.length()), jobs, why))
      return fail(a.path + ": " + text(why));
  }  // the jobs are read: the text is not held beside the requests
  if (a.typeOption->count() > 0)
    for (int i = 0; i < jobs.count(); ++i)
      if (zx::ZxJob* job = jobs.get(i); job && job->prototype().isEmpty()) job->setPrototype(zxText(a.type));
  if (a.dryRun) return runDryRun(jobs, format);

  const int64_t limit = requestLimit();
  std::vector<Batch> plan;
  if (!planBatches(jobs, a.batch, limit, plan, error)) return fail(a.path + ": " + error);

  // The jobs move into their batches' lists, which send them.
  std::vector<std::unique_ptr<zx::ZxJobList>> batches;
  for (const Batch& b : plan) {
    batches.push_back(std::make_unique<zx::ZxJobList>());
    for (int i = b.first; i < b.first + b.count; ++i) batches.back()->append(jobs.get(i));
  }
  size_t moved = 0;
  for (const auto& list : batches) moved += static_cast<size_t>(list->count());
  const int total = jobs.count();
  jobs.forget();  // a failed append released its job, so nothing is owned twice
  // planBatches() measured every job against the limit with room to spare
  // (each batch within 7/8 of it, the envelope counted generously), so the
  // batches are not packed a second time to be checked again.
  if (moved != static_cast<size_t>(total)) return fail("out of memory");

  SentBar bar(total, plan.size() > 1 && zx::os::isTerminal(zx::os::StandardStream::kError) &&
                         zx::os::enableTerminalEscapes(zx::os::StandardStream::kError));
  std::vector<std::unique_ptr<zx::ZxJobList>> accepted;
  int sent = 0;
  bar.draw(0);
  for (size_t b = 0; b < batches.size(); ++b) {
    accepted.push_back(std::make_unique<zx::ZxJobList>());
    const bool ok = zx::submit(session().begin(), *batches[b], *accepted.back());
    session().end(ok);
    bar.clear();
    if (!ok) {
      accepted.pop_back();
      if (format == "json" && b > 0) {
        std::vector<zx::ZxJob*> all;
        for (const auto& list : accepted)
          for (int i = 0; i < list->count(); ++i) all.push_back(list->get(i));
        out().flush();
        zx::writeJobsJson(all.data(), static_cast<int>(all.size()), out());
      }
      session().failed();
      if (b > 0)
        errorLine(std::to_string(sent) + " of " + std::to_string(total) + " jobs were submitted; jobs " +
                  std::to_string(plan[b].first + 1) + " to " + std::to_string(total) + " were not");
      return kFailed;
    }
    batches[b]->clear();  // sent: not held while the rest go
    sent += plan[b].count;
    if (format != "json") {
      const zx::ZxJobList& list = *accepted.back();
      for (int i = 0; i < list.count(); ++i)
        if (const zx::ZxJob* job = list.get(i)) out().line(std::to_string(job->id()));
      out().flush();
      accepted.back()->clear();
    }
    if (out().failed()) return kFailed;
    bar.draw(sent);
  }
  bar.clear();
  if (format == "json") {
    std::vector<zx::ZxJob*> all;
    for (const auto& list : accepted)
      for (int i = 0; i < list->count(); ++i) all.push_back(list->get(i));
    out().flush();
    zx::writeJobsJson(all.data(), static_cast<int>(all.size()), out());
  }
  return kOk;
}

}  // namespace

void addSubmitCommand(CLI::App& app, const char* name, const char* summary, std::function<int()>& action) {
  auto a = std::make_shared<SubmitArgs>();
  CLI::App* sub = app.add_subcommand(name, summary);
  sub->add_option("FILE", a->path,
                  "JSON with the job hash's keys (an object or an array of them), or a job hash package "
                  "string; \"-\": standard input")
      ->required();
  addFormatOptions(*sub, a->format, {"ids", "json"}, "How the accepted jobs are printed");
  sub->add_option("--batch", a->batch,
                  "At most N jobs a request (default " + std::to_string(kDefaultBatch) +
                      "); larger batches are split to fit the request limit");
  a->typeOption = sub->add_option("--type", a->type, "The job type of every job that names none");
  sub->add_flag("--dry-run", a->dryRun,
                "Send nothing: show the jobs as they would be sent and what the farm could not run "
                "(exit 1 when a finding is an error)");
  sub->footer("The whole input is read and checked before the first batch is sent.");
  sub->callback([&action, a] { action = [a] { return runSubmit(*a); }; });
}

}  // namespace zx::cli
