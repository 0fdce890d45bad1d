// Windows has no fork: nothing needs holding across one.
#include "os/zx_os_fork.h"

namespace zx {

namespace os {

void holdAcrossForks(void (*)(void*), void (*)(void*), void (*)(void*), void*) {}

}  // namespace os

}  // namespace zx
