// zx wait IDS [--timeout S] [--interval S]: waits until every job named
// has ended, polling the supervisor's tallies (queryJobs: each job's
// todotally counts its work items complete, running, failed, ...).
//
// On a terminal, standard output shows one bar per job, redrawn in place
// with ANSI cursor moves: work items done of total, running, failed, time
// elapsed since the wait began and an estimate of the time left from the
// rate of items done so far in the wait. Elsewhere it prints one plain line
// per job each time its status or counts change, so a log shows the
// progress without redraws. Either way a last line sums up.
//
// Exit status: 0 when every job ended complete (or complete with warnings,
// "warning"), 1 naming the jobs that ended otherwise (killed, failed,
// removed from the queue) or that the supervisor does not know, 3 when
// --timeout ran out first. A poll that fails after the first one is tried
// again at the next interval (a supervisor restarting does not end a long
// wait), with one line on standard error; the first poll failing, or a
// refusal, ends the wait with 1.
#pragma once

#include <CLI/CLI.hpp>

#include <functional>

namespace zx::cli {

void addWaitCommand(CLI::App& app, std::function<int()>& action);

}  // namespace zx::cli
