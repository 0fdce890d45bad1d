// zx jobs and zx tasks.
#include "zx_cli_jobs.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "client/zx_job_query.h"
#include "commands/zx_job_selection.h"
#include "commands/zx_jobs_json.h"
#include "model/zx_job.h"
#include "model/zx_query.h"
#include "util/zx_frame_list.h"
#include "zx_cli_completion.h"
#include "zx_cli_options.h"
#include "zx_cli_output.h"
#include "zx_cli_session.h"

namespace zx::cli {

namespace {

using zx::ZxJob;

// Help text for the IDS positional, which addSelectOptions adds only when the query row allows
// ids.
const char kIdsHelp[] = "Job ids: 12 (a job), 13.2 (a subjob)";

// Everything zx jobs reads from its command line; addJobsCommand binds each field to an option,
// and runJobs reads the fields after parsing.
struct JobsArgs {
  SelectArgs select;
  std::string user;
  bool longForm = false;
  FormatArgs format;
  bool noHeader = false;
  std::string sort;
  bool reverse = false;
  // Zero, the default, means no cut; runJobs refuses a value below 1 only when --limit was
  // actually given.
  int limit = 0;
  // Kept so runJobs can tell a typed "--limit 0" from the untouched default.
  CLI::Option* limitOption = nullptr;
};

// The keys --sort takes, each with how it orders two jobs.
struct SortKey {
  // The word --sort accepts, also offered to shell completion.
  const char* name;
  // A strict ordering for std::stable_sort: true when a goes before b.
  bool (*less)(const ZxJob& a, const ZxJob& b);
};
// ordered() falls back to the first entry, "id", when no name matches; times compare their raw
// values, and status compares its name text, so statuses sort alphabetically.
const SortKey kSortKeys[] = {
    {"id", [](const ZxJob& a, const ZxJob& b) { return a.id() < b.id(); }},
    {"name", [](const ZxJob& a, const ZxJob& b) { return text(a.name()) < text(b.name()); }},
    {"user", [](const ZxJob& a, const ZxJob& b) { return text(a.user()) < text(b.user()); }},
    {"status",
     [](const ZxJob& a, const ZxJob& b) { return std::strcmp(a.status().name(), b.status().name()) < 0; }},
    {"priority", [](const ZxJob& a, const ZxJob& b) { return a.priority() < b.priority(); }},
    {"cluster", [](const ZxJob& a, const ZxJob& b) { return text(a.cluster()) < text(b.cluster()); }},
    {"submitted",
     [](const ZxJob& a, const ZxJob& b) { return a.timeSubmit().value() < b.timeSubmit().value(); }},
    {"started", [](const ZxJob& a, const ZxJob& b) { return a.timeStart().value() < b.timeStart().value(); }},
    {"ended",
     [](const ZxJob& a, const ZxJob& b) { return a.timeComplete().value() < b.timeComplete().value(); }},
};

// Built from kSortKeys, so the --sort check, the completion words and the keys ordered() knows
// come from one list.
std::vector<std::string> sortKeyNames() {
  std::vector<std::string> names;
  for (const SortKey& key : kSortKeys) names.push_back(key.name);
  return names;
}

// The jobs of the answer in the order asked, cut to the limit.
std::vector<ZxJob*> ordered(zx::ZxJobList& jobs, const JobsArgs& a) {
  // Null entries of the list are skipped, so the result can be shorter than jobs.count().
  std::vector<ZxJob*> all;
  for (int i = 0; i < jobs.count(); ++i)
    if (ZxJob* job = jobs.get(i)) all.push_back(job);
  if (!a.sort.empty()) {
    // The IsMember check on --sort keeps unknown names out before this runs, so the "id" default
    // is used only when no --sort key is given.
    const SortKey* key = &kSortKeys[0];
    for (const SortKey& k : kSortKeys)
      if (a.sort == k.name) key = &k;
    // Jobs that tie keep the order of their ids.
    std::stable_sort(all.begin(), all.end(),
                     [key](const ZxJob* x, const ZxJob* y) { return key->less(*x, *y); });
    // Reversing after the sort flips the whole order, ties included.
    if (a.reverse) std::reverse(all.begin(), all.end());
  } else if (a.reverse) {
    // Without --sort, --reverse turns the answer's own order around.
    std::reverse(all.begin(), all.end());
  }
  // The cut comes after ordering: --sort priority --limit 3 keeps the three lowest priorities, or
  // the three highest with --reverse.
  if (a.limit > 0 && all.size() > static_cast<size_t>(a.limit)) all.resize(static_cast<size_t>(a.limit));
  return all;
}

std::string doneText(const ZxJob& job) {
  const zx::ZxStatusTally& tally = job.todoTally();
  return std::to_string(tally.complete()) + "/" + std::to_string(tally.total());
}

// Every branch returns kOk; a failed write is kept by out(), whose finish() turns it into the exit
// status.
int printJobs(const std::vector<ZxJob*>& jobs, const std::string& format, bool header) {
  if (format == "json") {
    // Hands what is already buffered to the system before the JSON writer writes to the same
    // stream.
    out().flush();
    writeJobsJson(jobs.data(), static_cast<int>(jobs.size()), out());
    return kOk;
  }
  if (format == "ids") {
    for (const ZxJob* job : jobs)
      if (!out().line(std::to_string(job->id()))) break;
    return kOk;
  }
  std::vector<std::vector<std::string>> rows;
  // CSV adds the cluster, splits done and total into two numeric columns and gives ISO times; its
  // fields skip cell() because writeCsv quotes them.
  if (format == "csv") {
    if (header)
      rows.push_back({"id", "name", "user", "status", "priority", "cluster", "done", "total", "submitted",
                      "started", "ended"});
    for (const ZxJob* job : jobs) {
      const zx::ZxStatusTally& tally = job->todoTally();
      rows.push_back({std::to_string(job->id()), text(job->name()), text(job->user()), job->status().name(),
                      std::to_string(job->priority()), text(job->cluster()), std::to_string(tally.complete()),
                      std::to_string(tally.total()), zx::isoTimeText(job->timeSubmit()),
                      zx::isoTimeText(job->timeStart()), zx::isoTimeText(job->timeComplete())});
    }
    writeCsv(rows);
    return kOk;
  }
  // The table has fewer columns than CSV; name and user go through cell() so control characters in
  // them cannot move the terminal's cursor, and the submit time is local.
  if (header) rows.push_back({"ID", "NAME", "USER", "STATUS", "PRIORITY", "DONE/TOTAL", "SUBMITTED"});
  for (const ZxJob* job : jobs)
    rows.push_back({std::to_string(job->id()), cell(text(job->name())), cell(text(job->user())),
                    job->status().name(), std::to_string(job->priority()), doneText(*job),
                    localTimeText(job->timeSubmit())});
  writeTable(rows);
  return kOk;
}

// Everything is checked before the session is used, so a bad command line returns kUsage with
// nothing sent.
int runJobs(const JobsArgs& a) {
  std::string format, error;
  if (!readFormat(a.format, format, error)) return usage(error);
  if (a.limitOption->count() > 0 && a.limit < 1)
    return usage("--limit " + std::to_string(a.limit) + ": must be 1 or more");
  zx::JobinfoSelection selection;
  // The same selection receives both the states (ids, status flags) and the filters (--status,
  // text filters).
  if (!readSelectArgs(a.select, selection, selection, error)) return usage(error);
  // readSelectArgs adds the ids without checking their shape; this loop refuses the first word
  // that is not a job id, such as "12x".
  for (const std::string& word : a.select.ids) {
    zx::ZxJobId id;
    if (!zx::readJobId(zxText(word), id)) return usage("'" + word + "' is not a job id");
  }
  // hasUser stays false for an empty --user.
  selection.hasUser = !a.user.empty();
  selection.user = zxText(a.user);
  selection.longForm = a.longForm;
  zx::ZxQuery query;
  zx::ZxString why;
  // A query that cannot be built is an operation failure, kFailed with the reason, not a usage
  // error.
  if (!zx::buildJobinfoQuery(selection, query, why)) return fail(text(why));
  zx::ZxJobList jobs;
  const bool ok = zx::queryJobs(session().begin(), query, jobs);
  // The session is ended whether or not the query worked, before the outcome is checked.
  session().end(ok);
  if (!ok) return session().failed();
  return printJobs(ordered(jobs, a), format, !a.noHeader);
}

// How many frames a work item's name holds when it is a frame range ("1-5"
// holds 5); "" for a name that is none.
std::string framesText(const zx::ZxString& name) {
  // A name that is not range text, such as "beauty", gives "" without being parsed; range text
  // that fails to parse also gives "".
  if (!zx::FrameList::isRangeText(name)) return std::string();
  zx::FrameList frames;
  if (!frames.parse(name)) return std::string();
  return std::to_string(frames.count());
}

struct TasksArgs {
  std::string id;
  FormatArgs format;
  bool noHeader = false;
};

// Lists the work items of exactly one whole job, owned by anyone.
int runTasks(const TasksArgs& a) {
  std::string format, error;
  if (!readFormat(a.format, format, error)) return usage(error);
  zx::ZxJobId id;
  // A subjob id such as 13.2 is refused: only a whole job's work items are listed here.
  if (!zx::readJobId(zxText(a.id), id) || id.subId() != zx::ZxJobId::kWholeJob)
    return usage("'" + a.id + "' is not the id of a job");
  zx::JobinfoSelection selection;
  selection.ids.add(zxText(a.id));
  selection.hasUser = true;
  selection.user = "all";  // a job named by its id, whoever owns it
  zx::ZxQuery query;
  zx::ZxString why;
  if (!zx::buildJobinfoQuery(selection, query, why)) return fail(text(why));
  // Adds "agenda" to the query's fields so the answer carries the job's work items.
  query.fieldList().appendNew("agenda", '\0');
  zx::ZxJobList jobs;
  const bool ok = zx::queryJobs(session().begin(), query, jobs);
  session().end(ok);
  if (!ok) return session().failed();
  // The first job of the answer is used; an empty answer means no job has that id.
  const ZxJob* job = jobs.count() > 0 ? jobs.get(0) : nullptr;
  if (!job) return fail("no such job: " + a.id);
  const zx::ZxWorkList& agenda = job->agenda();
  // JSON writes the agenda whole, so --no-header has no effect on it.
  if (format == "json") {
    out().flush();
    zx::writeWorkJson(agenda, out());
    return kOk;
  }
  const bool csv = format == "csv";
  std::vector<std::vector<std::string>> rows;
  if (!a.noHeader) {
    if (csv)
      rows.push_back({"name", "frames", "status", "host", "start", "end", "retries"});
    else
      rows.push_back({"NAME", "FRAMES", "STATUS", "HOST", "START", "END", "RETRIES"});
  }
  for (int i = 0; i < agenda.count(); ++i) {
    const zx::ZxWork* work = agenda.get(i);
    // Null entries of the agenda are skipped rather than printed as empty rows.
    if (!work) continue;
    // CSV rows keep raw text and ISO times; table rows pass name and host through cell() and show
    // local times.
    if (csv)
      rows.push_back({text(work->name()), framesText(work->name()), work->status().name(), text(work->host()),
                      zx::isoTimeText(work->timeStart()), zx::isoTimeText(work->timeComplete()),
                      std::to_string(work->retry())});
    else
      rows.push_back({cell(text(work->name())), framesText(work->name()), work->status().name(),
                      cell(text(work->host())), localTimeText(work->timeStart()),
                      localTimeText(work->timeComplete()), std::to_string(work->retry())});
  }
  if (csv)
    writeCsv(rows);
  else
    writeTable(rows);
  return kOk;
}

}  // namespace

// Defines zx jobs under the row's name; parsing only stores the action, which the caller runs once
// the whole command line is parsed.
void addJobsCommand(CLI::App& app, const zx::ZxOperation& row, std::function<int()>& action) {
  // Shared so the fields outlive this function: CLI11 writes into them while parsing, and the
  // action reads them afterwards.
  auto a = std::make_shared<JobsArgs>();
  CLI::App* sub =
      app.add_subcommand(row.name, "List jobs (the current user's unless --user names another, or all)");
  // The query row's own options, and the job commands' conditions, whose
  // "user" filter is the query's --user.
  addSelectOptions(
      *sub,
      (row.options & (zx::kOptionIds | zx::kOptionStatusFlags)) | zx::kOptionStatus | zx::kOptionFilters,
      a->select, kIdsHelp, "user");
  // --user and --long exist only when the row's option bits allow them.
  if (row.options & zx::kOptionQueryUser)
    sub->add_option("--user", a->user, "The jobs of user NAME (several split by commas), or of all users");
  if (row.options & zx::kOptionLong)
    sub->add_flag("--long", a->longForm, "With each job's subjobs (in JSON)");
  addFormatOptions(*sub, a->format, {"table", "json", "ids", "csv"}, "Output format");
  sub->add_flag("--no-header", a->noHeader, "Leave out the header row of a table or CSV");
  sub->add_option("--sort", a->sort, "Order the jobs by KEY (ties by id)")
      ->check(CLI::IsMember(sortKeyNames()));
  // Offers the sort keys to shell completion for this subcommand.
  completeValues(row.name, "--sort", sortKeyNames());
  sub->add_flag("--reverse", a->reverse, "The order reversed");
  a->limitOption = sub->add_option("--limit", a->limit, "At most N jobs (after sorting)");
  // The callback runs when this subcommand is parsed and only sets action, which is captured by
  // reference, so the caller's std::function must outlive parsing.
  sub->callback([&action, a] { action = [a] { return runJobs(*a); }; });
}

void addTasksCommand(CLI::App& app, std::function<int()>& action) {
  auto a = std::make_shared<TasksArgs>();
  CLI::App* sub =
      app.add_subcommand("tasks", "List a job's work items: name, frames, status, host, start, end, retries");
  // The one required positional; runTasks checks that it names a whole job.
  sub->add_option("ID", a->id, "The job's id")->required();
  addFormatOptions(*sub, a->format, {"table", "json", "csv"}, "Output format");
  sub->add_flag("--no-header", a->noHeader, "Leave out the header row of a table or CSV");
  sub->callback([&action, a] { action = [a] { return runTasks(*a); }; });
}

}  // namespace zx::cli
