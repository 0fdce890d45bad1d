// Job queries: queryJobs() asks the supervisor (ZxRequestTag::kQuery) for
// the jobs that match a query record and hands them back. The filters of
// a query are built with makeFilter() (model/zx_filter.h), which this
// header offers too.
//
// Every failure leaves its reason in the call's error (client/zx_call.h; the
// last error for the Part-shaped form) and all but a refusal write one line
// to the call's standard error:
//   no supervisor answered: "ERROR: unable to contact supervisor.", the
//     transport's error;
//   a refusal (reply tag 4): no line, the supervisor's error (2051 when
//     it sent none);
//   an answer without content: "ERROR: data returned blank", 2052;
//   an answer that is not a job list: "ERROR: list object returned
//     invalid. - <content type>", 2053 (value ID: the content type, value
//     ERROR: the line).
#pragma once

#include "client/zx_call.h"
#include "model/zx_filter.h"
#include "model/zx_job.h"
#include "model/zx_query.h"

namespace zx {

// `query` stays the caller's, unchanged (it is only encoded); the matching
// jobs are appended to `jobs`, which owns them. True on success.
bool queryJobs(ZxCall& call, ZxQuery& query, ZxJobList& jobs);
// The same with a call of the plug-in's kind, its failure in the last error.
bool queryJobs(ZxQuery& query, ZxJobList& jobs);

}  // namespace zx
