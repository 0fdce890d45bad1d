// ZxMacAddress: normalisation of hardware address texts.
#include "model/zx_mac_address.h"

namespace zx {

// Rebuilds the text piece by piece at each ":", as two upper-case hex digits per piece, and
// empties it when every byte is zero.
ZxString ZxMacAddress::normalised(const ZxString& text) {
  ZxString out;
  bool allZero = true;
  const char* p = text.c_str();
  const int n = text.length();
  int start = 0;
  // Running i up to n handles the piece after the last ":", so even an empty text yields one
  // piece.
  for (int i = 0; i <= n; ++i) {
    if (i < n && p[i] != ':') continue;
    unsigned int byte = ZxString(p + start, i - start).hexByte();
    if (byte != 0) allZero = false;
    if (start > 0) out.append(':');
    out.appendHexByte(static_cast<int>(byte));
    start = i + 1;
  }
  if (allZero) out.clear();
  return out;
}

std::ostream& operator<<(std::ostream& os, const ZxMacAddress& address) {
  return os << address.displayText();
}

}  // namespace zx
