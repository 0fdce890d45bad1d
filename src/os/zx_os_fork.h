// Locks that a forked child can use. The library's few process-wide locks
// (the log's, the installation directory's) are held only for a moment,
// but a fork while another thread holds one would leave it held for ever in
// the child, whose first call would then wait on it. A lock registered
// here is taken around every fork (the POSIX fork handlers), so that no
// other thread holds it at the moment of the fork; after it the parent
// releases it, and the child makes it anew (the child's one thread has a
// new thread id, so it could not release a recursive mutex the forking
// thread took). Windows has no fork; there registering does nothing.
#pragma once

#include <mutex>

namespace zx {

namespace os {

// Registers a lock that lives as long as the process: `take(object)` runs
// before every fork (locks in the order they were registered),
// `release(object)` after it in the parent, and `renew(object)` in the
// child, which makes the lock anew, free.
void holdAcrossForks(void (*take)(void*), void (*release)(void*), void (*renew)(void*), void* object);

// A recursive mutex registered with holdAcrossForks() when it is made. For
// statics that live as long as the process.
class ZxForkSafeMutex {
 public:
  ZxForkSafeMutex();
  ZxForkSafeMutex(const ZxForkSafeMutex&) = delete;
  ZxForkSafeMutex& operator=(const ZxForkSafeMutex&) = delete;

  void lock() { mutex_.lock(); }
  void unlock() { mutex_.unlock(); }
  bool try_lock() { return mutex_.try_lock(); }

 private:
  std::recursive_mutex mutex_;
};

}  // namespace os

}  // namespace zx
