// The process-wide last error, its filling from a refusal and the line a
// command shows for it.
#include "client/zx_last_error.h"

#include <cstring>

#include "message/zx_message.h"
#include "model/zx_error_record.h"

namespace zx {

ZxErr& lastError() {
  static ZxErr error;
  return error;
}

namespace {
// Constructs the last error while the module loads, so that its lifetime
// is the module's and not that of the first failing operation.
[[maybe_unused]] ZxErr& g_constructAtLoad = lastError();

// The text of a code that has none of its own.
constexpr const char* kNoText = "general error";
}  // namespace

void fillErrorFromReply(ZxErr& target, const ZxMessage& reply) {
  const ZxPack* content = reply.content();
  if (const ZxErrorRecord* record = dynamic_cast<const ZxErrorRecord*>(content)) {
    ZxErr error(ZxErr::kFreeText);
    error.setValue("ERROR", record->text());
    target = error;
  } else if (const ZxErr* error = dynamic_cast<const ZxErr*>(content)) {
    if (error != &target) target = *error;
  } else {
    target = ZxErr(ZxErr::kReplyUnspecified);
  }
}

void fillLastErrorFromReply(const ZxMessage& reply) { fillErrorFromReply(lastError(), reply); }

ZxString failureReason(const ZxErr& error) {
  const ZxString* reason = error.value("ERROR");
  const bool hasReason = reason && !reason->isEmpty();
  if (std::strcmp(ZxErr::templateFor(error.code()), kNoText) == 0) return hasReason ? *reason : ZxString();
  ZxString line = error.message();
  if (hasReason && !line.contains(*reason)) line.append(": ").append(*reason);
  return line;
}

}  // namespace zx
