// Submitting jobs: submit() completes every job of a list from the client's
// surroundings (client/zx_job_completion.h), sends the list to the
// supervisor (ZxRequestTag::kSubmit) and hands back the jobs it accepted, with the
// ids it gave them.
//
// Inside a running job (ZXJOBID, ZXPGRPID set) every submitted job names
// that job as its parent and process group. zx.conf is read for every job;
// each job type is read once per submission (ZxJobTypeMemo).
//
// Every failure puts its reason into the call's error (client/zx_call.h), and
// the Part-shaped submit(jobs, accepted) into the last error
// (client/zx_last_error.h):
// the transport's error when no supervisor answered, the supervisor's own
// error for a refusal (ZxReplyTag::kSubmitRefused or kRefused; 2051 when
// it sent none), 2052 for an answer without content and 2053 (value ID: the
// declared content type, value ERROR: "ERROR: list object returned invalid.
// - <ID>") for an answer that is not a job list. submit() itself writes
// nothing to standard error; the route it sends through warns there when
// neither a supervisor nor a queue domain is configured (net/zx_client.h).
#pragma once

#include "client/zx_call.h"
#include "model/zx_job.h"

namespace zx {

// `jobs` stays the caller's and is completed in place; the accepted jobs
// are appended to `accepted`, which owns them. True when the supervisor
// accepted the list.
bool submit(ZxCall& call, ZxJobList& jobs, ZxJobList& accepted);
// The same with a call of the plug-in's kind, its failure in the last error.
bool submit(ZxJobList& jobs, ZxJobList& accepted);

}  // namespace zx
