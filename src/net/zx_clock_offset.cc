// The supervisor clock offset: its file, the time request and the
// process-wide value.
#include "net/zx_clock_offset.h"

#include <atomic>
#include <climits>

#include "message/zx_protocol.h"
#include "net/zx_client.h"
#include "net/zx_request.h"
#include "net/zx_supervisor_cache.h"
#include "os/zx_os_files.h"
#include "os/zx_os_host.h"
#include "os/zx_os_user.h"
#include "util/zx_log.h"

namespace zx {

namespace clockoffset {

namespace {

// Atomics, so that calls on several threads may measure or read the offset
// at once (the last measure wins) without a lock a fork could leave held.
struct OffsetState {
  // The offset in seconds, stored whole so that a reader on another thread never sees half of a
  // store; it stays 0 until the file is read or a measure succeeds.
  std::atomic<int> offset{0};
  // Set by the first loadOnce() or by any measure, so the file is read at most once per process
  // and a measured value is not overwritten by a later file read.
  std::atomic<bool> loaded{false};
  // Once set, loadOnce() and measure() return at once and the offset stays 0 until
  // resetClockOffset().
  std::atomic<bool> disabled{false};
};

// A function-local static, so the state is built on first use, whatever the order in which static
// objects start.
OffsetState& state() {
  static OffsetState s;
  return s;
}

// An account name that cannot be read gives the empty name; clockOffsetPath() then decides whether
// a path can still be made.
ZxString currentUser() {
  ZxString user;
  if (!os::userName(user)) user.clear();
  return user;
}

// `loaded` is raised before the file is read, so a missing file or an unreadable name still counts
// as loaded and is not retried on every clockOffset().
void loadOnce() {
  OffsetState& s = state();
  if (s.loaded || s.disabled) return;
  s.loaded = true;
  s.offset = 0;
  ZxString path;
  ZxString text;
  if (clockOffsetPath(currentUser(), path) && os::readFile(path, text)) s.offset = parseClockOffset(text);
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The offset is zeroed and marked loaded before the round, so a failed or timeless answer leaves 0
// in place and no later file read replaces it.
bool measure(const ZxString* host) {
  OffsetState& s = state();
  if (s.disabled) return false;
  s.offset = 0;
  s.loaded = true;

  ZxClient client;
  // The round's waits follow the configured client time-out instead of the context's default of
  // 30000 ms.
  client.setTimeout(client.config().clientTimeout());
  ZxRequest request(ZxRequestTag::kTime, nullptr);
  ZxMessage reply;
  ZxTime t0;
  t0.setNow();
  const bool ok = host ? client.callSupervisorAt(*host, request.message(), reply)
                       : client.callSupervisor(request.message(), reply);
  ZxTime t1;
  t1.setNow();
  if (!ok) {
    ZxLogLine::error() << "couldn't obtain time from supervisor.";
    return false;
  }
  // A reply whose content is not a ZxTime returns false here, after the round succeeded, so this
  // case writes no log line.
  const ZxTime* answer = dynamic_cast<const ZxTime*>(reply.content());
  if (!answer) return false;
  s.offset = offsetOf(t0.value(), t1.value(), answer->value());
  ZxString path;
  if (clockOffsetPath(client.userName(), path)) os::replaceFile(path, ZxString(s.offset));
  return true;
}

}  // namespace

int offsetOf(int64_t t0, int64_t t1, int64_t s) {
  // The difference is taken in 64 bits before clamping. Example: t0 = 100, t1 = 104 and s = 250
  // give 4 / 2 + 250 - 100 = 152; when t1 < t0 the half rounds toward zero.
  const long long offset = (static_cast<long long>(t1) - t0) / 2 + s - t0;
  return offset > INT_MAX ? INT_MAX : (offset < INT_MIN ? INT_MIN : static_cast<int>(offset));
}

int parseClockOffset(const ZxString& text) {
  const char* p = text.c_str();
  const int n = text.length();
  int i = 0;
  while (i < n && isBlank(p[i])) ++i;
  bool negative = false;
  // Only one sign is taken; "+5" gives 5 and "--5" fails below, because no digit follows the first
  // '-'.
  if (i < n && (p[i] == '-' || p[i] == '+')) negative = p[i++] == '-';
  long long value = 0;
  int digits = 0;
  for (; i < n && p[i] >= '0' && p[i] <= '9'; ++i, ++digits) {
    value = value * 10 + (p[i] - '0');
    // The loop stops as soon as the value passes 2147483648, so a long run of digits cannot
    // overflow; that one value is still let through so that "-2147483648" can become INT_MIN.
    if (value > 1LL + INT_MAX) return 0;
  }
  while (i < n && isBlank(p[i])) ++i;
  if (digits == 0 || i != n) return 0;
  if (negative) value = -value;
  // Example: "2147483648" passes the digit loop but fails here because it is not negative, so it
  // gives 0.
  if (value > INT_MAX || value < INT_MIN) return 0;
  return static_cast<int>(value);
}

bool clockOffsetPath(const ZxString& user, ZxString& path) {
  return usercache::userTempFile("time_", user, path);
}

int clockOffset() {
  loadOnce();
  return state().offset;
}

int64_t supervisorUnixNow() { return os::unixNow() + clockOffset(); }

void setSupervisorNow(ZxTime& t) { t.fromUnix(supervisorUnixNow()); }

bool querySupervisorTime() { return measure(nullptr); }

bool querySupervisorTime(const ZxString& host) { return measure(&host); }

void disableClockOffset() {
  OffsetState& s = state();
  s.offset = 0;
  s.disabled = true;
}

void resetClockOffset() {
  OffsetState& s = state();
  s.offset = 0;
  s.loaded = false;
  s.disabled = false;
}

}  // namespace clockoffset

}  // namespace zx
