// ZxInterrupt: what may end a call's waits before their own time limits: a
// cancel flag that any thread, or a signal handler, sets to non-zero, and a
// deadline for the whole call on the steady clock. The network waits look
// at the flag every kSliceMs, so a set flag ends a wait within that time;
// every wait is cut to what is left before the deadline.
//
// The flag belongs to the caller and must outlive the call; setting it is
// one store to a lock-free atomic, which a signal handler may do.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace zx {

struct ZxInterrupt {
  // How often a wait looks at the flag: well inside the 100 ms in which a
  // cancelled call must end, and rare enough to cost nothing.
  static constexpr int kSliceMs = 20;

  const std::atomic<int>* cancel = nullptr;
  int64_t deadlineMs = 0;  // steady clock milliseconds; 0: none

  bool cancelled() const { return cancel && cancel->load(std::memory_order_relaxed) != 0; }
  bool expired() const { return deadlineMs > 0 && nowMs() >= deadlineMs; }
  // `limitMs` cut to what is left before the deadline (0 once it passed).
  int64_t cap(int64_t limitMs) const {
    if (deadlineMs <= 0) return limitMs;
    const int64_t left = deadlineMs - nowMs();
    if (left <= 0) return 0;
    return left < limitMs ? left : limitMs;
  }

  static int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
};

}  // namespace zx
