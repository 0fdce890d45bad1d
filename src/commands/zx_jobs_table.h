// The jobs of an answer in a columnar form, for a binding that makes its
// own objects from them: Python makes a million work items from it in a
// fraction of the time the JSON of commands/zx_jobs_json.h takes to read,
// since each distinct text travels, and is made into an object, once.
//
// The form (integers little-endian):
//   "ZXT1"
//   u64 n, then n bytes: the jobs as writeJobsJson() writes them on one
//       line, each without its work items ("agenda")
//   u32 jobs, then u32 per job: how many work items it has
//   u32 columns, then per column, the work items of all jobs in order:
//       u32 n, n bytes: its key (the work item hash's key, in its order)
//       u8 kind, then
//         1 integers: i64 per item
//         2 times:    u64 n, n bytes: a JSON array of the distinct times,
//                     as seconds since 1970-01-01 UTC (null: unset); then
//                     u32 per item, its time's index in that array
//         3 texts:    the same, the array holding the distinct texts
//         4 values:   the same, the array holding the distinct packages'
//                     JSON values
// Texts and packages are written as writeJobsJson() writes them. Each
// job's work items and subjobs are released once taken, as there.
#pragma once

#include "commands/zx_jobs_json.h"
#include "model/zx_job.h"

namespace zx {

// Writes `jobs` to `out` in the form above. False when a write failed or
// memory ran out (noted).
bool writeJobsTable(ZxJobList& jobs, ZxTextOut& out);

}  // namespace zx
