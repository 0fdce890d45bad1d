// Request records: fields and their operator texts, filters and
// makeFilter, queries, commands and bump commands, work ids, callback ids
// and host names.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/zx_bump_command.h"
#include "model/zx_callback_id.h"
#include "model/zx_command.h"
#include "model/zx_domain.h"
#include "model/zx_field.h"
#include "model/zx_filter.h"
#include "model/zx_host_name.h"
#include "model/zx_query.h"
#include "model/zx_work_id.h"
#include "serial/zx_pack_support.h"
#include "support/zx_test_strings.h"
#include "zx_record_checks.h"

using namespace zx;

namespace {

// Each byte becomes two uppercase hex digits, high nibble first, with one space between bytes and
// none at either end, so bytes 0x00 0x17 give "00 17" and empty input gives "". Golden byte
// strings below are written in this form.
std::string hex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  // Iterating as unsigned char keeps bytes above 0x7F in 0..255, so the shift gives an index of
  // 8..15 instead of a negative one.
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// The table fixes how fromOperatorText splits text: only a first character among > = < ~ % * is
// taken as the sign, and only one, so ">>5" keeps ">5" as the name. A leading "!" or blank leaves
// sign 0 and the whole text as the name.
TEST(Field, OperatorTexts) {
  struct Case {
    const char* text;
    char sign;
    const char* name;
  };
  const Case cases[] = {
      {">5", '>', "5"},     {"5", 0, "5"},     {"", 0, ""},        {"=320", '=', "320"},
      {"~ab*", '~', "ab*"}, {"<", '<', ""},    {"%x", '%', "x"},   {"*", '*', ""},
      {"!5", 0, "!5"},      {" >5", 0, " >5"}, {">>5", '>', ">5"},
  };
  for (const Case& c : cases) {
    ZxField f;
    // Starting from sign '*' and name "old" shows that every case overwrites both, down to 0 and
    // "" for empty text.
    f.setSign('*');
    f.setName("old");
    f.fromOperatorText(c.text);
    EXPECT_EQ(f.sign(), c.sign) << c.text;
    EXPECT_EQ(str(f.name()), c.name) << c.text;
    // The one-string constructor must pick the same sign as fromOperatorText.
    ZxField built{ZxString(c.text)};
    EXPECT_EQ(built.sign(), c.sign) << c.text;
  }
  EXPECT_EQ(ZxField().sign(), 0);
}

// Each sign, '\0' included, must survive both encodings. The '&' in the name checks that the text
// form carries it through unchanged.
TEST(Field, SignSurvivesBothForms) {
  for (char sign : {'\0', '~', '=', '>', '<', '%', '*'}) {
    ZxField f(ZxString("v&1"), sign);
    ZxField bin;
    zx::test::expectBinaryRoundTrip(f, bin);
    EXPECT_EQ(bin.sign(), sign);
    ZxField txt;
    // Presetting '~' shows that a decoded '\0' sign replaces the old one rather than being
    // skipped.
    txt.setSign('~');
    zx::test::expectTextRoundTrip(f, txt);
    EXPECT_EQ(txt.sign(), sign);
    EXPECT_EQ(str(txt.name()), "v&1");
  }
}

// The filter's own sign defaults to '=' in each constructor that does not take one. The two-text
// forms parse the value as one field operator text, and the sign argument sets only the filter,
// not the field: "<50" still gives the field sign '<'.
TEST(Filter, Constructors) {
  ZxFilter d;
  EXPECT_EQ(str(d.name()), "");
  EXPECT_FALSE(d.neg());
  EXPECT_EQ(d.sign(), '=');
  EXPECT_EQ(d.fields().count(), 0);

  ZxFilter named{ZxString("user")};
  EXPECT_EQ(str(named.name()), "user");
  EXPECT_EQ(named.sign(), '=');
  EXPECT_EQ(named.fields().count(), 0);

  ZxFilter status(ZxString("status"), ZxString("=320"));
  EXPECT_EQ(status.sign(), '=');
  ASSERT_EQ(status.fields().count(), 1);
  EXPECT_EQ(status.fields().get(0)->sign(), '=');
  EXPECT_EQ(str(status.fields().get(0)->name()), "320");

  ZxFilter withSign(ZxString("priority"), '>', ZxString("<50"));
  EXPECT_EQ(withSign.sign(), '>');
  ASSERT_EQ(withSign.fields().count(), 1);
  EXPECT_EQ(withSign.fields().get(0)->sign(), '<');
  EXPECT_EQ(str(withSign.fields().get(0)->name()), "50");

  // Clearing the source after the copy shows the copy holds field records of its own.
  ZxFilter copy(status);
  status.fields().clear();
  ASSERT_EQ(copy.fields().count(), 1);  // deep copy
  EXPECT_EQ(str(copy.fields().get(0)->name()), "320");
}

// Fields are joined by "|", each prefixed by "sign:" only when its sign is non-zero, so fields
// ("1", 0) and ("100", '>') give "1|>:100".
std::string values(const ZxFilter& f) {
  std::string out;
  for (int i = 0; i < f.fields().count(); ++i) {
    const ZxField* v = f.fields().get(i);
    if (i) out += "|";
    if (v->sign()) out += std::string(1, v->sign()) + ":";
    out += str(v->name());
  }
  return out;
}

// makeFilter splits on commas, tabs and newlines and drops empty pieces. Spaces and carriage
// returns stay inside a piece. Each piece is parsed as an operator text, and the filter gets the
// given name, sign '=' and no negation.
TEST(Filter, MakeFilterSplitsValues) {
  struct Case {
    const char* text;
    const char* values;  // "|"-joined, a sign shown as "s:" before the name
  };
  const Case cases[] = {
      {"1,2,,3", "1|2|3"}, {"1, 2", "1| 2"},      {">100", ">:100"}, {"a\tb\nc", "a|b|c"}, {",,a,,", "a"},
      {",", ""},           {"x y,~z", "x y|~:z"}, {"=", "=:"},       {"a\r,b", "a\r|b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::unique_ptr<ZxFilter> f(makeFilter("id", c.text));
    ASSERT_TRUE(f);
    EXPECT_EQ(str(f->name()), "id");
    EXPECT_EQ(f->sign(), '=');
    EXPECT_FALSE(f->neg());
    EXPECT_EQ(values(*f), c.values) << c.text;
  }
  // Empty text gives null, while "," gives a filter with no fields.
  EXPECT_EQ(makeFilter("id", ""), nullptr);
}

// Negation, a non-default filter sign and fields with mixed signs must all survive both encodings
// and every truncated prefix.
TEST(Filter, EncodedFormsRoundTrip) {
  std::unique_ptr<ZxFilter> f(makeFilter("status", "16,>0,%320"));
  f->setNeg(true);
  f->setSign('~');
  ZxFilter bin;
  zx::test::expectBinaryRoundTrip(*f, bin);
  EXPECT_TRUE(bin.neg());
  EXPECT_EQ(values(bin), "16|>:0|%:320");
  ZxFilter txt;
  zx::test::expectTextRoundTrip(*f, txt);
  EXPECT_EQ(txt.sign(), '~');
  EXPECT_EQ(values(txt), "16|>:0|%:320");
  zx::test::expectPrefixesDecode(*f);
}

TEST(Query, FieldListIsWrittenFirst) {
  ZxQuery q;
  q.fieldList().append(new ZxField(ZxString("subjobs")));
  q.filterList().append(makeFilter("id", "1,2"));
  q.filterList().append(makeFilter("user", "ann"));
  std::string bytes = zx::test::packed(q);
  // Version word, then the header of field 2 (an object of class 23).
  EXPECT_EQ(hex(bytes.substr(0, 12)), "00 00 00 01 00 02 00 04 00 00 00 17");
  // In the text form the field_list element must appear before filter_list, matching the binary
  // order checked above.
  EXPECT_EQ(std::string(zx::test::textOf(q).c_str()).find("field_list") <
                std::string(zx::test::textOf(q).c_str()).find("filter_list"),
            true);

  ZxQuery bin;
  zx::test::expectBinaryRoundTrip(q, bin);
  ASSERT_EQ(bin.filterList().count(), 2);
  EXPECT_EQ(values(*bin.filterList().get(0)), "1|2");
  EXPECT_EQ(str(bin.fieldList().get(0)->name()), "subjobs");
  ZxQuery txt;
  zx::test::expectTextRoundTrip(q, txt);
  EXPECT_EQ(str(txt.filterList().get(1)->name()), "user");
  zx::test::expectPrefixesDecode(q);
}

// A default command has restrictions and background on, with limit and action 0. The golden string
// writes fields 1 to 9 in id order, and each list field is followed by the same empty-list body.
TEST(Command, DefaultEncodingGoldenBytes) {
  ZxCommand c;
  EXPECT_TRUE(c.restrictions());
  EXPECT_TRUE(c.background());
  EXPECT_EQ(c.limit(), 0);
  EXPECT_EQ(c.action(), 0);
  // It starts with a space so it joins onto the preceding hex text the way hex() separates bytes.
  const std::string emptyList = " 00 00 00 08 00 01 00 01 00 00 00 00";
  const std::string golden =
      "00 00 00 01"
      " 00 01 00 04 00 00 00 15" +
      emptyList +                               // filter_list, class 21
      " 00 02 00 04 00 00 00 12" + emptyList +  // job_id_list, class 18
      " 00 03 00 04 00 00 00 3C" + emptyList +  // work_id_list, class 60
      " 00 04 00 04 00 00 00 37" + emptyList +  // group_list, class 55
      " 00 05 00 06 01"                         // restrictions
      " 00 06 00 01 00 00 00 00"                // limit
      " 00 07 00 06 01"                         // background
      " 00 08 00 01 00 00 00 00"                // action
      " 00 09 00 04 00 00 00 C6" +
      emptyList;  // callback_id_list, class 198
  EXPECT_EQ(hex(zx::test::packed(c)), golden);
  // The one-integer constructor sets the action.
  EXPECT_EQ(ZxCommand(12).action(), 12);
}

// Every field is given a non-default value so a round trip catches any field that is dropped or
// left at its default. The sub-id -2 checks that negative numbers are encoded.
ZxCommand sampleCommand() {
  ZxCommand c(7);
  c.setRestrictions(false);
  c.setBackground(false);
  c.setLimit(5);
  c.filterList().append(makeFilter("user", "ann,bob"));
  c.jobIdList().append(new ZxJobId(12, -2));
  c.jobIdList().append(new ZxJobId(13, 4));
  c.workIdList().append(new ZxWorkId(12, ZxString("frame7")));
  c.groupList().add("render");
  c.callbackIdList().append(new ZxCallbackId(12, 3));
  return c;
}

TEST(Command, EncodedFormsRoundTrip) {
  ZxCommand c = sampleCommand();
  ZxCommand bin;
  zx::test::expectBinaryRoundTrip(c, bin);
  EXPECT_FALSE(bin.restrictions());
  EXPECT_FALSE(bin.background());
  EXPECT_EQ(bin.limit(), 5);
  EXPECT_EQ(bin.action(), 7);
  ASSERT_EQ(bin.jobIdList().count(), 2);
  EXPECT_EQ(bin.jobIdList().get(0)->subId(), -2);
  EXPECT_EQ(str(bin.workIdList().get(0)->name()), "frame7");
  EXPECT_EQ(str(*bin.groupList().get(0)), "render");
  EXPECT_EQ(bin.callbackIdList().get(0)->callId(), 3);
  ZxCommand txt;
  zx::test::expectTextRoundTrip(c, txt);
  EXPECT_FALSE(txt.restrictions());
  EXPECT_EQ(txt.callbackIdList().count(), 1);
  zx::test::expectPrefixesDecode(c);
}

// A default bump command keeps the command defaults and adds diff and direction at 0. Built from a
// command, it takes over all of that command's fields.
TEST(BumpCommand, CommandFieldsThenDiffAndDirection) {
  ZxBumpCommand d;
  EXPECT_EQ(d.diff(), 0);
  EXPECT_EQ(d.direction(), 0);
  EXPECT_TRUE(d.restrictions());
  EXPECT_EQ(d.typeId(), 69);

  ZxBumpCommand b(sampleCommand());
  EXPECT_EQ(b.action(), 7);
  EXPECT_EQ(b.jobIdList().count(), 2);
  b.setDiff(-3);
  b.setDirection(2);
  ZxBumpCommand bin;
  zx::test::expectBinaryRoundTrip(b, bin);
  EXPECT_EQ(bin.diff(), -3);
  EXPECT_EQ(bin.direction(), 2);
  EXPECT_EQ(bin.limit(), 5);
  ZxBumpCommand txt;
  zx::test::expectTextRoundTrip(b, txt);
  EXPECT_EQ(txt.direction(), 2);
  zx::test::expectPrefixesDecode(b);

  // The bump fields come last: a plain command reads the same bytes and
  // skips them.
  std::string bytes = zx::test::packed(b);
  // The last 16 bytes are two 8-byte fields with ids 10 and 11, after the command's 1 to 9. FF FF
  // FF FD is -3 in two's complement (the diff) and 00 00 00 02 is the direction.
  EXPECT_EQ(hex(bytes.substr(bytes.size() - 16)), "00 0A 00 01 FF FF FF FD 00 0B 00 01 00 00 00 02");
  ZxCommand plain;
  // The plain command must accept the longer input, and repacking it must give exactly
  // sampleCommand's bytes.
  ASSERT_EQ(plain.unpack(bytes.data(), static_cast<int>(bytes.size())), ZxPack::kOk);
  ZxCommand expected = sampleCommand();
  EXPECT_EQ(zx::test::packed(plain), zx::test::packed(expected));
}

// idText writes "id:name", drops the colon when the name is empty, and gives "-1" for a default
// id. fromIdText splits at the first colon only, so "12:a:b" keeps "a:b". An id part that is empty
// or not a number reads as 0.
TEST(WorkId, IdTexts) {
  EXPECT_EQ(str(ZxWorkId(12, ZxString("frame7")).idText()), "12:frame7");
  EXPECT_EQ(str(ZxWorkId(12, ZxString("")).idText()), "12");
  EXPECT_EQ(str(ZxWorkId().idText()), "-1");

  struct Case {
    const char* text;
    int id;
    const char* name;
  };
  const Case cases[] = {
      {"12:frame7", 12, "frame7"}, {"12", 12, ""}, {"12:", 12, ""}, {":x", 0, "x"},
      {"12:a:b", 12, "a:b"},       {"", 0, ""},    {"x:y", 0, "y"},
  };
  for (const Case& c : cases) {
    // The preset name "old" and workId 8 show that fromIdText replaces id and name and leaves
    // workId alone.
    ZxWorkId w(1, ZxString("old"));
    w.setWorkId(8);
    w.fromIdText(c.text);
    EXPECT_EQ(w.id(), c.id) << c.text;
    EXPECT_EQ(str(w.name()), c.name) << c.text;  // replaced, not appended to
    EXPECT_EQ(w.workId(), 8) << c.text;
    ZxWorkId built{ZxString(c.text)};
    EXPECT_EQ(str(built.name()), c.name) << c.text;
  }
}

// Ids default to -1, and the one-argument callback constructor still leaves callId at -1.
TEST(SmallRecords, DefaultsAndRoundTrips) {
  ZxWorkId w;
  EXPECT_EQ(w.id(), -1);
  EXPECT_EQ(w.workId(), -1);
  ZxCallbackId cb;
  EXPECT_EQ(cb.id(), -1);
  EXPECT_EQ(cb.callId(), -1);
  EXPECT_EQ(ZxCallbackId(4).callId(), -1);

  ZxWorkId work(12, ZxString("frame 7"));
  work.setWorkId(3);
  ZxWorkId workBin, workTxt;
  zx::test::expectBinaryRoundTrip(work, workBin);
  zx::test::expectTextRoundTrip(work, workTxt);
  EXPECT_EQ(workTxt.workId(), 3);
  zx::test::expectPrefixesDecode(work);

  ZxCallbackId call(12, 5);
  ZxCallbackId callBin, callTxt;
  zx::test::expectBinaryRoundTrip(call, callBin);
  zx::test::expectTextRoundTrip(call, callTxt);
  EXPECT_EQ(callTxt.callId(), 5);

  ZxHostName host(ZxString("node-7"), 50001, 9);
  ZxHostName hostBin, hostTxt;
  zx::test::expectBinaryRoundTrip(host, hostBin);
  zx::test::expectTextRoundTrip(host, hostTxt);
  EXPECT_EQ(str(hostTxt.host()), "node-7");
  EXPECT_EQ(hostTxt.port(), 50001);
  zx::test::expectPrefixesDecode(host);

  // The discovery question: name, number (unset), region.
  ZxDomain domain(ZxString("farm"), ZxString("east"));
  // The length 36 is passed because the bytes contain zeros, at which a plain C-string constructor
  // would stop: version word 4, name field 8 + 4, number field 8, region field 8 + 4.
  EXPECT_EQ(zx::test::packed(domain), std::string("\0\0\0\1"
                                                  "\0\1\0\3\0\0\0\4farm"
                                                  "\0\2\0\1\xff\xff\xff\xff"
                                                  "\0\3\0\3\0\0\0\4east",
                                                  36));
  ZxDomain domainBin, domainTxt;
  zx::test::expectBinaryRoundTrip(domain, domainBin);
  zx::test::expectTextRoundTrip(domain, domainTxt);
  EXPECT_EQ(str(domainTxt.region()), "east");
  // The unset number must still read back as -1 from the text form.
  EXPECT_EQ(domainTxt.id(), -1);
  zx::test::expectPrefixesDecode(domain);
}

}  // namespace
