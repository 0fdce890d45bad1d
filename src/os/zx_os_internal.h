// Helpers the OS layer's shared files and its platform halves give each
// other. Not for use outside src/os.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>

#include "os/zx_os_files.h"
#include "util/zx_string.h"

namespace zx {

namespace os::detail {

// Whether `path` holds a NUL byte: the system would read only the bytes
// before it and so act on another file.
bool hasNul(const ZxString& path);

// False, after the MAX_PATH warning for long paths, for the paths the file
// layer refuses to look at: empty, holding a NUL byte, kMaxPath or longer.
bool testable(const ZxString& path);

// The body of readFile() once the platform has opened a regular file of
// `size` bytes: reads it through `readSome` (bytes read, 0 at the end, -1 on
// an error) into `out` with the size cap, its log warning and the failure
// reasons of readFile().
bool readWhole(const ZxString& path, long long size, ZxString& out, ReadFailure& failure,
               const std::function<long long(char*, size_t)>& readSome);

// What `path` names, without the length rule (each platform's half).
PathKind kindOf(const ZxString& path);

// The local calendar time of `t`; false when the system cannot convert it
// (each platform's half).
bool localCalendar(std::time_t t, std::tm* out);

// The id of this process (each platform's half).
uint32_t processId();

}  // namespace os::detail

}  // namespace zx
