// The ownership rule under memory that runs out: a container or message
// handed an owning pointer owns it from that call on, stored or not. Every
// allocation of a hash copy, a hash insert, a list append and a message's
// decoded content is failed in turn, and after each run the leak checker
// must find nothing (a failed insert that kept neither key nor value, or a
// copy that dropped what it could not place, shows up here). Nor may a
// failure lose what was held: a take() keeps the value in the hash, and a
// content that cannot be made is told apart from one of an unknown class.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "memory/zx_failing_alloc.h"
#include "message/zx_message.h"
#include "model/zx_job_id.h"
#include "model/zx_job_id_list.h"
#include "model/zx_string_hash.h"
#include "serial/zx_decode_reporter.h"
#include "serial/zx_writer.h"
#include "util/zx_out_of_memory.h"

using namespace zx;

namespace {

using zx::test::leaked;

ZxStringHash filledHash(int entries) {
  ZxStringHash h;
  for (int i = 0; i < entries; ++i) h.insert(ZxString("key").appendInt(i), ZxString("value ").appendInt(i));
  return h;
}

std::string packedMessageWithHash() {
  ZxMessage m(1);
  m.setContent(new ZxStringHash(filledHash(12)));
  ZxWriter out;
  const int n = out.pack(m);
  return n > 0 ? std::string(out.data(), static_cast<size_t>(n)) : std::string();
}

struct Case {
  const char* name;
  std::function<void()> run;  // allocates only what the case is about
};

TEST(OwnershipUnderFailingMemory, NothingLeaksWhicheverAllocationFails) {
  const ZxStringHash source = filledHash(40);
  const std::string bytes = packedMessageWithHash();
  ASSERT_FALSE(bytes.empty());
  ASSERT_FALSE(leaked());

  const Case cases[] = {
      {"hash copy", [&] { ZxStringHash copy(source); }},
      {"hash copy by assignment",
       [&] {
         ZxStringHash copy = filledHash(0);
         copy = source;
       }},
      {"hash insert of heap key and value",
       [] {
         ZxStringHash h;
         for (int i = 0; i < 40; ++i)
           h.insert(zxNew<ZxString>(ZxString("k").appendInt(i)), zxNew<ZxString>("v"));
       }},
      {"list append",
       [] {
         ZxJobId* items[40];  // on the stack: only the list's own allocations may fail
         for (int i = 0; i < 40; ++i) items[i] = zxNew<ZxJobId>(i + 1);
         ZxJobIdList list;
         for (ZxJobId* item : items) list.append(item);
       }},
      {"message content decoded",
       [&] {
         ZxMessage m;
         m.setContent(zxNew<ZxStringHash>());  // released by the decoder
         m.unpack(bytes.data(), static_cast<int>(bytes.size()));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool reachedTheEnd = false;
    for (long long n = 1; n < 100000 && !reachedTheEnd; ++n) {
      {
        oom::Watch watch;
        zx::test::FailNthAllocation failing(n);
        c.run();
        reachedTheEnd = !failing.fired();
      }
      ASSERT_FALSE(leaked()) << "failing allocation " << n;
    }
    EXPECT_TRUE(reachedTheEnd);
  }
}

// The text form's tree is built inside the XML parser's callbacks, in C
// frames that no exception may cross: whichever allocation fails, reading
// gives up with the no-parser answer and the failure noted, never a crash,
// and nothing leaks.
TEST(OwnershipUnderFailingMemory, TextFormReadingFailsWholeWhicheverAllocationFails) {
  ZxMessage source(1);
  source.setContent(new ZxStringHash(filledHash(12)));
  ZxWriter out;
  out.toText(source);
  ASSERT_GT(out.used(), 0);
  // One root element around the form, as a text file is read.
  const std::string text =
      "<pack>\n" + std::string(out.data(), static_cast<size_t>(out.used())) + "\n</pack>";

  bool reachedTheEnd = false;
  for (long long n = 1; n < 100000 && !reachedTheEnd; ++n) {
    int result = -1;
    bool noted = false;
    {
      oom::Watch watch;
      ZxMessage m;
      {
        zx::test::FailNthAllocation failing(n);
        result = m.fromText(text.data(), static_cast<int>(text.size()));
        reachedTheEnd = !failing.fired();
      }
      noted = watch.failed();
    }
    // Asked only once nothing fails any more: a failed check allocates.
    if (reachedTheEnd) {
      EXPECT_EQ(result, ZxPack::kTextOk);
    } else {
      // The read ends damaged or short (no parser, no version...) or, when
      // only a copy of some text failed, whole but noted: the caller's watch
      // tells it apart either way.
      EXPECT_TRUE(noted) << "failing allocation " << n << ": " << result;
    }
    ASSERT_FALSE(leaked()) << "failing allocation " << n;
  }
  EXPECT_TRUE(reachedTheEnd);
}

// take() makes the caller's object before the entry goes: when that fails
// the value stays in the hash, where a later take() still finds it.
TEST(HashTakeUnderFailingMemory, TheValueStaysWhenItsNewHomeCannotBeHad) {
  ZxStringHash hash;
  for (int i = 0; i < 20; ++i)
    hash.insert(ZxString("key").appendInt(i), ZxString("a value of some length ").appendInt(i));
  const ZxString key("key7");  // made here: only take() may meet the failure
  ZxString* taken = nullptr;
  bool noted = false;
  {
    oom::Watch watch;
    zx::test::FailNthAllocation failing(1);
    taken = hash.take(key);
    ASSERT_TRUE(failing.fired());
    noted = watch.failed();
  }
  EXPECT_EQ(taken, nullptr);
  EXPECT_TRUE(noted);
  EXPECT_EQ(hash.count(), 20);
  ASSERT_NE(hash.find(key), nullptr);
  EXPECT_STREQ(hash.find(key)->c_str(), "a value of some length 7");

  taken = hash.take(key);
  ASSERT_NE(taken, nullptr);
  EXPECT_STREQ(taken->c_str(), "a value of some length 7");
  delete taken;
  EXPECT_EQ(hash.find(key), nullptr);
  EXPECT_EQ(hash.count(), 19);
}

class Reasons : public ZxDecodeReporter {
 public:
  void dropped(long long, int, const char* why) override { reasons.push_back(why); }
  std::vector<const char*> reasons;
};

// A content of a class the registry knows that cannot be made for want of
// memory is reported as that, not as a class nobody registered.
TEST(MessageUnderFailingMemory, AContentThatCannotBeMadeIsOutOfMemoryNotUnregistered) {
  const std::string bytes = packedMessageWithHash();
  ASSERT_FALSE(bytes.empty());

  bool sawOutOfMemory = false;
  bool reachedTheEnd = false;
  for (long long k = 1; k < 100000 && !reachedTheEnd; ++k) {
    SCOPED_TRACE(testing::Message() << "failing allocation " << k);
    Reasons reporter;
    reporter.reasons.reserve(8);  // the reporter's own pushes must not fail
    {
      oom::Watch watch;
      ZxMessage m;
      zx::test::FailNthAllocation failing(k);
      m.unpack(bytes.data(), static_cast<int>(bytes.size()), &reporter);
      reachedTheEnd = !failing.fired();
    }
    for (const char* why : reporter.reasons) {
      EXPECT_STRNE(why, drop::kUnknownClass);
      if (std::string(why) == drop::kNoMemory) sawOutOfMemory = true;
    }
  }
  EXPECT_TRUE(reachedTheEnd);
  EXPECT_TRUE(sawOutOfMemory);
}

}  // namespace
