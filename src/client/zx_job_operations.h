// One operation per job, work and callback command (the comment after
// each names its ZxCommandCode, message/zx_protocol.h): each sets the
// command's action code, runs it (client/zx_run_command.h) into a fresh
// result, moves the ids the result lists into the caller's list, in the
// result's order, and answers runCommand()'s answer.
//
//   job commands    -> the result's job_id_list      (ZxJobIdList)
//   work commands   -> the result's work_id_list     (ZxWorkIdList)
//   callback        -> the result's callback_id_list (ZxCallbackIdList)
//
// The command stays the caller's; the target list takes ownership of the
// ids appended to it.
#pragma once

#include "client/zx_call.h"
#include "model/zx_callback_id.h"
#include "model/zx_command.h"
#include "model/zx_job_id_list.h"
#include "model/zx_result.h"
#include "model/zx_work_id.h"

namespace zx {

// Any job command code in a call: the command's action set to `code`, run
// (client/zx_run_command.h), and the supervisor's whole result (the jobs
// acted on and the faults met, such as 3063 for ids it does not know) in
// `result`.
bool runJobCommand(ZxCall& call, int code, ZxCommand& command, ZxResult& result);

// Any command code, for codes without a named operation below, in a call of
// the plug-in's kind (the failure in the last error).
bool runJobCommand(int code, ZxCommand& command, ZxJobIdList& jobIds);
bool runWorkCommand(int code, ZxCommand& command, ZxWorkIdList& workIds);
bool runCallbackCommand(int code, ZxCommand& command, ZxCallbackIdList& callbackIds);

bool removeJobs(ZxCommand& command, ZxJobIdList& jobIds);     // kRemoveJob
bool killJobs(ZxCommand& command, ZxJobIdList& jobIds);       // kKillJob
bool interruptJobs(ZxCommand& command, ZxJobIdList& jobIds);  // kInterruptJob
bool preemptJobs(ZxCommand& command, ZxJobIdList& jobIds);    // kPreemptJob
bool blockJobs(ZxCommand& command, ZxJobIdList& jobIds);      // kBlockJob
bool unblockJobs(ZxCommand& command, ZxJobIdList& jobIds);    // kUnblockJob
bool suspendJobs(ZxCommand& command, ZxJobIdList& jobIds);    // kSuspendJob
bool resumeJobs(ZxCommand& command, ZxJobIdList& jobIds);     // kResumeJob
bool requeueJobs(ZxCommand& command, ZxJobIdList& jobIds);    // kRequeueJob
bool retryJobs(ZxCommand& command, ZxJobIdList& jobIds);      // kRetryJob
bool migrateJobs(ZxCommand& command, ZxJobIdList& jobIds);    // kMigrateJob
bool shoveJobs(ZxCommand& command, ZxJobIdList& jobIds);      // kShoveJob
bool retireJobs(ZxCommand& command, ZxJobIdList& jobIds);     // kRetireJob
bool resetJobs(ZxCommand& command, ZxJobIdList& jobIds);      // kResetJob

bool retryWork(ZxCommand& command, ZxWorkIdList& workIds);      // kRetryWork
bool killWork(ZxCommand& command, ZxWorkIdList& workIds);       // kKillWork
bool interruptWork(ZxCommand& command, ZxWorkIdList& workIds);  // kInterruptWork
bool preemptWork(ZxCommand& command, ZxWorkIdList& workIds);    // kPreemptWork
bool blockWork(ZxCommand& command, ZxWorkIdList& workIds);      // kBlockWork
bool unblockWork(ZxCommand& command, ZxWorkIdList& workIds);    // kUnblockWork
bool suspendWork(ZxCommand& command, ZxWorkIdList& workIds);    // kSuspendWork
bool resumeWork(ZxCommand& command, ZxWorkIdList& workIds);     // kResumeWork
bool requeueWork(ZxCommand& command, ZxWorkIdList& workIds);    // kRequeueWork
bool completeWork(ZxCommand& command, ZxWorkIdList& workIds);   // kCompleteWork
bool retireWork(ZxCommand& command, ZxWorkIdList& workIds);     // kRetireWork

bool callbackCommand(ZxCommand& command, ZxCallbackIdList& callbackIds);  // kCallback

}  // namespace zx
