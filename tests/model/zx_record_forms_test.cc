// The encoded forms of the request, error and value records, pinned: each
// record below, filled with values other than its defaults, must encode to
// the same binary and text forms as it always has (compared by their FNV-1a
// digests), and those forms must decode into a fresh record that encodes
// them again unchanged. A field table that moves a field, changes its kind
// or renames its element fails here.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "config/zx_config_file.h"
#include "model/zx_address.h"
#include "model/zx_bump_command.h"
#include "model/zx_callback_id.h"
#include "model/zx_err.h"
#include "model/zx_error_record.h"
#include "model/zx_fault.h"
#include "model/zx_filter.h"
#include "model/zx_modify_command.h"
#include "model/zx_query.h"
#include "model/zx_status.h"
#include "model/zx_time.h"
#include "model/zx_work_id.h"
#include "zx_record_checks.h"

using namespace zx;

namespace {

// Sets every command setting shown here away from its default and puts one entry in each list. The
// same pointer is returned so that the table lambda can cast it. modifyCommand and bumpCommand
// reuse this function, so editing it changes three pinned digests.
ZxCommand* fillCommand(ZxCommand* c) {
  c->setAction(7);
  c->setRestrictions(false);
  c->setBackground(false);
  c->setLimit(5);
  c->filterList().append(makeFilter("user", "ann,>bob"));
  c->jobIdList().append(new ZxJobId(12, -2));
  c->workIdList().append(new ZxWorkId(12, ZxString("frame7")));
  c->groupList().add("render");
  c->callbackIdList().append(new ZxCallbackId(12, 3));
  return c;
}

// Returns a new record that the caller owns. The test holds it in a unique_ptr.
ZxPack* modifyCommand() {
  auto* m = new ZxModifyCommand;
  fillCommand(m);
  m->job().setPriority(42);
  m->fields().append(new ZxField(ZxString("priority"), 0));
  return m;
}

ZxPack* bumpCommand() {
  auto* b = new ZxBumpCommand;
  fillCommand(b);
  b->setDiff(-3);
  b->setDirection(2);
  return b;
}

// Fills the error with a code and a value and puts one entry in each of the three lists. The host
// name entry is default-constructed.
ZxPack* fault() {
  auto* f = new ZxFault;
  f->error().setCode(ZxErr::kFreeText);
  f->error().setValue("ERROR", "no such job");
  f->jobIdList().append(new ZxJobId(9));
  f->workIdList().append(new ZxWorkId(9, ZxString("w")));
  f->hostNameList().append(new ZxHostName);
  return f;
}

ZxPack* filter() {
  auto* f = new ZxFilter(ZxString("pid"), '>', ZxString("~12"));
  f->setNeg(true);
  return f;
}

ZxPack* query() {
  auto* q = new ZxQuery;
  q->fieldList().append(new ZxField(ZxString("subjobs")));
  q->filterList().append(makeFilter("name", "a*"));
  return q;
}

ZxPack* errRecord() {
  auto* e = new ZxErr(ZxErr::kAccessDenied);
  e->setValue("USER", "ann");
  return e;
}

ZxPack* configFile() {
  auto* c = new ZxConfigFile;
  c->setName("section");
  c->set("zx_supervisor", "127.0.0.1");
  return c;
}

// Gives a default-constructed record of the case's type for decoding into.
template <class T>
ZxPack* fresh() {
  return new T;
}

struct Case {
  const char* name;
  ZxPack* (*make)();
  ZxPack* (*fresh)();
  // The digest fields pin whole forms cheaply; a mismatching form is printed only for text.
  uint64_t binary;  // FNV-1a of the binary form
  uint64_t text;    // FNV-1a of the text form
};

// job_id and callback_id are both built from (12, 3) and pin the same binary digest but different
// text digests. Only their text forms tell them apart.
const Case kCases[] = {
    {"command", [] { return static_cast<ZxPack*>(fillCommand(new ZxCommand)); }, fresh<ZxCommand>,
     0x4F86B29D5EF234AEull, 0x836AF81F0800B556ull},
    {"modify_command", modifyCommand, fresh<ZxModifyCommand>, 0xFB8AC4B35915C69Bull, 0xD92D29219E456474ull},
    {"bump_command", bumpCommand, fresh<ZxBumpCommand>, 0x336C172FA0A07005ull, 0xE18C099F31265283ull},
    {"fault", fault, fresh<ZxFault>, 0xC8B62849E26E7773ull, 0x67544943FDB3EF07ull},
    {"field", [] { return static_cast<ZxPack*>(new ZxField(ZxString("%frames"))); }, fresh<ZxField>,
     0xD584527200D67223ull, 0xB0F546BDB86D515Bull},
    {"filter", filter, fresh<ZxFilter>, 0x37ABF0D20F50770Eull, 0x2E592073B7ABA06Eull},
    {"job_id", [] { return static_cast<ZxPack*>(new ZxJobId(12, 3)); }, fresh<ZxJobId>, 0xCAB0836A8E2337B6ull,
     0xCD343C0CDC923364ull},
    {"work_id",
     [] {
       auto* w = new ZxWorkId(12, ZxString("frame7"));
       w->setWorkId(4);
       return static_cast<ZxPack*>(w);
     },
     fresh<ZxWorkId>, 0x6471B16FA6634337ull, 0x5251903FDD1EA7F7ull},
    {"callback_id", [] { return static_cast<ZxPack*>(new ZxCallbackId(12, 3)); }, fresh<ZxCallbackId>,
     0xCAB0836A8E2337B6ull, 0x5517D6553B4B54E4ull},
    {"query", query, fresh<ZxQuery>, 0xA0170FBEC0D17261ull, 0x821F065697A15C95ull},
    {"err", errRecord, fresh<ZxErr>, 0x5D7D1C43230E05E9ull, 0xA03E857F2A041D2Full},
    {"error", [] { return static_cast<ZxPack*>(new ZxErrorRecord(ZxString("refused"))); },
     fresh<ZxErrorRecord>, 0xAC7EE053D0B6B08Full, 0x22A46E69B74BD967ull},
    {"time", [] { return static_cast<ZxPack*>(new ZxTime(86400)); }, fresh<ZxTime>, 0x82EAA8DC626A63ACull,
     0x3433E012FDAE3A66ull},
    {"status", [] { return static_cast<ZxPack*>(new ZxStatus("running")); }, fresh<ZxStatus>,
     0x79A409DC5CFC3233ull, 0x53304054A99D5A4Full},
    {"address", [] { return static_cast<ZxPack*>(new ZxAddress(ZxString("127.0.0.1"))); }, fresh<ZxAddress>,
     0x5ABB552283D9CB42ull, 0xED4DDB83101882BAull},
    {"config", configFile, fresh<ZxConfigFile>, 0x68AB6BB12ED0C3A1ull, 0x00AE1CF563A8E17Dull},
};

// Standard 64-bit FNV-1a. It starts from the offset basis, and for each byte it XORs the byte in
// and then multiplies by the FNV prime. Unsigned wraparound keeps the result modulo 2^64. An empty
// input returns the offset basis.
uint64_t fnv1a(const std::string& bytes) {
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

TEST(RecordForms, BinaryAndTextFormsAreUnchanged) {
  for (const Case& c : kCases) {
    // Names the case in every failure below, since all cases share one test.
    SCOPED_TRACE(c.name);
    std::unique_ptr<ZxPack> record(c.make());
    const std::string bytes = zx::test::packed(*record);
    const std::string text = zx::test::text(*record);
    EXPECT_EQ(fnv1a(bytes), c.binary);
    EXPECT_EQ(fnv1a(text), c.text) << text;

    // Both decodes go into fresh records of the case's type and must reproduce the pinned forms
    // exactly, so no field is lost or reordered.
    std::unique_ptr<ZxPack> fromBytes(c.fresh());
    ASSERT_EQ(fromBytes->unpack(bytes.data(), static_cast<int>(bytes.size())), ZxPack::kOk);
    EXPECT_EQ(zx::test::packed(*fromBytes), bytes);
    std::unique_ptr<ZxPack> fromText(c.fresh());
    // A successful text read reports kTextOk, not the kOk that unpack returns.
    ASSERT_EQ(zx::test::readText(*fromText, text), ZxPack::kTextOk);
    EXPECT_EQ(zx::test::text(*fromText), text);
  }
}

}  // namespace
