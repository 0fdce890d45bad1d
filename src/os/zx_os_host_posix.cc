// The POSIX host name and local calendar time.
#include <time.h>
#include <unistd.h>

#include <cstring>

#include "os/zx_os_host.h"
#include "os/zx_os_internal.h"

namespace zx {

namespace os {

ZxString hostName() {
  char buf[kMaxHostName + 1];
  std::memset(buf, 0, sizeof buf);
  // gethostname need not terminate a truncated name; the last byte stays 0.
  if (gethostname(buf, kMaxHostName) != 0) return ZxString();
  return ZxString(buf);
}

}  // namespace os

namespace os::detail {

bool localCalendar(std::time_t t, std::tm* out) { return localtime_r(&t, out) != nullptr; }

}  // namespace os::detail

}  // namespace zx
