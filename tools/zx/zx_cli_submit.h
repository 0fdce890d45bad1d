// zx submit FILE: the jobs of a file or of standard input (JSON or a job
// hash, read by the floor's typed job input, commands/zx_job_input.h),
// sent in batches that each fit one request.
//
// The whole input is read and checked before anything is sent: a job that
// alone is larger than one request may carry is refused up front, naming
// the limit (kMaxRequestBytes of message/zx_protocol.h, the size a
// supervisor is sure to take). The jobs then go in batches of at most
// --batch jobs (default kDefaultBatch) whose packed size stays within
// seven eighths of the limit: the rest is room for the message around the
// jobs and for what submitting adds to each job from its surroundings (the
// current directory, and the environment when a job exports it). A lone
// job larger than that goes in a batch of its own.
//
// Each batch's accepted ids are printed as it is answered (with --format
// json, one array of every accepted job at the end); on a terminal,
// standard error shows a bar of the jobs sent. A batch that fails ends the
// submission: the ids of the batches accepted before it are on standard
// output, and standard error says how many jobs went and which did not.
//
// ZX_TEST_MAX_REQUEST_BYTES, when set to a number below the limit, lowers
// it: for tests that split a submission without sending 16 MiB.
#pragma once

#include <CLI/CLI.hpp>

#include <functional>

namespace zx::cli {

constexpr int kDefaultBatch = 100;

void addSubmitCommand(CLI::App& app, const char* name, const char* summary, std::function<int()>& action);

}  // namespace zx::cli
