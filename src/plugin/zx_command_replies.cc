// The failure lines of a supervisor exchange, the empty list result and the
// help and version answers of the option commands.
#include "plugin/zx_command_replies.h"

#include <maya/MPxCommand.h>
#include <maya/MString.h>
#include <maya/MStringArray.h>

#include "client/zx_last_error.h"
#include "commands/zx_job_selection.h"
#include "util/zx_out_of_memory.h"

namespace zx {

namespace {
MString melText(const ZxString& s) { return MString(s.c_str(), s.length()); }
}  // namespace

void showCommandError(const ZxString& line) {
  // A failure for want of memory is the command boundary's to show, in one
  // line of its own; what the command made of the shortened data is not.
  if (!oom::noted()) MPxCommand::displayError(melText(line));
}

void showSupervisorFailure() {
  showCommandError(kSupervisorFailure);
  const ZxString line = failureReason(ZxErr(lastError()));
  if (!line.isEmpty()) showCommandError(line);
}

void showSubmitFailure() { showCommandError(submitFailureText(lastError())); }

void setEmptyListResult() { MPxCommand::setResult(MStringArray()); }

bool parseCommandWords(OptionParser& parser, const ZxStringList& words, MStatus& answer) {
  // The handlers run only when the parse reached the end of the words, so
  // "-help -foo" is an option error, not a request for help.
  bool asked = false;
  auto mark = [](const OptionParser&, void* context) { *static_cast<bool*>(context) = true; };
  parser.setHelpHandler(mark, &asked);
  parser.setVersionHandler(mark, &asked);
  const bool parsed = parser.parse(words);
  parser.setHelpHandler(nullptr);
  parser.setVersionHandler(nullptr);
  if (parsed) return true;
  if (asked) {
    MPxCommand::setResult(melText(parser.errorText()));
    answer = MStatus::kSuccess;
  } else {
    showCommandError(parser.errorText());
    answer = MStatus::kFailure;
  }
  return false;
}

}  // namespace zx
