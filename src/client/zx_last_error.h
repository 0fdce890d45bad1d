// The process-wide last error: one ZxErr that says why the most recent
// failed client operation failed, and the line a command shows for it.
//
// Who sets it. Only the client operations write it: submit(), queryJobs(),
// runCommand() (with every job, work and callback operation built on it),
// modifyJobs() and pingSupervisor(). Each writes it on every path that answers false and on
// no other. A write replaces the whole record, code and every value, so no
// part of an earlier failure's reason survives into a later one's. A
// success leaves it as it was; it is never cleared.
//
// What it is set to:
//   the supervisor could not be      the transport's error, e.g. 37
//   reached                          "unable to connect to host: $ERROR"
//   a refusal that carries its       the supervisor's ZxErr, or its "error"
//   reason (reply tag 4; for submit  record's text (code 100000)
//   and commands also tag 3)
//   a refusal without a reason       submit and queries: 2051 "unspecifed
//   (no content, or content of       error"; the job and work commands read
//   another class)                   one without content as an answer
//                                    without content (below), one with
//                                    content of another class as 2051
//   an answer without content        2052 "ERROR: data returned blank"
//   an answer of the wrong class     2053, value ID: the declared content
//                                    type, value ERROR: the line naming it,
//                                    "ERROR: list object returned invalid. -
//                                    <ID>" ("report object" for commands)
//   out of memory, an internal       the free text (code 100000)
//   error, an unknown command code
// queryJobs() and runCommand() also write the 2052 and 2053 lines to
// standard error, and queryJobs() and pingSupervisor() "ERROR: unable to
// contact supervisor." when no supervisor answered; submit() writes nothing
// there.
//
// When a command shows it. A command reads the last error only right after
// its own operation answered false, so what it reads is that failure's
// reason. It formats a copy with failureReason(): zxsubmit shows that line
// alone; zxjobinfo and the twelve job control commands show "couldn't
// obtain data from supervisor." and that line beneath it. A failure that
// names no reason (failureReason() empty: a supervisor's "no result"
// answer, a supervisor error whose code has no text) shows the fixed line
// alone, and zxsubmit "unspecifed error", rather than "general error".
//
// Shared without a lock (the library runs on one thread).
#pragma once

#include "model/zx_err.h"
#include "util/zx_string.h"

namespace zx {

class ZxMessage;

// The last error, constructed when the module loads (code 0, no values)
// and destroyed when it unloads.
ZxErr& lastError();

// Replaces `target` with the reason of a refusal reply, by the class of the
// reply's content:
//   an "error" record (class 52): code 100000 with the value ERROR set to
//     its text, so the message is the supervisor's text itself;
//   a ZxErr (class 175): a copy of it, code and values;
//   anything else, or no content: 2051 ("unspecifed error") alone.
// The content's own class decides, not the reply's declared content_type,
// so a reply whose declared type does not match what it carries is never
// read as the wrong class.
void fillErrorFromReply(ZxErr& target, const ZxMessage& reply);

// fillErrorFromReply() on lastError().
void fillLastErrorFromReply(const ZxMessage& reply);

// The line that tells a user why the failure recorded in `error` happened,
// or empty when it names no reason:
//   a code with a text of its own: message(), followed by ": " and the
//     value ERROR when the text does not show it already, as for a
//     connection that could not be made ("unable to connect to host:
//     Connection refused");
//   a code without one (message() would be "general error"): the value
//     ERROR alone when it is set (a wrong-class answer's line), otherwise
//     empty, as for code 0, 100001 and any code no text is known for.
ZxString failureReason(const ZxErr& error);

}  // namespace zx
