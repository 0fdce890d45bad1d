// The job operations of every face, once. Each row names an operation as the
// command line, Python and the C API know it ("kill"), the MEL command that
// runs it ("zxkill"), what it sends, the options it takes and a one-line
// summary. The MEL command table, the command line's subcommands, the C
// API's command words and Python's functions are all made from these rows
// and from the two option tables below, so a new operation, status flag or
// filter is one row here.
//
// The status flags and text filters are the options of a job selection
// (commands/zx_job_selection.h): a job command turns them into its filter
// list, a query into its filters.
#pragma once

#include <cstddef>

#include "client/zx_call.h"
#include "message/zx_protocol.h"
#include "model/zx_command.h"
#include "model/zx_result.h"

namespace zx {

enum class ZxOperationKind {
  kSubmit,     // sends jobs (client/zx_submit.h)
  kQuery,      // asks for jobs (client/zx_job_query.h)
  kCommand,    // a job command with `code` (client/zx_job_operations.h)
  kModify,     // a modify command (client/zx_modify_jobs.h)
  kPreflight,  // completes jobs as a submission would and sends nothing (commands/zx_preflight_jobs.h)
};

// What an operation takes besides its own arguments, as bits.
enum ZxOperationOption : unsigned {
  kOptionIds = 1u << 0,          // job id words ("12", "13.2")
  kOptionStatusFlags = 1u << 1,  // the status flags of kStatusFlags
  kOptionStatus = 1u << 2,       // "status": a status filter text
  kOptionFilters = 1u << 3,      // the text filters of kTextFilters
  kOptionQueryUser = 1u << 4,    // "user": a query's user, "all" for everyone
  kOptionLong = 1u << 5,         // "long": each job's subjobs too
};

struct ZxOperation {
  const char* name;     // "kill"
  const char* melName;  // "zxkill"
  ZxOperationKind kind;
  int code;  // the ZxCommandCode of a kCommand row; 0 otherwise
  unsigned options;
  const char* summary;
};

// The row named `name` (or, for findMelOperation, with that MEL command);
// null when there is none.
const ZxOperation* findOperation(const char* name);
const ZxOperation* findMelOperation(const char* melName);
// Whether the row acts on jobs by a selection: a job command or modify.
inline bool selectsJobs(const ZxOperation& row) {
  return row.kind == ZxOperationKind::kCommand || row.kind == ZxOperationKind::kModify;
}

// The status flags, in their option order: the status name a job command's
// status filter gets for it, and the status code a query asks for.
struct ZxStatusFlag {
  const char* name;
  const char* commandValue;
  const char* queryCode;
  const char* help;
};

// The text filters of the job commands, in the order they go into a
// request's filter list, each with its rank among the options (the MEL
// option parser registers them in that order after "status").
struct ZxTextFilter {
  const char* name;
  int optionRank;
  const char* help;
};

// The option sets of the rows below: a job selection's, a query's.
constexpr unsigned kSelects = kOptionIds | kOptionStatusFlags | kOptionStatus | kOptionFilters;
constexpr unsigned kQueries = kOptionIds | kOptionStatusFlags | kOptionQueryUser | kOptionLong;
constexpr ZxOperationKind kCommandRow = ZxOperationKind::kCommand;
constexpr ZxOperationKind kModifyRow = ZxOperationKind::kModify;
constexpr ZxOperationKind kQueryRow = ZxOperationKind::kQuery;
constexpr ZxOperationKind kSubmitRow = ZxOperationKind::kSubmit;
constexpr ZxOperationKind kPreflightRow = ZxOperationKind::kPreflight;

// The rows, in the order the plug-in registers their MEL commands.
inline constexpr ZxOperation kOperations[] = {
    {"remove", "zxremove", kCommandRow, ZxCommandCode::kRemoveJob, kSelects,
     "Removes the named jobs from the queue."},
    {"modify", "zxmodify", kModifyRow, ZxCommandCode::kModifyJob, kSelects,
     "Changes fields of the named jobs: priority, name, cluster, hosts, cpus, ..."},
    {"kill", "zxkill", kCommandRow, ZxCommandCode::kKillJob, kSelects,
     "Kills the named jobs: their running work stops and they end as killed."},
    {"retire", "zxretire", kCommandRow, ZxCommandCode::kRetireJob, kSelects,
     "Retires the named jobs: they end and leave the active queue."},
    {"interrupt", "zxinterrupt", kCommandRow, ZxCommandCode::kInterruptJob, kSelects,
     "Interrupts the named jobs' running work, which goes back to pending."},
    {"preempt", "zxpreempt", kCommandRow, ZxCommandCode::kPreemptJob, kSelects,
     "Preempts the named jobs' running work for other jobs."},
    {"block", "zxblock", kCommandRow, ZxCommandCode::kBlockJob, kSelects,
     "Blocks the named jobs: no new work of theirs starts."},
    {"unblock", "zxunblock", kCommandRow, ZxCommandCode::kUnblockJob, kSelects, "Unblocks the named jobs."},
    {"suspend", "zxsuspend", kCommandRow, ZxCommandCode::kSuspendJob, kSelects,
     "Suspends the named jobs: their running work pauses where it is."},
    {"resume", "zxresume", kCommandRow, ZxCommandCode::kResumeJob, kSelects,
     "Resumes the named suspended jobs."},
    {"requeue", "zxrequeue", kCommandRow, ZxCommandCode::kRequeueJob, kSelects,
     "Requeues the named jobs: all their work runs again."},
    {"retry", "zxretry", kCommandRow, ZxCommandCode::kRetryJob, kSelects,
     "Retries the failed and killed work of the named jobs."},
    {"jobs", "zxjobinfo", kQueryRow, 0, kQueries,
     "Lists jobs (the current user's unless user names another, or all)."},
    {"submit", "zxsubmit", kSubmitRow, 0, 0, "Submits jobs and answers them with the ids they were given."},
    {"preflight", "zxpreflight", kPreflightRow, 0, 0,
     "Shows the jobs as a submission would send them, and what the farm could not run; sends nothing."},
};

inline constexpr ZxStatusFlag kStatusFlags[] = {
    {"running", "running", "336", "Running jobs"},
    {"complete", "complete", "16", "Complete jobs"},
    {"pending", "pending", "320", "Pending jobs"},
    {"none", "none", "0", "Jobs with no status"},
};

inline constexpr ZxTextFilter kTextFilters[] = {
    {"pid", 2, "Jobs whose parent job id matches"}, {"pgrp", 3, "Jobs whose process group matches"},
    {"priority", 4, "Jobs whose priority matches"}, {"user", 0, "Jobs whose owner matches"},
    {"name", 1, "Jobs whose name matches"},         {"cluster", 5, "Jobs whose cluster matches"},
    {"cpus", 6, "Jobs whose cpu count matches"},
};

constexpr size_t kOperationCount = sizeof kOperations / sizeof kOperations[0];
constexpr size_t kStatusFlagCount = sizeof kStatusFlags / sizeof kStatusFlags[0];
constexpr size_t kTextFilterCount = sizeof kTextFilters / sizeof kTextFilters[0];

// The index of the row whose MEL command is `melName`, at compile time
// (kOperationCount when none is).
constexpr size_t operationIndex(const char* melName) {
  for (size_t i = 0; i < kOperationCount; ++i) {
    const char* a = kOperations[i].melName;
    const char* b = melName;
    while (*a && *a == *b) ++a, ++b;
    if (*a == *b) return i;
  }
  return kOperationCount;
}

// Runs a kCommand or kModify row in `call`: the command (a ZxModifyCommand
// for kModify) sent with the row's code, the supervisor's whole result in
// `result`. False, with the call's error set, for a row of another kind.
bool runJobOperation(ZxCall& call, const ZxOperation& row, ZxCommand& command, ZxResult& result);

}  // namespace zx
