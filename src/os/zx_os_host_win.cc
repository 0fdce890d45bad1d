// The Windows host name and local calendar time.
#include "os/zx_os_host.h"
#include "os/zx_os_internal.h"
#include "os/zx_os_socket.h"
#include "os/zx_os_win.h"

namespace zx {

namespace os {

ZxString hostName() {
  // gethostname needs Winsock started; it answers the name the resolver
  // knows, as on other platforms.
  if (!os::startSockets()) return ZxString();
  char buf[kMaxHostName + 1] = {0};
  if (gethostname(buf, kMaxHostName) != 0) return ZxString();
  return ZxString(buf);
}

}  // namespace os

namespace os::detail {

bool localCalendar(std::time_t t, std::tm* out) { return localtime_s(out, &t) == 0; }

}  // namespace os::detail

}  // namespace zx
