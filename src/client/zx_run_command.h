// Running one job or work command: runCommand() sends a command record to
// the supervisor with its action code as the request tag and fills the
// caller's result record from the answer.
//
//   - A code outside the accepted set (client/zx_command_code.h) writes the
//     stamped log line "ERROR: unknown command: <code>" and sends nothing.
//   - The bump codes kBumpUp and kBumpDown travel as a bump command (tag
//     kBumpJob) with direction 1 or 2.
//   - A supervisor of protocol version 530 or later answers with a result
//     record, which is copied into `result`; an older one (529 or below)
//     answers with a bare list of job ids (a ZxJobIdList) or work ids (a
//     ZxWorkIdList), moved into the result's lists; other old answers are ignored.
//   - A refusal (reply tag 3 or 4) is a failure, never reported as a
//     success with nothing done. Its reason (the supervisor's error record)
//     goes into the call's error; a refusal without content is an answer
//     without content (below).
// Every failure leaves its reason in the call's error (client/zx_call.h; the
// last error, client/zx_last_error.h, for the forms without a call):
// the transport's error when no supervisor answered, 2052 (with "ERROR:
// data returned blank" on standard error) for a missing content, 2053 (with
// "ERROR: report object returned invalid. - <content type>" on standard
// error and as its value ERROR) for a content of the wrong class, and the
// text "unknown command: <code>" for a code outside the accepted set.
//
// The caller's records are lent to the request and stay the caller's.
#pragma once

#include "client/zx_call.h"
#include "model/zx_command.h"
#include "model/zx_result.h"
#include "serial/zx_pack.h"

namespace zx {

// Sends `command` as it stands (its action code set) and fills `result`.
bool runCommand(ZxCall& call, ZxCommand& command, ZxResult& result);
bool runCommand(ZxCommand& command, ZxResult& result);
// runCommand()'s body, for an operation already running in `call`.
bool runCommandInCall(ZxCall& call, ZxCommand& command, ZxResult& result);

// The exchange behind runCommand() for any command record: `record` sent
// with `tag` (no code check), the answer read into `result` as above. Runs
// inside an operation of `call` (ZxCall::run()).
bool sendCommandRecord(ZxCall& call, int tag, ZxPack& record, ZxResult& result);

}  // namespace zx
