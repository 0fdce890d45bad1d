// zxjobinfo's options, read into a job query selection
// (commands/zx_job_selection.h), whose rules make the query.
#include "plugin/zx_jobinfo_query.h"

#include "commands/zx_job_selection.h"
#include "commands/zx_option_parser.h"
#include "plugin/zx_command_replies.h"

namespace zx {

bool readJobinfoQuery(const ZxStringList& words, ZxQuery& query, MStatus& answer) {
  OptionParser parser;
  parser.setProgramName("zxjobinfo");
  parser.addFlag("running");
  parser.addFlag("complete");
  parser.addFlag("pending");
  parser.addFlag("none");
  parser.addText("user");
  parser.addFlag("long");
  // On "-help" or "-version" or an option error, `answer` is set there and no query is built.
  if (!parseCommandWords(parser, words, answer)) return false;

  JobinfoSelection selection;
  readJobStates(parser, selection);
  // hasUser tells a missing -user apart, which then leaves the query to the process's own user.
  selection.hasUser = parser.text("user", selection.user);
  selection.longForm = givenFlag(parser, "long");
  ZxString error;
  // The builder's refusal text is shown as the command's error line.
  if (!buildJobinfoQuery(selection, query, error)) {
    showCommandError(error);
    answer = MStatus::kFailure;
    return false;
  }
  answer = MStatus::kSuccess;
  return true;
}

}  // namespace zx
