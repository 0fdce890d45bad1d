// The ownership rule under memory that runs out: a container or message
// handed an owning pointer owns it from that call on, stored or not. Every
// allocation of a hash copy, a hash insert, a list append and a message's
// decoded content is failed in turn, and after each run the leak checker
// must find nothing (a failed insert that kept neither key nor value, or a
// copy that dropped what it could not place, shows up here).
#include <gtest/gtest.h>

#include <functional>

#include "memory/zx_failing_alloc.h"
#include "message/zx_message.h"
#include "model/zx_job_id.h"
#include "model/zx_job_id_list.h"
#include "model/zx_string_hash.h"
#include "serial/zx_writer.h"
#include "util/zx_out_of_memory.h"

using namespace zx;

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZX_TEST_LEAK_CHECKS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ZX_TEST_LEAK_CHECKS 1
#endif
#ifdef ZX_TEST_LEAK_CHECKS
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// Whether the leak checker finds blocks nobody points to (always false in
// a build without it; the run at exit still checks there).
bool leaked() {
#ifdef ZX_TEST_LEAK_CHECKS
  return __lsan_do_recoverable_leak_check() != 0;
#else
  return false;
#endif
}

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
        ZxOutOfMemory::Watch watch;
        zxtest::FailNthAllocation failing(n);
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
      ZxOutOfMemory::Watch watch;
      ZxMessage m;
      {
        zxtest::FailNthAllocation failing(n);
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

}  // namespace
