// ZxCall: one client operation's own options and results. The caller says
// which supervisor to ask, how long the whole call may take, which user the
// requests name, which flag cancels the call and where its lines go; the
// operation answers true or false and leaves in the call why it failed (the
// error record, its line) and the lines it wrote for standard error.
// Nothing of a call is shared with another, so calls on different threads
// run side by side.
//
// Options (each left at its default means what zx.conf and the environment
// say, as for the plug-in's commands):
//   supervisor, port  an explicit supervisor: the route asks it alone (port
//                     0: supervisor_port); empty: the configured route
//   timeoutMs         the whole call, connects, waits and pauses after a
//                     refusal included; 0: none, and client_timeout limits
//                     each wait
//   user              the user the requests name (and a job query keeps to
//                     when it names none); empty: the account's
//   cancel            a flag of the caller's; non-zero ends the call within
//                     ZxInterrupt::kSliceMs with ZxErr::kCancelled
//   lines             where the call's lines go (see below); null: where the
//                     process-wide log sends them (the plug-in's case)
//
// Lines. While an operation runs, its thread is routed to the call
// (ZxLog::Route): every log line of the library beneath it, and every line
// it writes for standard output or standard error, goes to `lines`, or,
// without one, to the process-wide log's file or console and to standard
// output and error. The standard-error lines are also kept in errorLines().
//
// Failure. error() is the reason of the last failure, whole, as
// client/zx_last_error.h describes it for the last error (transport error,
// the supervisor's refusal, 2052/2053, "out of memory", "cancelled");
// reason() the line that names it. A successful operation leaves both as
// they were.
//
// Ownership: a call owns its options, error and lines; `cancel` and `lines`
// are borrowed and must outlive the operations run with the call. One
// thread runs an operation with a call at a time.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <new>
#include <stdexcept>

#include "model/zx_err.h"
#include "model/zx_string_list.h"
#include "util/zx_interrupt.h"
#include "util/zx_log.h"
#include "util/zx_out_of_memory.h"
#include "util/zx_string.h"

namespace zx {

class ZxClient;

class ZxCall {
 public:
  ZxCall() = default;
  ZxCall(const ZxCall&) = delete;
  ZxCall& operator=(const ZxCall&) = delete;

  // ---- What the caller asks ---------------------------------------------------
  ZxString supervisor;
  int port = 0;
  int64_t timeoutMs = 0;
  ZxString user;
  const std::atomic<int>* cancel = nullptr;
  ZxLineSink* lines = nullptr;

  // ---- What the call answers --------------------------------------------------

  // What kind of failure the last one was.
  enum class Failure {
    kNone,
    kTransport,  // no supervisor answered (the transport's error)
    kRefused,    // the supervisor refused, with its reason
    kAnswer,     // the answer was blank or of the wrong class (2052, 2053)
    kMemory,     // out of memory
    kCancelled,  // the cancel flag was set
    kTimedOut,   // the call's own time limit ran out
    kInternal,   // an exception of the library's own, or a misuse
  };
  Failure failure() const { return failure_; }
  const ZxErr& error() const { return error_; }
  // The supervisor the call asked last (its host and port as the route
  // named them); empty when it asked none.
  const ZxString& host() const { return host_; }
  int hostPort() const { return hostPort_; }
  // The line that names the failure (failureReason() of the error), "" when
  // it names no reason.
  ZxString reason() const;
  // The standard-error lines of the operations run with this call, oldest first.
  const ZxStringList& errorLines() const { return errorLines_; }
  // Forgets the error and the lines, for a call used again.
  void reset();

  // ---- For the operations -----------------------------------------------------

  // Runs `body` (answering true on success) as one operation of the call:
  // the thread routed to the call, the interrupt's deadline set from
  // timeoutMs, and nothing thrown let out. A failed allocation noted while
  // it ran, or std::bad_alloc, fails it with "out of memory"; any other
  // exception with "internal error"; a cancel flag set during a failed
  // operation with "cancelled", whatever else it failed with.
  template <class Body>
  bool run(Body&& body) noexcept;

  // Gives a client context the call's supervisor, port, time limit
  // (timeoutMs, else zx.conf's client_timeout), interrupt and user.
  void prepare(ZxClient& client) const;

  // Sets the error (the failure's reason, whole) and its kind.
  void fail(const ZxErr& error, Failure kind = Failure::kInternal) {
    error_ = error;
    failure_ = kind;
  }
  // Sets the error to the free text `what` (code 100000); never throws.
  void failWithText(const char* what, Failure kind = Failure::kInternal) noexcept;
  // Notes the supervisor a route asked last.
  void noteHost(const ZxString& asked, int askedPort) {
    host_ = asked;
    hostPort_ = askedPort;
  }
  // A line for standard error: kept in errorLines() and written where the
  // call's lines go.
  void writeErrorLine(const ZxString& line);

  const ZxInterrupt& interrupt() const { return interrupt_; }
  bool cancelled() const { return interrupt_.cancelled(); }

 private:
  // The call's end of the thread's route (see above).
  class Lines : public ZxLineSink {
   public:
    Lines(ZxCall& call, ZxLineSink* forward) : call_(call), forward_(forward) {}
    void line(Kind kind, const char* text, int n) override;

   private:
    ZxCall& call_;
    ZxLineSink* forward_;
  };
  void begin();
  bool finish(bool ok, bool outOfMemory) noexcept;

  ZxErr error_;
  Failure failure_ = Failure::kNone;
  ZxStringList errorLines_;
  ZxInterrupt interrupt_;
  ZxString host_;
  int hostPort_ = 0;
};

template <class Body>
bool ZxCall::run(Body&& body) noexcept {
  try {
    oom::Watch watch;
    Lines callLines(*this, lines ? lines : ZxLog::routeSink());
    ZxLog::Route route(callLines);
    begin();
    const bool ok = oom::guard(false, [&] { return bool(body()); });
    return finish(ok, watch.failed());
  } catch (...) {
    failWithText("internal error", Failure::kInternal);
    return false;
  }
}

// Runs `operation(call)` with a call of the plug-in's kind (every option at
// its default) and, when it fails, puts the call's error into the
// process-wide last error (client/zx_last_error.h): the Part-shaped
// operations (submit(jobs, accepted), queryJobs(query, jobs), ...) are this
// around their call-taking forms.
template <class Operation>
bool withProcessCall(Operation&& operation);

}  // namespace zx

#include "client/zx_last_error.h"

namespace zx {

template <class Operation>
bool withProcessCall(Operation&& operation) {
  ZxCall call;
  if (operation(call)) return true;
  lastError() = call.error();
  return false;
}

}  // namespace zx
