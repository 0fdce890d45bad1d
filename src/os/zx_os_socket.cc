// The socket error texts, shared by the platform halves (each gives its own
// errorText()).
#include "os/zx_os_socket.h"

#include <chrono>

namespace zx {

namespace os {

// Empty when no call failed, whatever `number` holds.
ZxString SocketError::reason() const { return call ? errorText(number) : ZxString(); }

ZxString SocketError::text() const {
  if (!call) return ZxString();
  ZxString out(call);
  out.append(": ").append(errorText(number));
  return out;
}

namespace {

// A steady clock, so a change of the wall clock neither stretches nor cuts a wait.
int64_t steadyNowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A null flag counts as never set; the relaxed load orders no other memory around the flag.
bool isSet(const std::atomic<int>* cancel) { return cancel && cancel->load(std::memory_order_relaxed) != 0; }

// Runs `wait(limit)` in slices until it is ready, fails, the time is up or
// the flag is set.
template <class Wait>
WaitResult sliced(int timeoutMs, const std::atomic<int>* cancel, Wait&& wait) {
  // Without a flag, a single wait takes the whole limit.
  if (!cancel) return wait(timeoutMs);
  const int64_t end = steadyNowMs() + (timeoutMs < 0 ? 0 : timeoutMs);
  for (;;) {
    if (isSet(cancel)) return WaitResult::kCancelled;
    const int64_t left = end - steadyNowMs();
    // The smaller of what remains and kCancelSliceMs, never negative: a 50 ms limit waits about
    // 20, 20, then 10.
    const int slice = static_cast<int>(left < kCancelSliceMs ? (left < 0 ? 0 : left) : kCancelSliceMs);
    const WaitResult r = wait(slice);
    if (r != WaitResult::kTimeout) return r;
    // This slice covered all that remained, so the wait ends; a flag set during it still reports
    // kCancelled.
    if (left <= kCancelSliceMs) return isSet(cancel) ? WaitResult::kCancelled : WaitResult::kTimeout;
  }
}

}  // namespace

WaitResult waitReadable(int socket, int timeoutMs, SocketError* error, const std::atomic<int>* cancel) {
  return sliced(timeoutMs, cancel, [&](int limit) { return waitReadable(socket, limit, error); });
}

WaitResult waitWritable(int socket, int timeoutMs, SocketError* error, const std::atomic<int>* cancel) {
  return sliced(timeoutMs, cancel, [&](int limit) { return waitWritable(socket, limit, error); });
}

bool pauseMs(int64_t ms, const std::atomic<int>* cancel) {
  const int64_t end = steadyNowMs() + (ms < 0 ? 0 : ms);
  for (;;) {
    if (isSet(cancel)) return false;
    const int64_t left = end - steadyNowMs();
    // A null flag makes this a plain sleep, taken in slices until the time is up.
    if (left <= 0) return true;
    sleepMs(static_cast<int>(left < kCancelSliceMs ? left : kCancelSliceMs));
  }
}

}  // namespace os

}  // namespace zx
