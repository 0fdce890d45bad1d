// The options several subcommands share.
//
// The options that name jobs, made from the operation table's option sets
// (commands/zx_operations.h): job ids, the status flags, --status and the
// text filters, read into the floor's selections (commands/
// zx_job_selection.h) and checked before anything is sent: a filter with
// no value (which the request would silently drop, widening it to jobs
// nobody named) and a status that is no status are refused by name.
//
// The output format: --format NAME among a subcommand's formats, and
// --json, which stays as the short form of --format json.
#pragma once

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

#include "commands/zx_job_selection.h"
#include "commands/zx_operations.h"

namespace zx::cli {

struct SelectArgs {
  std::vector<std::string> ids;
  bool flag[zx::kStatusFlagCount] = {};
  std::string status;
  CLI::Option* statusOption = nullptr;
  std::string filter[zx::kTextFilterCount];
  CLI::Option* filterOption[zx::kTextFilterCount] = {};
};

// Adds to `sub` the options that the bits `options` name (kOptionIds,
// kOptionStatusFlags, kOptionStatus, kOptionFilters), leaving out the text
// filter `skipFilter` when one is named (a query's --user is its own).
// `idsHelp` describes the ids.
void addSelectOptions(CLI::App& sub, unsigned options, SelectArgs& args, const std::string& idsHelp,
                      const char* skipFilter = nullptr);

// Reads the options into the floor's records; false with the usage line.
bool readSelectArgs(const SelectArgs& args, zx::JobStates& states, zx::JobFilters& filters,
                    std::string& error);

// Whether any status flag is given.
bool anyFlag(const SelectArgs& args);

struct FormatArgs {
  std::string format;
  bool json = false;
  CLI::Option* formatOption = nullptr;
};

// Adds --format (one of `formats`, the first the default) and --json to `sub`.
void addFormatOptions(CLI::App& sub, FormatArgs& args, const std::vector<std::string>& formats,
                      const std::string& help);
// The format chosen; false with the usage line when --json and another
// --format are both given.
bool readFormat(const FormatArgs& args, std::string& format, std::string& error);

}  // namespace zx::cli
