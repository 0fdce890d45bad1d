// Tests of the expression tokenizer, the reservation text in both
// directions, and the reservation list and hash texts; also the resource
// record's form.
#include "model/zx_reservation.h"

#include <gtest/gtest.h>

#include <string>

#include "model/zx_resource.h"
#include "model/zx_string_list.h"
#include "zx_record_checks.h"

using namespace zx;

namespace {

// Tokens are joined by "^". An empty list and a single empty token both give "", which is why the
// count is checked separately below.
std::string joined(const ZxStringList& tokens) {
  std::string out;
  for (int i = 0; i < tokens.count(); ++i) out += (i ? "^" : "") + std::string(tokens.get(i)->c_str());
  return out;
}

// Whitespace separates tokens and is dropped. Operators and parentheses are cut as their own
// tokens, taking two-character operators greedily, so "=<" is one token and "!!" is two. A quoted
// run is one token with backslash escapes resolved, and it splits from any text it touches.
TEST(ZxTokenizeExpression, CutsTokens) {
  struct Case {
    const char* text;
    const char* tokens;  // joined with "^"
  } cases[] = {
      {"host.processors=2", "host.processors^=^2"},
      {"host.processors=2-4", "host.processors^=^2^-^4"},
      {" a \t\r\nb ", "a^b"},
      {"(a+b)*c/d:e?f", "(^a^+^b^)^*^c^/^d^:^e^?^f"},
      {"a<=b>=c==d<>e=<f", "a^<=^b^>=^c^==^d^<>^e^=<^f"},
      {"a<b>c=d", "a^<^b^>^c^=^d"},
      {"a!=b&&c||d", "a^!=^b^&&^c^||^d"},
      {"!a&b|c!!", "!^a^&^b^|^c^!^!"},
      {"x.y,z", "x.y,z"},  // "." and "," do not separate
      {"'a b'\"c=d\"", "a b^c=d"},
      {"\"a\\\"b\" 'it\\'s'", "a\"b^it's"},
      {"name\"q\"tail", "name^q^tail"},
      {"\"open", "open"},  // an unclosed quote runs to the end
      {"''", ""},          // an empty quoted run is one empty token
      {"", ""},
  };
  for (const Case& c : cases) {
    ZxStringList tokens;
    // The stale entry must be gone after tokenizing, so the call replaces the list's contents.
    tokens.add("stale");
    zxTokenizeExpression(c.text, tokens);
    EXPECT_EQ(joined(tokens), c.tokens) << c.text;
  }
  ZxStringList tokens;
  zxTokenizeExpression("''", tokens);
  EXPECT_EQ(tokens.count(), 1);
}

// A trailing "+" gives maximum -1 and "*" gives -2, and "all" reads as 1 with maximum -2. An upper
// bound of 0 is written without "-0", and bounds are kept only for host. A missing value gives
// count 1. Unlimited ignores any value. Unrecognised kind names, matched case-sensitively, give
// kind 0, written as "unknown.<name>unknown".
TEST(ZxReservation, ReservationTexts) {
  struct Case {
    const char* text;
    int kind;
    const char* name;
    int count, maximum;
    const char* written;
  } cases[] = {
      {"host.processors=2", 2, "processors", 2, 0, "host.processors=2"},
      {"host.processors=1+", 2, "processors", 1, -1, "host.processors=1+"},
      {"host.processors=2*", 2, "processors", 2, -2, "host.processors=2*"},
      {"host.processors=2-4", 2, "processors", 2, 4, "host.processors=2-4"},
      {"host.processors=2-0", 2, "processors", 2, 0, "host.processors=2"},
      {"host.processors=all", 2, "processors", 1, -2, "host.processors=1*"},
      {"host.processors", 2, "processors", 1, 0, "host.processors=1"},
      {" host.memory = 512 ", 2, "memory", 512, 0, "host.memory=512"},
      {"global.seats=3", 3, "seats", 3, 0, "global.seats=3"},
      {"global.seats=3+", 3, "seats", 3, 0, "global.seats=3"},  // bounds are for hosts
      {"scoped.a=2", 4, "a", 2, 0, "scoped.a=2"},
      {"license.nuke=5", 5, "nuke", 5, 0, "license.nuke=5"},
      {"scopedlicense.b=6", 6, "b", 6, 0, "scopedlicense.b=6"},
      {"unlimited.x", 1, "x", 1, 0, "unlimited.x"},
      {"unlimited.x=9", 1, "x", 1, 0, "unlimited.x"},
      {"bogus.x=1", 0, "x", 1, 0, "unknown.xunknown"},
      {"host", 2, "", 1, 0, "host.=1"},
      {"host.a.b=2", 2, "a.b", 2, 0, "host.a.b=2"},
      {"Host.x=2", 0, "x", 1, 0, "unknown.xunknown"},  // kind names are exact
  };
  for (const Case& c : cases) {
    ZxReservation r(c.text);
    EXPECT_EQ(r.kind(), c.kind) << c.text;
    EXPECT_EQ(std::string(r.name().c_str()), c.name) << c.text;
    EXPECT_EQ(r.count(), c.count) << c.text;
    EXPECT_EQ(r.maximum(), c.maximum) << c.text;
    EXPECT_EQ(std::string(r.reservationText().c_str()), c.written) << c.text;
  }

  // Fields the text does not carry keep their values; an empty text changes nothing.
  ZxReservation r(ResourceKind::kHost, "processors", 8);
  r.setMaximum(3);
  r.fromReservationText("host.processors");
  EXPECT_EQ(r.count(), 8);
  EXPECT_EQ(r.maximum(), 3);
  r.fromReservationText("  ");
  EXPECT_EQ(r.reservationText(), "host.processors=8-3");
  EXPECT_EQ(r.key(), "host.processors");
  // key() is "kind.name"; an unrecognised kind text gives the kind part "unknown".
  EXPECT_STREQ(ZxReservation(ZxString("x.y")).key().c_str(), "unknown.y");
}

// Kinds 3 to 6 are counted; 2, 4 and 6 are host or scoped; 0, 1 and the out-of-range 7 are
// neither.
TEST(ZxReservation, KindClasses) {
  struct Case {
    int kind;
    bool counted, hostOrScoped;
  } cases[] = {{0, false, false}, {1, false, false}, {2, false, true}, {3, true, false},
               {4, true, true},   {5, true, false},  {6, true, true},  {7, false, false}};
  for (const Case& c : cases) {
    ZxReservation r;
    r.setKind(c.kind);
    EXPECT_EQ(r.isCountedKind(), c.counted) << c.kind;
    EXPECT_EQ(r.isHostOrScopedKind(), c.hostOrScoped) << c.kind;
  }
  ZxReservation r;
  r.setKindText("license");
  EXPECT_EQ(r.kind(), 5);
  EXPECT_STREQ(r.kindText(), "license");
}

// The hash keys records by "kind.name", so a later duplicate replaces the earlier one, while the
// list keeps both in order.
TEST(ZxReservation, ListAndHashTexts) {
  ZxReservationHash hash;
  hash.fromReservationText("host.processors=2,host.processors=4");
  ASSERT_EQ(hash.count(), 1);
  EXPECT_EQ(hash.find("host.processors")->count(), 4);
  EXPECT_EQ(hash.reservationText(), "host.processors=4");

  ZxReservationList list;
  list.fromReservationText("host.processors=2,host.processors=4");
  ASSERT_EQ(list.count(), 2);
  EXPECT_EQ(list.get(0)->count(), 2);
  EXPECT_EQ(list.get(1)->count(), 4);
  EXPECT_EQ(list.reservationText(), "host.processors=2,host.processors=4");

  // Reading again replaces; empty items give unrecognised records.
  list.fromReservationText("global.seats=3, ,unlimited.x");
  EXPECT_EQ(list.reservationText(), "global.seats=3,unknown.unknown,unlimited.x");
  hash.fromReservationText("global.seats=3,license.a=1");
  EXPECT_EQ(hash.count(), 2);
  EXPECT_EQ(hash.find("license.a")->count(), 1);
  std::string text = hash.reservationText().c_str();
  // Either order is accepted because the hash does not fix the order it writes items in.
  EXPECT_TRUE(text == "global.seats=3,license.a=1" || text == "license.a=1,global.seats=3") << text;

  // Empty text empties both containers.
  hash.fromReservationText("");
  EXPECT_EQ(hash.count(), 0);
  EXPECT_EQ(hash.reservationText(), "");
  list.fromReservationText("");
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(list.reservationText(), "");
}

TEST(ZxReservation, EncodedForms) {
  ZxReservation r("host.processors=2-4");
  std::string bytes = zx::test::packed(r);
  // The name field is an 8-byte header plus 10 text bytes (18), followed by three 8-byte integer
  // fields (24), after the 4-byte version word.
  EXPECT_EQ(bytes, std::string("\0\0\0\1"
                               "\0\1\0\3\0\0\0\x0aprocessors"
                               "\0\2\0\1\0\0\0\2"
                               "\0\3\0\1\0\0\0\2"
                               "\0\4\0\1\0\0\0\4",
                               4 + 18 + 24));
  ZxReservation back;
  zx::test::expectBinaryRoundTrip(r, back);
  EXPECT_EQ(back, r);

  ZxReservationHash hash, hashBack;
  hash.fromReservationText("host.processors=2,global.seats=3");
  zx::test::expectBinaryRoundTrip(hash, hashBack);
  EXPECT_EQ(hashBack.find("global.seats")->count(), 3);

  // The resource is checked through its text form only, and the typeId checks pin the numbers its
  // hash and list report.
  ZxResource res, resBack;
  res.setName("seats");
  res.setTotal(10);
  res.setUsed(4);
  res.setKindText("global");
  zx::test::expectTextRoundTrip(res, resBack);
  EXPECT_EQ(resBack, res);
  ZxResourceHash resources;
  EXPECT_EQ(resources.typeId(), 67);
  EXPECT_EQ(ZxResourceList().typeId(), 11);
}

}  // namespace
