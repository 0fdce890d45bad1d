// The preflight of every face: client/zx_preflight.h's completion and checks,
// with the checks that read what only this floor can: the path values of
// each job's package and of its work items' packages (package trees), and
// whether the jobs fit one request (commands/zx_job_input.h):
//   error  request.too_large  a job (key "") larger packed than one request
//                             may carry, or, when each fits, the last job
//                             of a list that together does not
// MEL's zxpreflight, the C API's zx_preflight(), the command line's
// `zx submit --dry-run` and Python's zx.preflight() all run this.
#pragma once

#include "client/zx_call.h"
#include "client/zx_preflight.h"
#include "model/zx_job.h"

namespace zx {

// Fills `report` for `jobs` (which stay as they are) and sends nothing.
// False only when the call fails as a whole, with the reason in the call;
// what the farm could not run is in the report's findings.
bool runPreflight(ZxCall& call, const ZxJobList& jobs, ZxPreflightReport& report,
                  const ZxPreflightOptions& options = ZxPreflightOptions());

}  // namespace zx
