// The preflight report (client/zx_preflight.h) as every face shows it. One
// shape with the same keys, as JSON for the command line, the C API and
// Python, and as a package string for MEL:
//   {"jobs": [{"job": {...}, "sources": {...}, "work": [...], "findings": [...]}]}
//   job       every field of the completed job: the keys of a job answer
//             (commands/zx_jobs_json.h, without times) and the fields the
//             completion fills that an answer does not show: "kind",
//             "account", "domain", "mailaddress", "dependency", "hostorder",
//             "omithosts", "omitgroups", "retrysubjob", "retrywork",
//             "timeout", "flags" (names), "path", "callbacks" (triggers,
//             language, code, maximum), "environment" (name to value),
//             "cwd", "mounts" (drive to target) and "pathmap" ({"direct",
//             "logical"})
//   sources   for each of those keys whose value is not a fresh job's, and
//             for "flags.<name>" and "mounts.<drive>": "caller", "zx.conf",
//             "job type" or "machine"
//   work      one {"name", "frames"} per work item, frames as numbers
//   findings  {"level", "code", "key", "message"} in the order found
//   parent    (a child job only) the index in "jobs" of its parent
// In the package string numbers are their decimal texts, an empty list "()"
// and an empty hash "{}".
#pragma once

#include <cstddef>
#include <string>

#include "client/zx_preflight.h"
#include "commands/zx_jobs_json.h"
#include "util/zx_string.h"

namespace zx {

// Writes the report's JSON to `out`: indented by two blanks with a line end
// after it when `pretty`, else on one line. Bytes that are not UTF-8 are
// written as U+FFFD. False when a write failed or memory ran out.
bool writePreflightJson(const ZxPreflightReport& report, ZxTextOut& out, bool pretty = true);

// The report as a package string; "" (the failure noted as memory that ran
// out) when it would pass kMaxPackageText.
ZxString preflightPackage(const ZxPreflightReport& report);

// A finding for people, naming its job: "job 1 (demo render): package.scene:
// /tmp/a.mb is in a temporary folder ... [path.temp]".
std::string findingLine(const ZxPreflightReport& report, size_t jobIndex, const ZxFinding& finding);

// The report for people: a line per job (its name, type, work items and
// frames), its findings indented below it, and a last line counting the
// errors, warnings and notes. False when a write failed.
bool writePreflightText(const ZxPreflightReport& report, ZxTextOut& out);

}  // namespace zx
