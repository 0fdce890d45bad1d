// zx wait: polling, the bars and the plain lines, the verdict.
#include "zx_cli_wait.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "client/zx_job_query.h"
#include "commands/zx_job_selection.h"
#include "model/zx_job.h"
#include "model/zx_query.h"
#include "os/zx_os_terminal.h"
#include "zx_cli_output.h"
#include "zx_cli_session.h"

namespace zx::cli {

namespace {

using Clock = std::chrono::steady_clock;

// The longest --timeout a wait takes, in seconds: thirty days (a wait
// without one has no end of its own).
constexpr double kMostWaitSeconds = 30.0 * 86400;
constexpr int64_t kDefaultIntervalMs = 1000;
// The columns of a terminal that tells none.
constexpr size_t kDefaultColumns = 80;
// The most columns a job's name takes on a bar's line.
constexpr size_t kNameColumns = 24;

struct WaitArgs {
  std::vector<std::string> ids;
  std::string timeout;
  std::string interval;
};

// What the wait knows of one job.
struct Job {
  int id = 0;
  bool present = false;  // in the last answer
  bool removed = false;  // answered once, then no more
  std::string name;
  std::string status;
  bool ended = false;
  int done = 0, total = 0, running = 0, failed = 0;
  // The first count of items done the wait saw, and when: the rate so far.
  int firstDone = -1;
  double firstAt = 0;
  std::string reported;  // the state the last plain line showed

  bool completed() const { return ended && !removed && (status == "complete" || status == "warning"); }
  std::string stateKey() const {
    return status + " " + std::to_string(done) + "/" + std::to_string(total) + " " + std::to_string(running) +
           " " + std::to_string(failed) + (removed ? " removed" : "");
  }
};

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The estimate of the time left from the rate of items done since the wait
// first saw the job; "--:--" until items have been done.
std::string etaText(const Job& job, double now) {
  if (job.firstDone < 0 || job.done <= job.firstDone || now <= job.firstAt) return "--:--";
  const double rate = (job.done - job.firstDone) / (now - job.firstAt);
  return durationText(static_cast<int64_t>((job.total - job.done) / rate + 0.5));
}

std::string countsText(const Job& job) {
  return std::to_string(job.done) + "/" + std::to_string(job.total) + "  " + std::to_string(job.running) +
         " running  " + std::to_string(job.failed) + " failed";
}

// The start of a job's line on the terminal: its id and name.
std::string headText(const Job& job) {
  const std::string name = fitColumns(cell(job.name), kNameColumns);
  return std::to_string(job.id) + (name.empty() ? "" : " " + name);
}

std::string padded(const std::string& s, size_t width) {
  const size_t w = columns(s);
  return w < width ? s + std::string(width - w, ' ') : s;
}

// One job's line of the terminal's frame, at most `width` columns, its
// head and counts padded to the widest of the frame's so the bars line up.
std::string barLine(const Job& job, double now, size_t width, size_t headWidth, size_t countsWidth) {
  const std::string head = padded(headText(job), headWidth) + " ";
  std::string tail =
      "  " + padded(countsText(job), countsWidth) + "  " + durationText(static_cast<int64_t>(now));
  if (job.removed)
    tail = "  removed";
  else if (job.ended)
    tail += "  " + job.status;
  else
    tail += "  eta " + etaText(job, now);
  const size_t room =
      width > columns(head) + columns(tail) + 2 ? width - columns(head) - columns(tail) - 2 : 0;
  const size_t cells = std::min<size_t>(40, std::max<size_t>(10, room));
  return fitColumns(head + barText(job.done, job.total, cells) + tail, width);
}

// One job's plain line.
std::string plainLine(const Job& job, double now) {
  if (job.removed) return std::to_string(job.id) + " removed";
  std::string line = std::to_string(job.id) + " " + job.status + " " + std::to_string(job.done) + "/" +
                     std::to_string(job.total) + " done, " + std::to_string(job.running) + " running, " +
                     std::to_string(job.failed) + " failed, " + durationText(static_cast<int64_t>(now)) +
                     " elapsed";
  if (!job.ended) line += ", eta " + etaText(job, now);
  return line;
}

class Display {
 public:
  explicit Display(bool terminal) : terminal_(terminal) {}

  void show(std::vector<Job>& jobs, double now) {
    if (!terminal_) {
      for (Job& job : jobs) {
        const std::string key = job.stateKey();
        if (key == job.reported) continue;
        job.reported = key;
        out().line(plainLine(job, now));
      }
      out().flush();
      return;
    }
    const int terminalWidth = zx::os::terminalColumns(zx::os::StandardStream::kOutput);
    // One column short of the edge: a line that fills the last column
    // wraps on some terminals, and the cursor moves would then miscount.
    const size_t width = (terminalWidth > 1 ? static_cast<size_t>(terminalWidth) : kDefaultColumns) - 1;
    size_t headWidth = 0, countsWidth = 0;
    for (const Job& job : jobs) {
      headWidth = std::max(headWidth, columns(headText(job)));
      countsWidth = std::max(countsWidth, columns(countsText(job)));
    }
    // The frame moves the cursor back up over the last one and writes each
    // line anew, cleared first.
    std::string frame;
    if (drawn_ > 0) frame += "\x1b[" + std::to_string(drawn_) + "A";
    for (const Job& job : jobs)
      frame += "\r\x1b[2K" + barLine(job, now, width, headWidth, countsWidth) + "\n";
    drawn_ = static_cast<int>(jobs.size());
    out().text(frame);
    out().flush();
  }

 private:
  bool terminal_;
  int drawn_ = 0;
};

// The ids of the jobs for which `pick` holds, as words: "12, 13".
template <class Pick>
std::string idsWhere(const std::vector<Job>& jobs, Pick pick) {
  std::string words;
  for (const Job& job : jobs)
    if (pick(job)) words += (words.empty() ? "" : ", ") + std::to_string(job.id);
  return words;
}

int runWait(const WaitArgs& a) {
  std::string error;
  int64_t timeoutMs = 0, intervalMs = kDefaultIntervalMs;
  if (!a.timeout.empty() && !readSeconds("--timeout", a.timeout, kMostWaitSeconds, timeoutMs, error))
    return usage(error);
  if (!a.interval.empty() && !readSeconds("--interval", a.interval, kMostCallSeconds, intervalMs, error))
    return usage(error);
  std::vector<Job> jobs;
  zx::JobinfoSelection selection;
  for (const std::string& word : a.ids) {
    zx::ZxJobId id;
    if (!zx::readJobId(zxText(word), id) || id.subId() != zx::ZxJobId::kWholeJob)
      return usage("'" + word + "' is not the id of a job");
    if (std::any_of(jobs.begin(), jobs.end(), [&](const Job& j) { return j.id == id.id(); })) continue;
    Job job;
    job.id = id.id();
    jobs.push_back(job);
    selection.ids.add(zxText(std::to_string(id.id())));
  }
  selection.hasUser = true;
  selection.user = "all";  // jobs named by their ids, whoever owns them

  const Clock::time_point start = Clock::now();
  const bool terminal = zx::os::isTerminal(zx::os::StandardStream::kOutput) &&
                        zx::os::enableTerminalEscapes(zx::os::StandardStream::kOutput);
  Display display(terminal);
  bool answered = false, failing = false;
  for (;;) {
    const int64_t leftMs =
        timeoutMs > 0 ? timeoutMs - static_cast<int64_t>(secondsSince(start) * 1000) : INT64_MAX;
    if (leftMs > 0) {
      zx::ZxQuery query;
      zx::ZxString why;
      if (!zx::buildJobinfoQuery(selection, query, why)) return fail(text(why));
      zx::ZxJobList answer;
      zx::ZxCall& call = session().begin(timeoutMs > 0 ? leftMs : 0);
      const bool ok = zx::queryJobs(call, query, answer);
      session().end(ok);
      const double now = secondsSince(start);
      if (!ok && (!answered || call.failure() == zx::ZxCall::Failure::kRefused ||
                  call.failure() == zx::ZxCall::Failure::kMemory))
        return session().failed();
      if (!ok && call.failure() != zx::ZxCall::Failure::kTimedOut && !failing) {
        errorLine(text(zx::callFailureLine(call)) + "; asking again");
        failing = true;
      }
      if (ok) {
        failing = false;
        std::map<int, const zx::ZxJob*> byId;
        for (int i = 0; i < answer.count(); ++i)
          if (const zx::ZxJob* job = answer.get(i)) byId[job->id()] = job;
        for (Job& job : jobs) {
          const auto found = byId.find(job.id);
          job.present = found != byId.end();
          if (!job.present) {
            // Gone from the queue after it was seen: removed.
            if (answered) job.removed = job.ended = true;
            continue;
          }
          const zx::ZxJob& seen = *found->second;
          const zx::ZxStatusTally& tally = seen.todoTally();
          job.name = text(seen.name());
          job.status = seen.status().name();
          job.ended = seen.status().isDone();
          job.done = tally.complete();
          job.total = tally.total();
          job.running = tally.running();
          job.failed = tally.failed();
          if (job.firstDone < 0) {
            job.firstDone = job.done;
            job.firstAt = now;
          }
        }
        if (!answered) {
          const std::string unknown = idsWhere(jobs, [](const Job& j) { return !j.present; });
          if (!unknown.empty()) return fail("no such jobs: " + unknown);
          answered = true;
        }
        display.show(jobs, now);
        if (out().failed()) return kFailed;
        if (std::all_of(jobs.begin(), jobs.end(), [](const Job& j) { return j.ended; })) break;
      }
    }
    const double now = secondsSince(start);
    if (timeoutMs > 0 && now * 1000 >= static_cast<double>(timeoutMs)) {
      const std::string waiting = idsWhere(jobs, [](const Job& j) { return !j.ended; });
      errorLine("--timeout " + a.timeout + " ran out; not ended: " + waiting);
      return kTimedOut;
    }
    int64_t pause = intervalMs;
    if (timeoutMs > 0) pause = std::min<int64_t>(pause, timeoutMs - static_cast<int64_t>(now * 1000));
    std::this_thread::sleep_for(std::chrono::milliseconds(std::max<int64_t>(pause, 1)));
  }

  const std::string elapsed = durationText(static_cast<int64_t>(secondsSince(start)));
  const std::string otherwise = idsWhere(jobs, [](const Job& j) { return !j.completed(); });
  if (otherwise.empty()) {
    out().line(jobs.size() == 1 ? "job " + std::to_string(jobs[0].id) + " complete (" + elapsed + ")"
                                : "all " + std::to_string(jobs.size()) + " jobs complete (" + elapsed + ")");
    return kOk;
  }
  std::string ends;
  for (const Job& job : jobs)
    if (!job.completed())
      ends +=
          (ends.empty() ? "" : ", ") + std::to_string(job.id) + " " + (job.removed ? "removed" : job.status);
  return fail("did not complete: " + ends);
}

}  // namespace

void addWaitCommand(CLI::App& app, std::function<int()>& action) {
  auto a = std::make_shared<WaitArgs>();
  CLI::App* sub = app.add_subcommand("wait", "Wait until jobs end, showing their progress");
  sub->add_option("IDS", a->ids, "Job ids")->required();
  sub->add_option("--timeout", a->timeout,
                  "Give up after S seconds (exit status 3); without it the wait has no end of its own")
      ->type_name("SECONDS");
  sub->add_option("--interval", a->interval, "Ask the supervisor every S seconds (default 1)")
      ->type_name("SECONDS");
  sub->footer("Exit status: 0 every job complete, 1 a job ended otherwise (named), 3 the time ran out.");
  sub->callback([&action, a] { action = [a] { return runWait(*a); }; });
}

}  // namespace zx::cli
