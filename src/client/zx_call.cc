// ZxCall: its lines, its failures and what it gives a client context.
#include "client/zx_call.h"

#include <climits>

#include "net/zx_client.h"

namespace zx {

ZxString ZxCall::reason() const { return failureReason(error_); }

void ZxCall::reset() {
  error_ = ZxErr();
  failure_ = Failure::kNone;
  errorLines_.clear();
  host_.clear();
  hostPort_ = 0;
}

void ZxCall::prepare(ZxClient& client) const {
  client.setSupervisor(supervisor);
  client.setSupervisorPort(port);
  // A whole-call limit is also each wait's; the interrupt cuts every wait
  // to what is left of it.
  if (timeoutMs > 0)
    client.setTimeout(timeoutMs > INT_MAX ? INT_MAX : static_cast<int>(timeoutMs));
  else
    client.setTimeout(client.config().clientTimeout());
  client.setInterrupt(interrupt_);
  client.setUserName(user);
}

void ZxCall::failWithText(const char* what, Failure kind) noexcept {
  failure_ = kind;
  try {
    ZxErr text(ZxErr::kFreeText);
    text.setValue("ERROR", what);
    error_ = text;
  } catch (...) {
    // The text could not be stored: the code alone, which names no reason,
    // rather than a stale one.
    error_.values().clear();
    error_.setCode(ZxErr::kGeneral);
  }
}

void ZxCall::writeErrorLine(const ZxString& line) { ZxLog::writeLine(ZxLineSink::kError, line); }

void ZxCall::begin() {
  interrupt_.cancel = cancel;
  interrupt_.deadlineMs = timeoutMs > 0 ? ZxInterrupt::nowMs() + timeoutMs : 0;
}

bool ZxCall::finish(bool ok, bool outOfMemory) noexcept {
  if (outOfMemory) {
    failWithText("out of memory", Failure::kMemory);
    return false;
  }
  if (ok) return true;
  // Whatever a cancelled call failed with on the way, it failed because it
  // was cancelled; one whose time limit passed, because of that.
  if (interrupt_.cancelled()) {
    error_ = ZxErr(ZxErr::kCancelled);
    failure_ = Failure::kCancelled;
  } else if (failure_ == Failure::kTransport && interrupt_.deadlineMs > 0 &&
             ZxInterrupt::nowMs() + ZxInterrupt::kSliceMs >= interrupt_.deadlineMs) {
    // A wait cut to the deadline ends a moment before it: a transport
    // failure that close to the limit is the limit's doing.
    failure_ = Failure::kTimedOut;
    if (error_.code() != ZxErr::kCallTimedOut) {
      // The transport's own time-out names the wait that ran out; the
      // call's limit is what ended it.
      ZxErr limit(ZxErr::kCallTimedOut);
      error_ = limit;
    }
  }
  return false;
}

void ZxCall::Lines::line(Kind kind, const char* text, int n) {
  if (kind == kError) call_.errorLines_.add(ZxString(text, n));
  if (forward_) {
    forward_->line(kind, text, n);
  } else {
    ZxLog::writeLineUnrouted(kind, ZxString(text, n));
  }
}

}  // namespace zx
