// The jobs of an answer as the JSON that `zx jobs --json` and `zx submit
// --json` print: an array with one object per job, holding the keys of the
// job's hash (the hash zxjobinfo answers, commands/zx_job_hash.h) in its
// order, then "submittime" (the submit time as dateText(), "" when unset).
// Integers are numbers, statuses their names, "agenda", "callbacks" and
// "subjobs" arrays of objects, tallies objects of numbers, packages JSON
// values (a hash an object, an array an array, a scalar a string). Bytes
// that are not UTF-8 are written as U+FFFD, so the output is always JSON.
//
// The text is written as it is made, in pieces of about 1 MiB, and each
// job's work items and subjobs are released once the job is written, so a
// large answer is never held a second time, as a tree or as text.
#pragma once

#include <cstdio>
#include <string>

#include "model/zx_job.h"

using namespace zx;

// Writes `jobs` to `out`, indented by two blanks per level, with a line
// end after the closing bracket. False when a write failed.
bool writeJobsJson(ZxJobList& jobs, std::FILE* out);

// The submit time of a job as its dateText(), "" when unset (the job hash
// carries none): the "submittime" of the JSON and of the table.
std::string submitTimeText(const ZxJob& job);
