// The job control commands' option set, read into a job selection
// (commands/zx_job_selection.h), whose rules make the request.
#include "plugin/zx_job_arguments.h"

#include "commands/zx_job_selection.h"
#include "commands/zx_operations.h"
#include "model/zx_string_list.h"
#include "plugin/zx_argument_words.h"
#include "plugin/zx_command_replies.h"

namespace zx {

// The status flags come first, then -status, then each text filter in turn by its optionRank: the
// outer loop walks ranks 0 to kTextFilterCount-1 and registers whichever filters carry that rank.
void addJobOptions(OptionParser& parser) {
  for (const ZxStatusFlag& flag : kStatusFlags) parser.addFlag(flag.name);
  parser.addText("status");
  // The text filters in their option order.
  for (int rank = 0; rank < static_cast<int>(kTextFilterCount); ++rank)
    for (const ZxTextFilter& filter : kTextFilters)
      if (filter.optionRank == rank) parser.addText(filter.name);
}

// The parser is built fresh for each call, so no option given to one command carries over to the
// next.
bool readJobArguments(const MArgList& args, unsigned int firstIndex, ZxCommand& request, const char* melName,
                      MStatus& answer) {
  ZxStringList words;
  argumentWords(args, firstIndex, words);
  OptionParser parser;
  parser.setProgramName(melName);
  addJobOptions(parser);
  // "-help", "-version" or an option error stops here, with `answer` already set by
  // parseCommandWords.
  if (!parseCommandWords(parser, words, answer)) return false;

  JobSelection selection;
  readJobStates(parser, selection);
  // hasStatus records whether -status was given at all, apart from its value.
  selection.hasStatus = parser.text("status", selection.status);
  for (const ZxTextFilter& filter : kTextFilters) {
    ZxString value;
    // Only the filters given on the command line are set on the selection.
    if (parser.text(filter.name, value)) selection.setFilter(filter.name, value);
  }
  ZxString error;
  // Refusals of the selection, such as a word that is no job id, are shown here and end the
  // command as failure.
  if (!buildJobCommand(selection, request, error)) {
    showCommandError(error);
    answer = MStatus::kFailure;
    return false;
  }
  answer = MStatus::kSuccess;
  return true;
}

}  // namespace zx
