// Reply checks and the errors they leave in a call.
#include "client/zx_reply_checks.h"

#include "client/zx_last_error.h"

namespace zx {

namespace replycheck {

Check checkContent(const ZxMessage& reply, int expected) {
  const ZxPack* content = reply.content();
  if (!content) return Check::kBlank;
  // The content's own class must equal both the declared content_type and the expected class:
  // declared 5 with content 5 but expected 7 is still kMismatch.
  if (content->typeId() != reply.contentType() || content->typeId() != expected) return Check::kMismatch;
  return Check::kOk;
}

ZxString checkLine(Check check, const ZxMessage& reply, const char* object) {
  // Every check other than kBlank, kOk included, gets the "invalid" line with the declared content
  // type.
  if (check == Check::kBlank) return ZxString("ERROR: data returned blank");
  return ZxString("ERROR: ")
      .append(object)
      .append(" object returned invalid. - ")
      .appendInt(reply.contentType());
}

void setError(ZxCall& call, Check check, const ZxMessage& reply, const char* object) {
  // kOk changes nothing in the call.
  if (check == Check::kBlank) {
    call.fail(ZxErr(ZxErr::kReplyBlank), ZxCall::Failure::kAnswer);
  } else if (check == Check::kMismatch) {
    ZxErr error(ZxErr::kReplyMismatch);
    error.setValue("ID", ZxString(reply.contentType()));
    error.setValue("ERROR", checkLine(check, reply, object));
    call.fail(error, ZxCall::Failure::kAnswer);
  }
}

void reportFailedCheck(ZxCall& call, Check check, const ZxMessage& reply, const char* object) {
  call.writeErrorLine(checkLine(check, reply, object));
  setError(call, check, reply, object);
}

void setErrorFromClient(ZxCall& call, const ZxClient& client) {
  call.noteHost(client.lastHost(), client.lastPort());
  const int code = client.error().code();
  // Cancellation and time-outs get their own failure kinds; every other client error is a
  // transport failure.
  call.fail(client.error(), code == ZxErr::kCancelled      ? ZxCall::Failure::kCancelled
                            : code == ZxErr::kCallTimedOut ? ZxCall::Failure::kTimedOut
                                                           : ZxCall::Failure::kTransport);
}

void setErrorFromReply(ZxCall& call, const ZxMessage& reply) {
  ZxErr error;
  fillErrorFromReply(error, reply);
  // Whatever reason the reply gives, the failure kind is always kRefused.
  call.fail(error, ZxCall::Failure::kRefused);
}

}  // namespace replycheck

}  // namespace zx
