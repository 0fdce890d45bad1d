// Tests of the last error filled from refusal replies (an error record,
// a ZxErr, no content, and contents of other classes, as they arrive from
// the wire), each replacing all of an earlier reason, and of the line a
// command shows for it.
#include "client/zx_last_error.h"
#include "serial/zx_pack_support.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "message/zx_message.h"
#include "message/zx_protocol.h"
#include "model/zx_err.h"
#include "model/zx_error_record.h"
#include "model/zx_string_list.h"
#include "net/zx_request.h"
#include "support/zx_test_strings.h"

using namespace zx;

namespace {

// The reply as the client sees it: packed by the supervisor, unpacked here.
void receive(ZxMessage& sent, ZxMessage& reply) {
  zx::test::Packed sentPacked(sent);
  ASSERT_EQ(reply.unpack(sentPacked.data(), sentPacked.size()), ZxPack::kOk);
}

TEST(ZxLastError, IsOneProcessWideRecord) {
  EXPECT_EQ(&lastError(), &lastError());
  EXPECT_EQ(lastError().typeId(), 175);
}

TEST(ZxLastError, FilledFromAnErrorRecord) {
  ZxMessage sent(4);
  sent.setContent(new ZxErrorRecord("boom"));
  ASSERT_EQ(sent.contentType(), 52);
  ZxMessage reply;
  receive(sent, reply);
  lastError() = ZxErr(17);
  lastError().setValue("VERSION", "3");
  fillLastErrorFromReply(reply);
  EXPECT_EQ(lastError().code(), 100000);
  EXPECT_EQ(str(lastError().message()), "boom");
  EXPECT_EQ(lastError().values().count(), 1);  // nothing of the earlier error stays
  ZxErr shown(lastError());                    // as the commands show it
  EXPECT_EQ(str(shown.message()), "boom");
}

TEST(ZxLastError, FilledFromAZxErr) {
  ZxErr* sentErr = new ZxErr(3060);
  sentErr->setValue("ERROR", "quota exceeded");
  sentErr->setValue("SIZE", "12");
  ZxMessage sent(3);
  sent.setContent(sentErr);
  ZxMessage reply;
  receive(sent, reply);
  lastError() = ZxErr(1);
  fillLastErrorFromReply(reply);
  EXPECT_EQ(lastError().code(), 3060);
  EXPECT_EQ(lastError().values().count(), 2);
  EXPECT_EQ(str(lastError().message()), "job submission denied - quota exceeded");
}

TEST(ZxLastError, WithoutUsableContentTheCodeIsUnspecified) {
  struct Case {
    const char* name;
    ZxPack* content;   // given to the sent message
    int declaredType;  // content_type the sender writes
  };
  const Case cases[] = {
      {"no content", nullptr, 0},
      {"no content, type 52 declared", nullptr, 52},
      {"no content, type 175 declared", nullptr, 175},
      {"a string list declared as an error record", new ZxStringList, 52},
      {"a string list declared as a ZxErr", new ZxStringList, 175},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZxMessage sent(4);
    sent.setContent(c.content);
    sent.setContentType(c.declaredType);
    ZxMessage reply;
    receive(sent, reply);
    lastError() = ZxErr(17);
    lastError().setValue("ERROR", "old");
    fillLastErrorFromReply(reply);
    EXPECT_EQ(lastError().code(), 2051);
    EXPECT_EQ(str(lastError().message()), "unspecifed error");
    EXPECT_EQ(lastError().values().count(), 0);
    EXPECT_EQ(str(failureReason(lastError())), "unspecifed error");  // not "...: old"
  }
}

TEST(ZxLastError, TheContentsOwnClassDecides) {
  // An error record declared under another type is still read as one.
  ZxMessage sent(4);
  sent.setContent(new ZxErrorRecord("queue closed"));
  sent.setContentType(175);
  ZxMessage reply;
  receive(sent, reply);
  ZxErr target;
  fillErrorFromReply(target, reply);
  EXPECT_EQ(target.code(), 100000);
  EXPECT_EQ(str(target.message()), "queue closed");

  // A reply that carries the target itself changes nothing.
  ZxErr own(2054);
  ZxRequest lent(ZxReplyTag::kRefused, &own);
  fillErrorFromReply(own, lent.message());
  EXPECT_EQ(own.code(), 2054);
}

TEST(ZxLastError, FailureReasonNamesTheReasonOrNothing) {
  struct Case {
    const char* name;
    int code;
    std::vector<std::pair<const char*, const char*>> values;
    const char* line;
  };
  const Case cases[] = {
      {"transport, reason not in the text",
       35,
       {{"ERROR", "Connection refused"}},
       "unable to connect to host: Connection refused"},
      {"transport, reason in the text",
       37,
       {{"ERROR", "Connection refused"}},
       "unable to connect to host: Connection refused"},
      {"supervisor's code", 3063, {}, "couldn't find jobs(s)."},
      {"supervisor's text", 100000, {{"ERROR", "queue closed"}}, "queue closed"},
      {"refusal without a reason", 2051, {}, "unspecifed error"},
      {"blank answer", 2052, {}, "ERROR: data returned blank"},
      {"wrong class with its line",
       2053,
       {{"ID", "18"}, {"ERROR", "ERROR: list object returned invalid. - 18"}},
       "ERROR: list object returned invalid. - 18"},
      {"a code without text but with a reason", 3062, {{"ERROR", "disk full"}}, "disk full"},
      // Nothing named: no line rather than "general error".
      {"wrong class without its line", 2053, {{"ID", "18"}}, ""},
      {"never set", 0, {}, ""},
      {"general error", 100001, {}, ""},
      {"a code without text", 3062, {}, ""},
      {"empty free text", 100000, {{"ERROR", ""}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZxErr error(c.code);
    for (const auto& v : c.values) error.setValue(v.first, v.second);
    EXPECT_EQ(str(failureReason(error)), c.line);
  }
}

}  // namespace
