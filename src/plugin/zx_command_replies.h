// What the supervisor commands hand back to MEL besides their records: the
// failure lines of an exchange, the empty list result, and the answer to
// "-help" and "-version".
#pragma once

#include <maya/MStatus.h>

#include "commands/zx_option_parser.h"
#include "model/zx_string_list.h"

namespace zx {

// Shows a command's error line, unless memory ran out during the command
// (util/zx_out_of_memory.h): the command boundary (zx_command_guard.h) then
// shows "<name>: out of memory" alone, and this line, made from shortened
// data, would be a second and misleading one. Every show...() and
// parseCommandWords() below show their lines through it.
void showCommandError(const ZxString& line);

// Shows "couldn't obtain data from supervisor." and, on a second line, the
// reason the failed client operation left in the last error
// (failureReason() of client/zx_last_error.h: the transport's error, the
// supervisor's refusal, or the line of an answer that could not be read),
// so that a wrong port can be told from a refusal. A failure that names no
// reason shows the first line alone.
void showSupervisorFailure();

// zxsubmit's failure: the reason the failed submission left in the last
// error, alone, or "unspecifed error" when it names none.
void showSubmitFailure();

// Sets the result to a string array with nothing in it, so that a MEL
// script assigning the result to a string[] gets an empty array.
void setEmptyListResult();

// Parses `words` with `parser`; true when the command should go on. When it
// should not, `answer` is what doIt returns: for "-help" or "-version"
// (read through to the end of the words) the usage or the version text
// becomes the string result and the answer is success, since asking is no
// error and nothing else is done; for an option error the parser's text is
// shown and the answer is failure.
bool parseCommandWords(OptionParser& parser, const ZxStringList& words, MStatus& answer);

}  // namespace zx
