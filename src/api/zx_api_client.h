// The C API's handle and the frame every function of include/zx/zx.h runs
// in: the handle's options turned into a call (client/zx_call.h), the
// call's lines handed to the caller's log callback and kept for the
// message, the failure turned into a status code and the handle's message,
// and nothing thrown let out.
#pragma once

#include <zx/zx.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "client/zx_call.h"
#include "util/zx_log.h"
#include "util/zx_out_of_memory.h"
#include "util/zx_string.h"

// The handle (zx_client of zx.h, declared there in the global namespace).
struct zx_client {
  // The options of zx_client_new().
  zx::ZxString supervisor;
  int port = 0;
  int64_t timeoutMs = 0;
  zx::ZxString user;
  // Set by zx_cancel(), cleared by zx_cancel_reset(); lock-free, so a signal
  // handler may set it.
  std::atomic<int> cancel{0};
  zx_log_fn log = nullptr;
  void* logUser = nullptr;
  // The last failure.
  std::string message;
  int errorCode = 0;
};

namespace zx {

namespace api {

// A failure of the API's own making (input refused, not found, misuse):
// the status and the line that says why.
struct Refusal {
  int status = ZX_OK;
  std::string line;
  int errorCode = 0;
};

// Fills `refusal` with `status` and `line`; answers the status.
inline int refuse(Refusal& refusal, int status, const std::string& line) {
  refusal.status = status;
  refusal.line = line;
  return status;
}

// The bytes of `s` (inner zero bytes included) as a std::string.
inline std::string text(const ZxString& s) { return std::string(s.c_str(), static_cast<size_t>(s.length())); }

// Runs `body(call, refusal)` for one function of the API on `client`: the
// message and error code cleared; a call with the handle's options, its
// cancel flag and lines; the body answers ZX_OK or fills `refusal` (or
// fails inside a client operation, whose call then says why). The answer is
// the status; the message holds the failure's line and its lines. ZX_E_MISUSE
// for a null handle; nothing thrown leaves.
template <class Body>
int run(zx_client* client, Body&& body) noexcept;

// The status of a call that failed inside a client operation.
int statusOf(const ZxCall& call);
// The line that says what failed and where: "127.0.0.1:50001: unable to
// connect to host: Connection refused", "127.0.0.1:50001 refused: ...".
std::string failureLine(const ZxCall& call);

// A text handed out to the caller (freed with zx_free()): a copy of `text`
// with a NUL at its end; null when memory runs out.
char* handOut(const char* text, size_t n);
inline char* handOut(const std::string& text) { return handOut(text.data(), text.size()); }

// The lines of one API call: each goes to the handle's log callback with
// its level, and the failure lines (errors and warnings, and every line for
// standard error) are kept for the message.
class CallLines : public ZxLineSink {
 public:
  explicit CallLines(zx_client& client) : client_(client) {}
  void line(Kind kind, const char* text, int n) override;
  const std::vector<std::string>& kept() const { return kept_; }

 private:
  zx_client& client_;
  std::vector<std::string> kept_;
};

// Sets up `call` with the handle's options.
void prepareCall(zx_client& client, ZxCall& call, CallLines& lines);
// Writes the failure into the handle: its message (the line, then the
// kept lines) and error code.
void keepFailure(zx_client& client, const std::string& line, int errorCode, const CallLines& lines);

template <class Body>
int run(zx_client* client, Body&& body) noexcept {
  if (!client) return ZX_E_MISUSE;
  try {
    client->message.clear();
    client->errorCode = 0;
    CallLines lines(*client);
    // Every line of the function goes to the handle, those written outside
    // a client operation (a job type's warning) included.
    ZxLog::Route route(lines);
    ZxCall call;
    prepareCall(*client, call, lines);
    Refusal refusal;
    oom::Watch watch;
    const int status = oom::guard(ZX_OK, [&] { return int(body(call, refusal)); });
    if (watch.failed()) {
      keepFailure(*client, "out of memory", 0, lines);
      return ZX_E_NOMEM;
    }
    if (status == ZX_OK) return ZX_OK;
    if (refusal.status != ZX_OK) {
      keepFailure(*client, refusal.line, refusal.errorCode, lines);
      return refusal.status;
    }
    keepFailure(*client, failureLine(call), call.error().code(), lines);
    return statusOf(call);
  } catch (...) {
    try {
      client->message = "internal error";
    } catch (...) {
    }
    return ZX_E_INTERNAL;
  }
}

}  // namespace api

}  // namespace zx
