// The job control commands' option set, read into a job selection
// (plugin/zx_job_selection.h), whose rules make the request.
#include "plugin/zx_job_arguments.h"

#include "model/zx_string_list.h"
#include "plugin/zx_argument_words.h"
#include "plugin/zx_command_replies.h"
#include "plugin/zx_job_selection.h"

namespace zx {

void addJobOptions(OptionParser& parser) {
  parser.addFlag("running");
  parser.addFlag("complete");
  parser.addFlag("pending");
  parser.addFlag("none");
  parser.addText("status");
  parser.addText("user");
  parser.addText("name");
  parser.addText("pid");
  parser.addText("pgrp");
  parser.addText("priority");
  parser.addText("cluster");
  parser.addText("cpus");
}

bool readJobArguments(const MArgList& args, unsigned int firstIndex, ZxCommand& request, const char* melName,
                      MStatus& answer) {
  ZxStringList words;
  argumentWords(args, firstIndex, words);
  OptionParser parser;
  parser.setProgramName(melName);
  addJobOptions(parser);
  if (!parseCommandWords(parser, words, answer)) return false;

  JobSelection selection;
  readJobStates(parser, selection);
  selection.hasStatus = parser.text("status", selection.status);
  for (const char* name : kJobTextFilters) {
    ZxString value;
    if (parser.text(name, value)) selection.setFilter(name, value);
  }
  ZxString error;
  if (!buildJobCommand(selection, request, error)) {
    showCommandError(error);
    answer = MStatus::kFailure;
    return false;
  }
  answer = MStatus::kSuccess;
  return true;
}

}  // namespace zx
