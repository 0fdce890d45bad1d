// The Windows host name and local calendar time.
#include "os/zx_os_host.h"
#include "os/zx_os_internal.h"
#include "os/zx_os_socket.h"
#include "os/zx_os_win.h"

namespace ZxOsHost {

ZxString hostName() {
  // gethostname needs Winsock started; it answers the name the resolver
  // knows, as on other platforms.
  if (!zxos::startSockets()) return ZxString();
  char buf[kMaxHostName + 1] = {0};
  if (gethostname(buf, kMaxHostName) != 0) return ZxString();
  return ZxString(buf);
}

}  // namespace ZxOsHost

namespace zxos::detail {

bool localCalendar(std::time_t t, std::tm* out) { return localtime_s(out, &t) == 0; }

}  // namespace zxos::detail
