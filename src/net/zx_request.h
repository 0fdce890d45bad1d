// ZxRequest: a request message that borrows its content from the caller,
// the one way to lend a record to a message.
//
// The client operations send records their callers own (a job list, a
// query, a command). A message owns its content and would destroy it (see
// the ownership rule in src/model/README.md), so the request lends the
// record to its message for the exchange and takes it back when the request
// goes out of scope, on every path: the caller's record always survives the
// message. Whoever takes the content out of the message meanwhile (a
// handler that answers with it) owns it from then on.
#pragma once

#include "message/zx_message.h"
#include "serial/zx_pack.h"

namespace zx {

class ZxRequest {
 public:
  // A message with `tag` whose content is `content` (null: no content),
  // which stays the caller's.
  ZxRequest(int tag, ZxPack* content) : message_(tag) { message_.setContent(content); }
  ZxRequest(const ZxRequest&) = delete;
  ZxRequest& operator=(const ZxRequest&) = delete;
  ~ZxRequest() { static_cast<void>(message_.takeContent()); }

  ZxMessage& message() { return message_; }

 private:
  ZxMessage message_;
};

}  // namespace zx
