// ZxForkSafeMutex: a recursive mutex held across forks.
#include "os/zx_os_fork.h"

namespace zx {

namespace os {

ZxForkSafeMutex::ZxForkSafeMutex() {
  holdAcrossForks([](void* m) { static_cast<ZxForkSafeMutex*>(m)->lock(); },
                  [](void* m) { static_cast<ZxForkSafeMutex*>(m)->unlock(); }, this);
}

}  // namespace os

}  // namespace zx
