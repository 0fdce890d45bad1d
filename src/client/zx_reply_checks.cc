// Reply checks and the last errors they leave.
#include "client/zx_reply_checks.h"

#include <cstdio>

#include "client/zx_last_error.h"

namespace zx {

namespace zxreply {

Check checkContent(const ZxMessage& reply, int expected) {
  const ZxPack* content = reply.content();
  if (!content) return Check::kBlank;
  if (content->typeId() != reply.contentType() || content->typeId() != expected) return Check::kMismatch;
  return Check::kOk;
}

ZxString checkLine(Check check, const ZxMessage& reply, const char* object) {
  if (check == Check::kBlank) return ZxString("ERROR: data returned blank");
  return ZxString("ERROR: ")
      .append(object)
      .append(" object returned invalid. - ")
      .appendInt(reply.contentType());
}

void setLastError(Check check, const ZxMessage& reply, const char* object) {
  if (check == Check::kBlank) {
    lastError() = ZxErr(ZxErr::kReplyBlank);
  } else if (check == Check::kMismatch) {
    ZxErr error(ZxErr::kReplyMismatch);
    error.setValue("ID", ZxString(reply.contentType()));
    error.setValue("ERROR", checkLine(check, reply, object));
    lastError() = error;
  }
}

void reportFailedCheck(Check check, const ZxMessage& reply, const char* object) {
  writeError(checkLine(check, reply, object));
  setLastError(check, reply, object);
}

void setLastErrorFromClient(const ZxClient& client) { lastError() = client.error(); }

void writeError(const ZxString& line) {
  std::fwrite(line.c_str(), 1, static_cast<size_t>(line.length()), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

}  // namespace zxreply

}  // namespace zx
