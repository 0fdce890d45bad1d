// Reading "host[:port]".
#include "commands/zx_supervisor_text.h"

#include <cstring>

namespace zx {

bool readSupervisorText(const ZxString& text, ZxString& host, int& port, ZxString& error) {
  const char* s = text.c_str();
  const int n = text.length();
  int colon = -1;
  for (int i = n - 1; i >= 0 && colon < 0; --i)
    if (s[i] == ':') colon = i;
  bool ok = n > 0 && std::memchr(s, '\0', static_cast<size_t>(n)) == nullptr;
  long value = 0;
  const int hostLength = colon < 0 ? n : colon;
  if (ok && colon >= 0) {
    const int digits = n - colon - 1;
    ok = digits > 0 && digits <= 5;
    for (int i = colon + 1; ok && i < n; ++i) {
      ok = s[i] >= '0' && s[i] <= '9';
      value = value * 10 + (s[i] - '0');
    }
    ok = ok && value >= 1 && value <= 65535;
  }
  ok = ok && hostLength > 0;
  if (!ok) {
    // The text as it was given, a NUL byte shown as "\0" so the line is
    // not cut at it.
    error = ZxString("supervisor '");
    for (int i = 0; i < n; ++i) s[i] == '\0' ? error.append("\\0") : error.append(s[i]);
    error.append("' is not host[:port]");
    return false;
  }
  host = ZxString(s, hostLength);
  port = static_cast<int>(value);
  return true;
}

}  // namespace zx
