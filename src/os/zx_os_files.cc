// The file layer's rules that hold on every platform: the path-length rule
// and its warning, the path tests built on each platform's kindOf().
#include "os/zx_os_files.h"

#include <cstring>
#include <functional>

#include "os/zx_os_internal.h"
#include "util/zx_log.h"
#include "util/zx_utf8.h"

namespace zx {

namespace os {

int64_t pathLength(const ZxString& path) {
  return utf8::wideLength(path.c_str(), static_cast<size_t>(path.length()));
}

void warnPathTooLong(const ZxString& path) { ZxLogLine::warning() << path << " exceeds MAX_PATH."; }

namespace detail {

bool hasNul(const ZxString& path) {
  return std::memchr(path.c_str(), 0, static_cast<size_t>(path.length())) != nullptr;
}

bool testable(const ZxString& path) {
  if (path.isEmpty() || hasNul(path)) return false;
  if (pathLength(path) >= kMaxPath) {
    warnPathTooLong(path);
    return false;
  }
  return true;
}

bool readWhole(const ZxString& path, long long size, ZxString& out, ReadFailure& failure,
               const std::function<long long(char*, size_t)>& readSome) {
  bool ok = true;
  if (size > kMaxReadBytes) {
    ok = false;
  } else if (size > 0 && !out.reserve(static_cast<int>(size))) {
    // One buffer of the file's size instead of growth by appends.
    ok = false;
    failure = ReadFailure::kUnreadable;
  }
  char buffer[65536];
  long long total = 0;
  while (ok) {
    const long long n = readSome(buffer, sizeof buffer);
    if (n < 0) {
      ok = false;
      failure = ReadFailure::kUnreadable;
      break;
    }
    if (n == 0) break;
    total += n;
    // The file may grow while it is read; the cap holds all the same.
    if (total > kMaxReadBytes) {
      ok = false;
      break;
    }
    const int before = out.length();
    out.append(buffer, static_cast<int>(n));
    if (out.length() != before + n) {
      ok = false;
      failure = ReadFailure::kUnreadable;
      break;
    }
  }
  if (!ok && failure == ReadFailure::kNone) {
    failure = ReadFailure::kTooLarge;
    ZxLogLine::warning() << path << " is larger than " << static_cast<int>(kMaxReadBytes >> 20)
                         << " MiB and was not read.";
  }
  if (!ok) out.clear();
  return ok;
}

}  // namespace detail

PathKind pathKind(const ZxString& path) {
  return detail::testable(path) ? detail::kindOf(path) : PathKind::kAbsent;
}

bool isDirectory(const ZxString& path) { return pathKind(path) == PathKind::kDirectory; }
bool isFile(const ZxString& path) { return pathKind(path) == PathKind::kFile; }
bool exists(const ZxString& path) { return pathKind(path) != PathKind::kAbsent; }

bool writeFile(const ZxString& path, const ZxString& text) {
  return writeFile(path, text.c_str(), text.length());
}

bool modificationTime(const ZxString& path, int64_t* seconds) {
  return seconds && detail::testable(path) && fileModifiedTime(path, seconds);
}

}  // namespace os

}  // namespace zx
