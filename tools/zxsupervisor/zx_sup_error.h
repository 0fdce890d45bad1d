// How the supervisor's functions report failure: one shape for all of
// them. A function that can fail takes a `ZxErr& error` as its last
// parameter and says that it failed by its return value (false, or null
// where it returns what it made); only then does it fill `error`, and it
// fills it whole: a code and, for codes whose text has a "$ERROR" slot,
// the words that go there. Results travel in out-parameters.
//
// The record is the one a refusal carries on the wire, so the handler can
// forward what a store, a filter or a command check said without turning
// it into a string and back; the codes are ZxErr's (kFreeText for a
// sentence of our own) and the supervisor's below.
#pragma once

#include "model/zx_err.h"
#include "util/zx_string.h"

namespace zx::sup {

using zx::ZxErr;
using zx::ZxString;

// The supervisor's error codes (their texts are in ZxErr's table).
enum ErrCode : int {
  kMessageInvalid = 3055,
  kNoJobs = 3056,
  kNoAuthorization = 3058,
  kSubmitDenied = 3060,
  kNoHosts = 3061,
  kNoSuchJobs = 3063,
  kEliteDenied = 3064,
};

// A record of `code` with `text` as its "$ERROR" words (none when empty).
inline ZxErr errorOf(int code, const ZxString& text) {
  ZxErr error(code);
  if (!text.isEmpty()) error.setValue("ERROR", text);
  return error;
}

// Fills `error` with `text` under `code` and answers false, so a failing
// function can end with `return failed(error, ...)`.
inline bool failed(ZxErr& error, const ZxString& text, int code = ZxErr::kFreeText) {
  error = errorOf(code, text);
  return false;
}

// The words a failure was given (its "$ERROR" value), else the code's
// whole text: what a log line or a prefix built on it should show.
inline ZxString reasonOf(const ZxErr& error) {
  const ZxString* words = error.value("ERROR");
  return words ? *words : error.message();
}

}  // namespace zx::sup
