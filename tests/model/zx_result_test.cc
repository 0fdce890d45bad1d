// Command results and faults: both encoded forms, the fault's two lists
// that share one binary field id, and damaged input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/zx_fault.h"
#include "model/zx_result.h"
#include "serial/zx_pack_support.h"
#include "support/zx_test_strings.h"
#include "zx_record_checks.h"

using namespace zx;

namespace {

// Each value is cast to one char, so values from 0 to 255 give exactly that byte.
std::string bytesOf(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

// One work id and two host names make both lists that share field id 3 non-empty, and the error
// has a code and a value.
ZxFault sampleFault() {
  ZxFault f;
  f.error().setCode(17);
  f.error().setValue("ERROR", "reset by peer");
  f.jobIdList().append(new ZxJobId(12, 3));
  f.workIdList().append(new ZxWorkId(12, ZxString("frame7")));
  f.hostNameList().append(new ZxHostName(ZxString("node1"), 50001, 1));
  f.hostNameList().append(new ZxHostName(ZxString("node2"), 50002, 2));
  return f;
}

TEST(Fault, BothListsShareFieldThreeAndReadBackApart) {
  ZxFault f = sampleFault();
  std::string bytes = zx::test::packed(f);
  // Packed, the two lists each write a field with id 3, after fields 1 and 2.
  EXPECT_EQ(zx::test::fieldIds(bytes), (std::vector<int>{1, 2, 3, 3}));

  ZxFault back;
  zx::test::expectBinaryRoundTrip(f, back);
  EXPECT_EQ(back.error().code(), 17);
  ASSERT_EQ(back.workIdList().count(), 1);
  EXPECT_EQ(str(back.workIdList().get(0)->name()), "frame7");
  ASSERT_EQ(back.hostNameList().count(), 2);
  EXPECT_EQ(str(back.hostNameList().get(1)->host()), "node2");
  EXPECT_EQ(back.jobIdList().get(0)->subId(), 3);

  ZxFault txt;
  zx::test::expectTextRoundTrip(f, txt);
  EXPECT_EQ(txt.workIdList().count(), 1);
  EXPECT_EQ(txt.hostNameList().count(), 2);
  ASSERT_NE(txt.error().value("ERROR"), nullptr);
  EXPECT_EQ(str(*txt.error().value("ERROR")), "reset by peer");
  zx::test::expectPrefixesDecode(f);
}

// Each input is a version word, a field 3 header naming a class, an empty list body, then the
// error field. Classes 60 and 64 are read as lists and decoding continues to error 17. Classes 18
// and 23 end the fault, so the error keeps code 0, yet unpack still returns kOk.
TEST(Fault, FieldThreeOfAnotherClassEndsTheFault) {
  const std::string emptyListBody = bytesOf({0, 0, 0, 8, 0, 1, 0, 1, 0, 0, 0, 0});
  const std::string error17 =
      bytesOf({0, 1, 0, 4, 0, 0, 0, 0xAF, 0, 0, 0, 8, 0, 1, 0, 1, 0, 0, 0, 17});  // field 1, a ZxErr
  struct Case {
    int classNumber;
    int code;  // the error after decoding: 0 when the rest was dropped
  };
  const Case cases[] = {{60, 17}, {64, 17}, {18, 0}, {23, 0}};
  for (const Case& c : cases) {
    std::string input = bytesOf({0, 0, 0, 1, 0, 3, 0, 4, 0, 0, 0, c.classNumber}) + emptyListBody + error17;
    ZxFault f;
    ASSERT_EQ(f.unpack(input.data(), static_cast<int>(input.size())), ZxPack::kOk);
    EXPECT_EQ(f.error().code(), c.code) << c.classNumber;
  }

  // Items land in the list named by the class number.
  ZxHostNameList hosts;
  hosts.append(new ZxHostName(ZxString("h"), 1, 2));
  ZxFault holder;
  holder.hostNameList() = hosts;
  std::string packed = zx::test::packed(holder);
  ZxFault back;
  ASSERT_EQ(back.unpack(packed.data(), static_cast<int>(packed.size())), ZxPack::kOk);
  EXPECT_EQ(back.workIdList().count(), 0);
  EXPECT_EQ(back.hostNameList().count(), 1);
}

TEST(Result, EmptyAfterConstructionAndFieldOrder) {
  ZxResult r;
  EXPECT_EQ(r.faultList().count(), 0);
  EXPECT_EQ(r.jobIdList().count(), 0);
  EXPECT_EQ(r.workIdList().count(), 0);
  EXPECT_EQ(r.hostNameList().count(), 0);
  EXPECT_EQ(r.callbackIdList().count(), 0);
  EXPECT_EQ(r.error().code(), 0);
  // The fault list is written first with field id 3, then the others in id order; the text form
  // follows the same order.
  EXPECT_EQ(zx::test::fieldIds(zx::test::packed(r)), (std::vector<int>{3, 1, 2, 4, 5, 6}));
  std::string text = zx::test::textOf(r).c_str();
  EXPECT_LT(text.find("fault_list"), text.find("job_id_list"));
  EXPECT_LT(text.find("error"), text.find("hostname_list"));
}

TEST(Result, EncodedFormsRoundTrip) {
  ZxResult r;
  r.faultList().append(new ZxFault(sampleFault()));
  // An all-default fault inside the list checks that an empty nested record also round trips.
  r.faultList().append(new ZxFault());
  r.jobIdList().append(new ZxJobId(12, -2));
  r.workIdList().append(new ZxWorkId(12, ZxString("f1")));
  r.error().setCode(2051);
  r.hostNameList().append(new ZxHostName(ZxString("node9"), 7, 9));
  r.callbackIdList().append(new ZxCallbackId(12, 4));

  ZxResult bin;
  zx::test::expectBinaryRoundTrip(r, bin);
  ASSERT_EQ(bin.faultList().count(), 2);
  EXPECT_EQ(bin.faultList().get(0)->hostNameList().count(), 2);
  EXPECT_EQ(bin.error().code(), 2051);
  EXPECT_EQ(bin.callbackIdList().get(0)->callId(), 4);
  ZxResult txt;
  zx::test::expectTextRoundTrip(r, txt);
  EXPECT_EQ(txt.faultList().get(0)->workIdList().count(), 1);
  EXPECT_EQ(str(txt.hostNameList().get(0)->host()), "node9");
  zx::test::expectPrefixesDecode(r);

  ZxResult copy(r);
  // Clearing the source after copying shows the copy owns its faults.
  r.faultList().clear();
  EXPECT_EQ(copy.faultList().count(), 2);  // deep copy
}

}  // namespace
