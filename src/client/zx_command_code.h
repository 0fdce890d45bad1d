// The names by which client interfaces know the command codes of
// message/zx_protocol.h ("ZX_COMMAND_KILL_JOB" is ZxCommandCode::kKillJob),
// and isAcceptedCommand(), the set runCommand() sends.
#pragma once

#include "message/zx_protocol.h"
#include "util/zx_string.h"

namespace zx {

// The code of the command named `name` (compared exactly); 0 for a name
// the table does not hold.
int commandCode(const ZxString& name);

// Whether runCommand() sends `code`: exactly the codes ZxCommandCode names.
bool isAcceptedCommand(int code);

}  // namespace zx
