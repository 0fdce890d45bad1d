// The socket error texts, shared by the platform halves (each gives its own
// errorText()).
#include "os/zx_os_socket.h"

namespace zx {

namespace os {

ZxString SocketError::reason() const { return call ? errorText(number) : ZxString(); }

ZxString SocketError::text() const {
  if (!call) return ZxString();
  ZxString out(call);
  out.append(": ").append(errorText(number));
  return out;
}

}  // namespace os

}  // namespace zx
