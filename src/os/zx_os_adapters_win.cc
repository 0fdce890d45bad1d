// Hardware addresses from the IP Helper's adapter list.
#include "os/zx_os_adapters.h"

#include "os/zx_os_win.h"

#include <cstring>

namespace zx {

namespace os {

const IP_ADAPTER_INFO* win::adapterList(std::vector<unsigned char>& buffer) {
  // Asked again with the size the first answer names (the list can grow in
  // between, so a few times at most).
  ULONG size = 16 * sizeof(IP_ADAPTER_INFO);
  DWORD rc = ERROR_BUFFER_OVERFLOW;
  for (int attempt = 0; attempt < 3 && rc == ERROR_BUFFER_OVERFLOW; ++attempt) {
    buffer.resize(size);
    rc = GetAdaptersInfo(reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data()), &size);
  }
  return rc == NO_ERROR ? reinterpret_cast<const IP_ADAPTER_INFO*>(buffer.data()) : nullptr;
}

void listHardwareAdapters(std::vector<HardwareAdapter>& out) {
  std::vector<unsigned char> buffer;
  for (const IP_ADAPTER_INFO* a = win::adapterList(buffer); a; a = a->Next) {
    if (a->AddressLength != 6) continue;
    HardwareAdapter adapter;
    adapter.loopback = a->Type == MIB_IF_TYPE_LOOPBACK;
    std::memcpy(adapter.address, a->Address, 6);
    out.push_back(adapter);
  }
}

}  // namespace os

}  // namespace zx
