// The per-command operations: the code, runCommand(), and the ids moved
// out of the result.
#include "client/zx_job_operations.h"

#include "client/zx_command_code.h"
#include "client/zx_move_items.h"
#include "client/zx_run_command.h"
#include "model/zx_result.h"

namespace zx {

namespace {

// A command with its action code set, run in a call of the plug-in's kind;
// the ids the result lists in `ids` are moved into the caller's list.
template <class List, class Item, class Ids>
bool runWithIds(int code, ZxCommand& command, List& target, Ids&& ids) {
  // withProcessCall() supplies the call of the plug-in's kind, and call.run() wraps the body, so a
  // failure of either the exchange or this body ends up in the last error.
  return withProcessCall([&](ZxCall& call) {
    return call.run([&] {
      // The action is written into the caller's command before it is sent, and the command keeps
      // that code afterwards, so a command reused for another code carries only the latest one.
      command.setAction(code);
      // A fresh result for each run, so ids from an earlier exchange never reach the caller's
      // list.
      ZxResult result;
      const bool ok = runCommandInCall(call, command, result);
      // The ids are moved even when the run failed, so whatever the result listed still reaches
      // the caller. An empty target takes the result's list over whole; a target already holding 2
      // ids gets the 3 listed ids appended as copies and ends with 5, in order.
      moveListItems<List, Item>(ids(result), target);
      // The answer is runCommandInCall()'s, not whether any id moved.
      return ok;
    });
  });
}

}  // namespace

// Unlike the list forms, this one uses the caller's call as it is (no call.run() or process call)
// and moves nothing: the whole result stays in `result` for the caller to read.
bool runJobCommand(ZxCall& call, int code, ZxCommand& command, ZxResult& result) {
  command.setAction(code);
  return runCommand(call, command, result);
}

// The lambda's explicit reference return type is needed: returning by value would hand
// moveListItems() a temporary, which cannot bind to its List& parameter, and the result's own list
// would never be emptied.
bool runJobCommand(int code, ZxCommand& command, ZxJobIdList& jobIds) {
  return runWithIds<ZxJobIdList, ZxJobId>(code, command, jobIds,
                                          [](ZxResult& r) -> ZxJobIdList& { return r.jobIdList(); });
}

// Same path as the job form, picking the result's work id list.
bool runWorkCommand(int code, ZxCommand& command, ZxWorkIdList& workIds) {
  return runWithIds<ZxWorkIdList, ZxWorkId>(code, command, workIds,
                                            [](ZxResult& r) -> ZxWorkIdList& { return r.workIdList(); });
}

// Same path again, picking the callback id list.
bool runCallbackCommand(int code, ZxCommand& command, ZxCallbackIdList& callbackIds) {
  return runWithIds<ZxCallbackIdList, ZxCallbackId>(
      code, command, callbackIds, [](ZxResult& r) -> ZxCallbackIdList& { return r.callbackIdList(); });
}

// Each named job operation only fixes its command code and goes through runJobCommand(), so all of
// them share its failure and id rules.
bool removeJobs(ZxCommand& command, ZxJobIdList& jobIds) {
  return runJobCommand(ZxCommandCode::kRemoveJob, command, jobIds);
}
bool killJobs(ZxCommand& command, ZxJobIdList& jobIds) {
  return runJobCommand(ZxCommandCode::kKillJob, command, jobIds);
}
bool interruptJobs(ZxCommand& command, ZxJobIdList& jobIds) {
  return runJobCommand(ZxCommandCode::kInterruptJob, command, jobIds);
}
bool preemptJobs(ZxCommand& command, ZxJobIdList& jobIds) {
  return runJobCommand(ZxCommandCode::kPreemptJob, command, jobIds);
}
bool blockJobs(ZxCommand& command, ZxJobIdList& jobIds) {
  return runJobCommand(ZxCommandCode::kBlockJob, command, jobIds);
}
bool unblockJobs(ZxCommand& command, ZxJobIdList& jobIds) {
  return runJobCommand(ZxCommandCode::kUnblockJob, command, jobIds);
}
bool suspendJobs(ZxCommand& command, ZxJobIdList& jobIds) {
  return runJobCommand(ZxCommandCode::kSuspendJob, command, jobIds);
}
bool resumeJobs(ZxCommand& command, ZxJobIdList& jobIds) {
  return runJobCommand(ZxCommandCode::kResumeJob, command, jobIds);
}
bool requeueJobs(ZxCommand& command, ZxJobIdList& jobIds) {
  return runJobCommand(ZxCommandCode::kRequeueJob, command, jobIds);
}
bool retryJobs(ZxCommand& command, ZxJobIdList& jobIds) {
  return runJobCommand(ZxCommandCode::kRetryJob, command, jobIds);
}
// Migrate takes its target from the command the caller filled; the code alone is set here.
bool migrateJobs(ZxCommand& command, ZxJobIdList& jobIds) {
  return runJobCommand(ZxCommandCode::kMigrateJob, command, jobIds);
}
bool shoveJobs(ZxCommand& command, ZxJobIdList& jobIds) {
  return runJobCommand(ZxCommandCode::kShoveJob, command, jobIds);
}
bool retireJobs(ZxCommand& command, ZxJobIdList& jobIds) {
  return runJobCommand(ZxCommandCode::kRetireJob, command, jobIds);
}
bool resetJobs(ZxCommand& command, ZxJobIdList& jobIds) {
  return runJobCommand(ZxCommandCode::kResetJob, command, jobIds);
}

// The work operations do the same through runWorkCommand(), with the ids coming from the result's
// work id list.
bool retryWork(ZxCommand& command, ZxWorkIdList& workIds) {
  return runWorkCommand(ZxCommandCode::kRetryWork, command, workIds);
}
bool killWork(ZxCommand& command, ZxWorkIdList& workIds) {
  return runWorkCommand(ZxCommandCode::kKillWork, command, workIds);
}
bool interruptWork(ZxCommand& command, ZxWorkIdList& workIds) {
  return runWorkCommand(ZxCommandCode::kInterruptWork, command, workIds);
}
bool preemptWork(ZxCommand& command, ZxWorkIdList& workIds) {
  return runWorkCommand(ZxCommandCode::kPreemptWork, command, workIds);
}
bool blockWork(ZxCommand& command, ZxWorkIdList& workIds) {
  return runWorkCommand(ZxCommandCode::kBlockWork, command, workIds);
}
bool unblockWork(ZxCommand& command, ZxWorkIdList& workIds) {
  return runWorkCommand(ZxCommandCode::kUnblockWork, command, workIds);
}
bool suspendWork(ZxCommand& command, ZxWorkIdList& workIds) {
  return runWorkCommand(ZxCommandCode::kSuspendWork, command, workIds);
}
bool resumeWork(ZxCommand& command, ZxWorkIdList& workIds) {
  return runWorkCommand(ZxCommandCode::kResumeWork, command, workIds);
}
bool requeueWork(ZxCommand& command, ZxWorkIdList& workIds) {
  return runWorkCommand(ZxCommandCode::kRequeueWork, command, workIds);
}
bool completeWork(ZxCommand& command, ZxWorkIdList& workIds) {
  return runWorkCommand(ZxCommandCode::kCompleteWork, command, workIds);
}
bool retireWork(ZxCommand& command, ZxWorkIdList& workIds) {
  return runWorkCommand(ZxCommandCode::kRetireWork, command, workIds);
}

// The single callback operation uses kCallback, and its ids come from the result's callback id
// list.
bool callbackCommand(ZxCommand& command, ZxCallbackIdList& callbackIds) {
  return runCallbackCommand(ZxCommandCode::kCallback, command, callbackIds);
}

}  // namespace zx
