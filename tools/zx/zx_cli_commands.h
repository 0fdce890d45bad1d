// The job commands (kill, block, requeue, ...) and zx modify: one
// subcommand for each row of the operation table that acts on a job
// selection, with the options the row's option set names, so that a new
// row is a new subcommand with no edit here.
//
// What a command acts on: the jobs its ids name, narrowed by its filters;
// or, with filters and no ids, every job the filters match. A command that
// names neither is refused before anything is sent (a supervisor could read
// an empty selection as every job). The ids of the jobs acted on go to
// standard output (one a line, or a JSON array); ids the supervisor does
// not know, and the other faults it reports, are named on standard error
// and make the exit status 1.
#pragma once

#include <CLI/CLI.hpp>

#include <functional>

#include "commands/zx_operations.h"

namespace zx::cli {

void addJobCommand(CLI::App& app, const zx::ZxOperation& row, std::function<int()>& action);

}  // namespace zx::cli
