// zx jobs and zx tasks: the jobs a query answers, and the work items of one
// job, in the formats a person or a script reads.
//
// zx jobs takes the query row's options (ids, status flags, --user,
// --long) and the job commands' conditions (--status and the text filters
// but "user", which --user is), all sent in the query, so the supervisor
// answers only the jobs that match. --sort and --limit then order and cut
// the answer here. Formats: table (times local, "2026-12-14 04:12:58"),
// json (the floor's job JSON, times ISO 8601 with their offset), ids (one
// id a line) and csv (times as the JSON has them); --no-header leaves out
// the header row of a table or CSV.
//
// zx tasks ID: the job's work items (the query asks for the field
// "agenda") with their name, how many frames the name's range holds, status,
// host, start, end and retries.
#pragma once

#include <CLI/CLI.hpp>

#include <functional>

#include "commands/zx_operations.h"

namespace zx::cli {

void addJobsCommand(CLI::App& app, const zx::ZxOperation& row, std::function<int()>& action);
void addTasksCommand(CLI::App& app, std::function<int()>& action);

}  // namespace zx::cli
