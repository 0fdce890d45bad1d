// The error line of a frame list that would pass one of FrameList's bounds
// (util/zx_frame_list.h), naming the command and the bound it met, so that
// a list is never cut short silently.
#pragma once

#include "util/zx_frame_list.h"
#include "util/zx_string.h"

namespace zx {

// The line for `why`; empty for an outcome that names no bound (memory
// that ran out, a complete list).
ZxString frameLimitText(const char* command, FrameList::Outcome why);

}  // namespace zx
