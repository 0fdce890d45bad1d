// The process-wide log sink, built with the system's clock, host name and
// file functions (the log itself stands below the OS layer; see
// util/zx_log.h).
#include "os/zx_os_files.h"
#include "os/zx_os_fork.h"
#include "os/zx_os_host.h"
#include "util/zx_log.h"

namespace zx {

ZxLog& ZxLog::log() {
  static ZxLog sink(ZxLog::System{&os::localTimeNow, &os::hostName, &os::appendFile, &os::fileModifiedTime,
                                  &os::removeFile},
                    nullptr);
  // Its lock is held across forks, so a child forked while another thread
  // writes a line can log.
  static const bool heldAcrossForks = [] {
    os::holdAcrossForks([](void* s) { static_cast<ZxLog*>(s)->lockForFork(); },
                        [](void* s) { static_cast<ZxLog*>(s)->unlockForFork(); },
                        [](void* s) { static_cast<ZxLog*>(s)->renewLockAfterFork(); }, &sink);
    return true;
  }();
  (void)heldAcrossForks;
  return sink;
}

namespace {
// Builds the process-wide sink while the module loads, before the statics
// that may log from their destructors, so that it is destroyed after them.
ZxLog& g_loadTimeSink = ZxLog::log();
}  // namespace

}  // namespace zx
