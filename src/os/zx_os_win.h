// Helpers of the OS layer's Windows half: the Windows headers in the order
// they must come (Winsock before windows.h), UTF-8 to UTF-16 and back, and
// the system's text for an error number. Not for use outside src/os.
#pragma once

// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <iphlpapi.h>
// clang-format on

#include <string>
#include <vector>

#include "util/zx_string.h"

namespace zx {

namespace os::win {

// The UTF-16 form of a UTF-8 text. Bytes that are not UTF-8 are read in the
// ANSI code page instead, so that a name passed through from an older tool
// still names its file. Empty when the text cannot be converted, and
// when memory runs out (the failure noted, util/zx_out_of_memory.h).
std::wstring wide(const ZxString& text);
// The UTF-8 form of `n` UTF-16 units at `text` (n < 0: up to the first 0);
// empty, with the failure noted, when memory runs out.
ZxString utf8(const wchar_t* text, int n = -1);

// The system's text for a Windows or Winsock error number, without the
// line break FormatMessage ends it with.
ZxString errorText(unsigned long number);

// The IP Helper's adapter list, held in `buffer`; null when it cannot be
// read or there are no adapters.
const IP_ADAPTER_INFO* adapterList(std::vector<unsigned char>& buffer);

}  // namespace os::win

}  // namespace zx
