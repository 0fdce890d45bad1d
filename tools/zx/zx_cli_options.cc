// The shared options: job selections from the operation table, and formats.
#include "zx_cli_options.h"

#include <cstring>

#include "zx_cli_completion.h"
#include "zx_cli_output.h"

namespace zx::cli {

// Adds only the options whose bits are set; the option pointers of options not added stay null,
// which readSelectArgs checks before reading.
void addSelectOptions(CLI::App& sub, unsigned options, SelectArgs& args, const std::string& idsHelp,
                      const char* skipFilter) {
  if (options & zx::kOptionIds) sub.add_option("IDS", args.ids, idsHelp);
  // Each flag's bool sits at the same index as its kStatusFlags entry, which readSelectArgs uses
  // to find its name.
  if (options & zx::kOptionStatusFlags)
    for (size_t i = 0; i < zx::kStatusFlagCount; ++i)
      sub.add_flag(std::string("--") + zx::kStatusFlags[i].name, args.flag[i], zx::kStatusFlags[i].help);
  if (options & zx::kOptionStatus)
    args.statusOption =
        sub.add_option("--status", args.status,
                       "Jobs in these statuses: names such as running or killed, or active, done, assigned; "
                       "several split by commas");
  if (options & zx::kOptionFilters)
    for (size_t i = 0; i < zx::kTextFilterCount; ++i) {
      // The skipped filter keeps a null filterOption, so readSelectArgs never reads its value.
      if (skipFilter && std::strcmp(skipFilter, zx::kTextFilters[i].name) == 0) continue;
      args.filterOption[i] = sub.add_option(std::string("--") + zx::kTextFilters[i].name, args.filter[i],
                                            zx::kTextFilters[i].help);
    }
}

bool anyFlag(const SelectArgs& args) {
  for (bool given : args.flag)
    if (given) return true;
  return false;
}

// Fills states and filters from the parsed options; on the first problem it returns false with
// error set, leaving the records partly filled.
bool readSelectArgs(const SelectArgs& args, zx::JobStates& states, zx::JobFilters& filters,
                    std::string& error) {
  for (const std::string& id : args.ids) states.ids.add(zxText(id));
  for (size_t i = 0; i < zx::kStatusFlagCount; ++i) {
    if (!args.flag[i]) continue;
    const char* name = zx::kStatusFlags[i].name;
    // Maps a flag to its field by the flag's name; a name outside these four sets nothing.
    bool* flag = std::strcmp(name, "running") == 0    ? &states.running
                 : std::strcmp(name, "complete") == 0 ? &states.complete
                 : std::strcmp(name, "pending") == 0  ? &states.pending
                 : std::strcmp(name, "none") == 0     ? &states.none
                                                      : nullptr;
    if (flag) *flag = true;
  }
  if (args.statusOption && args.statusOption->count() > 0) {
    // makeFilter() keeps no value of an empty text: the filter would fall
    // away and the selection widen to jobs nobody named.
    if (args.status.find_first_not_of(",\t\n") == std::string::npos) {
      error = "--status: give a status to match";
      return false;
    }
    zx::ZxString why;
    if (!zx::checkStatusText(zxText(args.status), why)) {
      error = "--status: " + text(why);
      return false;
    }
    filters.hasStatus = true;
    filters.status = zxText(args.status);
  }
  for (size_t i = 0; i < zx::kTextFilterCount; ++i) {
    if (!args.filterOption[i] || args.filterOption[i]->count() == 0) continue;
    // As with --status, a value made only of commas, tabs and newlines, such as "--name ,", is
    // refused rather than sent as no filter.
    if (args.filter[i].find_first_not_of(",\t\n") == std::string::npos) {
      error = std::string("--") + zx::kTextFilters[i].name + ": give a value to match";
      return false;
    }
    filters.setFilter(zx::kTextFilters[i].name, zxText(args.filter[i]));
  }
  return true;
}

void addFormatOptions(CLI::App& sub, FormatArgs& args, const std::vector<std::string>& formats,
                      const std::string& help) {
  // The first format is set as the default before parsing, so an absent --format leaves it.
  args.format = formats.front();
  std::string names;
  // For {"table", "json", "csv"} this builds "table|json|csv" for the help text.
  for (const std::string& f : formats) names += (names.empty() ? "" : "|") + f;
  args.formatOption =
      sub.add_option("--format", args.format, help + " (" + names + "; default " + formats.front() + ")")
          ->check(CLI::IsMember(formats));
  sub.add_flag("--json", args.json, "The same as --format json");
  // Registers the formats for completion under this subcommand's name.
  completeValues(sub.get_name(), "--format", formats);
}

bool readFormat(const FormatArgs& args, std::string& format, std::string& error) {
  format = args.format;
  if (!args.json) return true;
  // args.format alone cannot tell an explicit format from the default, hence the count; --json
  // with --format json passes, --json with --format csv fails, and --json alone yields json.
  if (args.formatOption->count() > 0 && args.format != "json") {
    error = "--json and --format " + args.format + " ask for two formats";
    return false;
  }
  format = "json";
  return true;
}

}  // namespace zx::cli
