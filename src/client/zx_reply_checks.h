// The checks the client operations make on a supervisor's answer before
// they read it, and the last error each failed check leaves.
//
// A reply declares its content's class (content_type); the content itself
// was made from the class number in the bytes. An operation reads a
// content only when it is there, matches its declaration and is the class
// the operation expects, so a supervisor that sends the wrong record (or
// says one thing and sends another) is refused instead of misread.
#pragma once

#include "client/zx_call.h"
#include "message/zx_message.h"
#include "net/zx_client.h"

namespace zx {

namespace replycheck {

enum class Check { kOk, kBlank, kMismatch };

// kBlank without content; kMismatch when the content does not match the
// declared content_type or is not of class `expected`.
Check checkContent(const ZxMessage& reply, int expected);

// The content as a T when checkContent() passes for T's class number and
// it is one; null otherwise, with the failed check in *check.
template <class T>
T* contentAs(const ZxMessage& reply, Check* check) {
  *check = checkContent(reply, T::kClassNumber);
  if (*check != Check::kOk) return nullptr;
  T* typed = dynamic_cast<T*>(reply.content());
  if (!typed) *check = Check::kMismatch;
  return typed;
}

// The line that names a failed check: "ERROR: data returned blank" for
// kBlank; "ERROR: <object> object returned invalid. - <content type>" for
// kMismatch, `object` naming what was expected ("list", "report").
ZxString checkLine(Check check, const ZxMessage& reply, const char* object);

// The call's error for a failed check (client/zx_call.h): 2052 for
// kBlank; 2053 for kMismatch, with the value ID set to the declared content
// type and the value ERROR to its checkLine().
void setError(ZxCall& call, Check check, const ZxMessage& reply, const char* object);

// setError(), and checkLine() written to the call's standard error.
void reportFailedCheck(ZxCall& call, Check check, const ZxMessage& reply, const char* object);

// The call's error after a route that failed: the client context's
// transport error.
void setErrorFromClient(ZxCall& call, const ZxClient& client);

// The call's error for a refusal: the reply's reason (fillErrorFromReply()
// of client/zx_last_error.h).
void setErrorFromReply(ZxCall& call, const ZxMessage& reply);

}  // namespace replycheck

}  // namespace zx
