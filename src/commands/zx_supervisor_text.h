// The text that names a supervisor for one call on every face: "host" or
// "host:port" (the command line's --supervisor, Python's and the C API's
// supervisor option).
#pragma once

#include "util/zx_string.h"

namespace zx {

// Reads `text` into the host and the port (0 when none is given: the
// configured supervisor_port). False, with `error` ("supervisor 'x:0' is not
// host[:port]"), for an empty host, a port that is not a number from 1 to
// 65535, or a NUL byte anywhere (which would cut the host short).
bool readSupervisorText(const ZxString& text, ZxString& host, int& port, ZxString& error);

}  // namespace zx
