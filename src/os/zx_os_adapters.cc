// The rule that picks the hardware address from the adapters a platform
// lists (zx_os_adapters_posix.cc, zx_os_adapters_win.cc).
#include "os/zx_os_adapters.h"

namespace zx {

namespace os {

ZxString pickHardwareAddress(const std::vector<HardwareAdapter>& adapters) {
  const HardwareAdapter* chosen = nullptr;
  for (const HardwareAdapter& a : adapters) {
    if (a.loopback) continue;
    bool zero = true;
    for (unsigned char b : a.address) zero = zero && b == 0;
    if (!zero) chosen = &a;
  }
  ZxString text;
  if (!chosen) return text;
  for (int i = 0; i < 6; ++i) {
    if (i > 0) text.append(':');
    text.appendHexByte(chosen->address[i]);
  }
  return text;
}

ZxString hardwareAddress() {
  std::vector<HardwareAdapter> adapters;
  listHardwareAdapters(adapters);
  return pickHardwareAddress(adapters);
}

}  // namespace os

}  // namespace zx
