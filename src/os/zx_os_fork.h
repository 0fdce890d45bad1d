// Locks that a forked child can use. The library's few process-wide locks
// (the log's, the installation directory's) are held only for a moment,
// but a fork while another thread holds one would leave it held for ever in
// the child, whose first call would then wait on it. A lock registered
// here is taken around every fork (the POSIX fork handlers) and released
// after it in both processes, so the child finds it free. Windows has no
// fork; there registering does nothing.
#pragma once

#include <mutex>

namespace zx {

namespace os {

// Registers a lock that lives as long as the process: `take(object)` runs
// before every fork (locks in the order they were registered) and
// `release(object)` after it in the parent and in the child, on the thread
// that forked; the lock must let that thread release it in the child (a
// recursive or plain mutex does).
void holdAcrossForks(void (*take)(void*), void (*release)(void*), void* object);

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
