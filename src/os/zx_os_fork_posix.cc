// The fork handlers: every registered lock is taken before a fork, in the
// order the locks were registered, released after it in the parent and made
// anew in the child.
#include "os/zx_os_fork.h"

#include <pthread.h>

#include <vector>

namespace zx {

namespace os {

namespace {

struct Held {
  void (*take)(void*);
  void (*release)(void*);
  void (*renew)(void*);
  void* object;
};

// The registered locks and their own guard, which the handlers take first
// and release last, so that no lock is registered while a fork goes on.
// Both are made before the first lock registers, so they go after every
// registered static. (The C library forgets the handlers of a module when
// it is unloaded, the plug-in's included.)
std::mutex& guard() {
  static std::mutex m;
  return m;
}
std::vector<Held>& held() {
  static std::vector<Held> list;
  return list;
}

void prepare() {
  guard().lock();
  for (const Held& h : held()) h.take(h.object);
}

void releaseInParent() {
  for (auto h = held().rbegin(); h != held().rend(); ++h) h->release(h->object);
  guard().unlock();
}

void renewInChild() {
  for (const Held& h : held()) h.renew(h.object);
  // The guard is a plain mutex: its unlock checks no owner.
  guard().unlock();
}

}  // namespace

void holdAcrossForks(void (*take)(void*), void (*release)(void*), void (*renew)(void*), void* object) {
  std::mutex& g = guard();
  (void)held();
  static const bool registered = pthread_atfork(&prepare, &releaseInParent, &renewInChild) == 0;
  (void)registered;
  std::lock_guard<std::mutex> hold(g);
  held().push_back(Held{take, release, renew, object});
}

}  // namespace os

}  // namespace zx
