// ZxForkSafeMutex: a recursive mutex held across forks.
#include "os/zx_os_fork.h"

#include <new>

namespace zx {

namespace os {

ZxForkSafeMutex::ZxForkSafeMutex() {
  holdAcrossForks([](void* m) { static_cast<ZxForkSafeMutex*>(m)->lock(); },
                  [](void* m) { static_cast<ZxForkSafeMutex*>(m)->unlock(); },
                  // The child's copy is taken by a thread that is gone; it is
                  // made anew over the old one, which is never used again.
                  [](void* m) { new (&static_cast<ZxForkSafeMutex*>(m)->mutex_) std::recursive_mutex(); },
                  this);
}

}  // namespace os

}  // namespace zx
