// Binary form: golden bytes of every field kind, the decoding loop's rules
// for unknown, damaged and mistyped fields, truncation and deep nesting.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "serial/zx_pack.h"
#include "zx_pack_support.h"

using namespace zx;

using namespace zx::test;

namespace {

// Writes exactly the fields a case asks for.
class Writer : public ZxPack {
 public:
  std::function<void(ZxWriter&)> body;
  int typeId() const override { return 999; }
  void encodeFields(ZxWriter& out) const override { body(out); }
  void decodeField(ZxReader&) override {}
  void encodeTextFields(ZxWriter&) const override {}
  void decodeTextFields(ZxTextReader&) override {}
};

Bytes packed(std::function<void(ZxWriter&)> body) {
  Writer w;
  w.body = std::move(body);
  return bytesOf(w);
}

TEST(PackBinary, GoldenBytesOfEachFieldKind) {
  struct Case {
    const char* what;
    std::function<void(ZxWriter&)> body;
    Bytes expected;
  };
  Sample inner;
  inner.number = 2;
  inner.letter = 'x';
  inner.flag = true;
  const Case cases[] = {
      {"no fields", [](ZxWriter&) {}, kVersionWord},
      {"string abc, id 2", [](ZxWriter& w) { w.putString(2, "abc"); },
       cat({kVersionWord, hex({0, 2, 0, 3, 0, 0, 0, 3, 0x61, 0x62, 0x63})})},
      {"int -1, id 1", [](ZxWriter& w) { w.putInt(1, -1); },
       cat({kVersionWord, hex({0, 1, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF})})},
      {"int 0x12345678, id 0x1234", [](ZxWriter& w) { w.putInt(0x1234, 0x12345678); },
       cat({kVersionWord, hex({0x12, 0x34, 0, 1, 0x12, 0x34, 0x56, 0x78})})},
      {"char, id 7", [](ZxWriter& w) { w.putChar(7, '\xE9'); }, cat({kVersionWord, hex({0, 7, 0, 2, 0xE9})})},
      {"bools", [](ZxWriter& w) { w.putBool(3, true), w.putBool(4, false); },
       cat({kVersionWord, hex({0, 3, 0, 6, 1, 0, 4, 0, 6, 0})})},
      {"empty string", [](ZxWriter& w) { w.putString(9, ""); }, cat({kVersionWord, hex({0, 9, 0, 3, 0, 0, 0, 0})})},
      {"nested object",
       [&inner](ZxWriter& w) {
         w.putObject(5, inner);
         w.putInt(6, 1);
       },
       cat({kVersionWord, hex({0, 5, 0, 4, 0, 0, 0x03, 0xE8, 0, 0, 0, 26}),  // class 1000, 26 bytes
            hex({0, 1, 0, 1, 0, 0, 0, 2, 0, 2, 0, 2, 'x', 0, 3, 0, 3, 0, 0, 0, 0, 0, 4, 0, 6, 1}),
            hex({0, 6, 0, 1, 0, 0, 0, 1})})},
  };
  for (const Case& c : cases) EXPECT_EQ(packed(c.body), c.expected) << c.what;
}

TEST(PackBinary, NestedObjectsNestInPlace) {
  // Three levels: the counts of the outer levels include the inner ones.
  Node root;
  root.value = 1;
  root.child = new Node;
  root.child->value = 2;
  root.child->child = new Node;
  root.child->child->value = 3;
  Bytes leaf = hex({0, 1, 0, 1, 0, 0, 0, 3, 0, 3, 0, 1, 0, 0, 0, 0});
  Bytes mid = cat({hex({0, 1, 0, 1, 0, 0, 0, 2, 0, 2, 0, 4, 0, 0, 0x03, 0xEA, 0, 0, 0, 16}), leaf,
                   hex({0, 3, 0, 1, 0, 0, 0, 0})});
  Bytes expected =
      cat({kVersionWord, hex({0, 1, 0, 1, 0, 0, 0, 1, 0, 2, 0, 4, 0, 0, 0x03, 0xEA, 0, 0, 0, 44}), mid,
           hex({0, 3, 0, 1, 0, 0, 0, 0})});
  EXPECT_EQ(bytesOf(root), expected);
  Node back;
  ASSERT_EQ(back.unpack(expected.data(), static_cast<int>(expected.size())), ZxPack::kOk);
  ASSERT_TRUE(back.child && back.child->child);
  EXPECT_EQ(back.child->value, 2);
  EXPECT_EQ(back.child->child->value, 3);
}

TEST(PackBinary, UnpackHeaderResults) {
  struct Case {
    Bytes input;
    int result;
  };
  const Case cases[] = {
      {{}, ZxPack::kTooShort},
      {{0, 0, 1}, ZxPack::kTooShort},
      {{0, 0, 0, 1}, ZxPack::kNoFields},
      {{0, 0, 0, 2}, ZxPack::kBadVersion},
      {{0, 0, 0, 2, 0, 1, 0, 1, 0, 0, 0, 5}, ZxPack::kBadVersion},
      {{0, 0, 0, 1, 0}, ZxPack::kOk},  // a partial header is just the end
  };
  for (const Case& c : cases) {
    Sample s;
    EXPECT_EQ(s.unpack(c.input.data(), static_cast<int>(c.input.size())), c.result) << c.input.size();
  }
  Sample s;
  EXPECT_EQ(s.unpack(nullptr, 0), ZxPack::kTooShort);
}

struct Fields {
  int number;
  char letter;
  std::string name;
  bool flag;
};

Fields fieldsOf(const Sample& s) { return Fields{s.number, s.letter, s.name.c_str(), s.flag}; }

// Every rule of the decoding loop, applied to a Sample preset with
// recognisable values (number 100, letter 'p', name "pre", flag false).
TEST(PackBinary, DecodingLoopRules) {
  struct Case {
    const char* what;
    const char* drops;  // what the decoder reports: "why@offset+bytes", ";"-joined
    Bytes body;         // after the version word
    Fields expected;
  };
  const Bytes number7 = hex({0, 1, 0, 1, 0, 0, 0, 7});
  const Bytes flagOn = hex({0, 4, 0, 6, 1});
  const Case cases[] = {
      {"all fields",
       "",
       cat({number7, hex({0, 2, 0, 2, 'q', 0, 3, 0, 3, 0, 0, 0, 2, 'h', 'i'}), flagOn}),
       {7, 'q', "hi", true}},
      {"any order", "", cat({flagOn, number7}), {7, 'p', "pre", true}},
      {"unknown id, int",
       "field not read@4+8",
       cat({hex({0, 9, 0, 1, 1, 2, 3, 4}), number7}),
       {7, 'p', "pre", false}},
      {"unknown id, char",
       "field not read@4+5",
       cat({hex({0, 9, 0, 2, 'z'}), number7}),
       {7, 'p', "pre", false}},
      {"unknown id, string",
       "field not read@4+10",
       cat({hex({0, 9, 0, 3, 0, 0, 0, 2, 'z', 'z'}), number7}),
       {7, 'p', "pre", false}},
      {"unknown id, object",
       "field not read@4+13",
       cat({hex({0, 9, 0, 4, 0, 0, 0, 77, 0, 0, 0, 1, 0xAA}), number7}),
       {7, 'p', "pre", false}},
      {"unknown id, flag",
       "field not read@4+5",
       cat({hex({0, 9, 0, 6, 1}), number7}),
       {7, 'p', "pre", false}},
      {"known id, other type: skipped",
       "field not read@4+9",
       cat({hex({0, 1, 0, 3, 0, 0, 0, 1, 'x'}), flagOn}),
       {100, 'p', "pre", true}},
      {"type 5 ends the object",
       "unknown field type@9+12",
       cat({flagOn, hex({0, 1, 0, 5}), number7}),
       {100, 'p', "pre", true}},
      {"type 7 ends the object",
       "unknown field type@9+16",
       cat({flagOn, hex({0, 9, 0, 7, 0, 0, 0, 0}), number7}),
       {100, 'p', "pre", true}},
      {"empty string keeps the text",
       "",
       cat({hex({0, 3, 0, 3, 0, 0, 0, 0}), number7}),
       {7, 'p', "pre", false}},
      {"string count beyond the end",
       "bad count@9+9",
       cat({flagOn, hex({0, 3, 0, 3, 0, 0, 0, 9, 'a'})}),
       {100, 'p', "pre", true}},
      {"string count negative",
       "bad count@4+16",
       cat({hex({0, 3, 0, 3, 0xFF, 0xFF, 0xFF, 0xFF}), number7}),
       {100, 'p', "pre", false}},
      {"huge string count",
       "bad count@4+17",
       cat({hex({0, 3, 0, 3, 0x7F, 0xFF, 0xFF, 0xFF, 'a'}), number7}),
       {100, 'p', "pre", false}},
      {"truncated int",
       "field cut short@9+6",
       cat({flagOn, hex({0, 1, 0, 1, 0, 0})}),
       {100, 'p', "pre", true}},
      {"truncated char", "field cut short@9+4", cat({flagOn, hex({0, 2, 0, 2})}), {100, 'p', "pre", true}},
      {"skipped object with negative count",
       "bad count@4+20",
       cat({hex({0, 9, 0, 4, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xF0}), number7}),
       {100, 'p', "pre", false}},
      {"skipped object beyond the end",
       "bad count@4+20",
       cat({hex({0, 9, 0, 4, 0, 0, 0, 1, 0, 0, 1, 0}), number7}),
       {100, 'p', "pre", false}},
      {"skipped string beyond the end",
       "bad count@4+16",
       cat({hex({0, 9, 0, 3, 0, 0, 0, 20}), number7}),
       {100, 'p', "pre", false}},
      {"skipped int truncated", "field cut short@4+5", hex({0, 9, 0, 1, 0}), {100, 'p', "pre", false}},
      {"id 0xFFFF is not id -1's field",
       "field not read@4+8",
       cat({hex({0xFF, 0xFF, 0, 1, 0, 0, 0, 3}), number7}),
       {7, 'p', "pre", false}},
  };
  for (const Case& c : cases) {
    Sample s;
    s.number = 100;
    s.letter = 'p';
    s.name = "pre";
    SCOPED_TRACE(c.what);
    Bytes in = cat({kVersionWord, c.body});
    DropLog log;
    ASSERT_EQ(s.unpack(in.data(), static_cast<int>(in.size()), &log), ZxPack::kOk);
    EXPECT_EQ(log.brief(), c.drops);
    Fields got = fieldsOf(s);
    EXPECT_EQ(got.number, c.expected.number) << c.what;
    EXPECT_EQ(got.letter, c.expected.letter) << c.what;
    EXPECT_EQ(got.name, c.expected.name) << c.what;
    EXPECT_EQ(got.flag, c.expected.flag) << c.what;
  }
}

// Damage inside a nested object ends only that object; damage in its frame
// (class number, count) ends the enclosing one.
TEST(PackBinary, NestedObjectRules) {
  struct Case {
    const char* what;
    const char* drops;  // as in DecodingLoopRules
    Bytes body;
    int head, innerNumber;
    std::string tail;
  };
  const Bytes head5 = hex({0, 1, 0, 1, 0, 0, 0, 5});
  const Bytes tailZ = hex({0, 3, 0, 3, 0, 0, 0, 1, 'z'});
  const Bytes innerOk = hex({0, 2, 0, 4, 0, 0, 0x03, 0xE8, 0, 0, 0, 8, 0, 1, 0, 1, 0, 0, 0, 9});
  const Case cases[] = {
      {"good", "", cat({head5, innerOk, tailZ}), 5, 9, "z"},
      {"wrong class", "wrong class@4+37",
       cat({hex({0, 2, 0, 4, 0, 0, 0x03, 0xE9, 0, 0, 0, 8, 0, 1, 0, 1, 0, 0, 0, 9}), tailZ, head5}), 0, 0,
       ""},
      {"negative count", "bad count@12+21",
       cat({head5, hex({0, 2, 0, 4, 0, 0, 0x03, 0xE8, 0xFF, 0xFF, 0xFF, 0xFF}), tailZ}), 5, 0, ""},
      {"count beyond the end", "bad count@12+21",
       cat({head5, hex({0, 2, 0, 4, 0, 0, 0x03, 0xE8, 0, 0, 0, 99}), tailZ}), 5, 0, ""},
      {"frame truncated", "field cut short@12+7", cat({head5, hex({0, 2, 0, 4, 0, 0, 0x03})}), 5, 0, ""},
      {"damage inside stays inside", "unknown field type@32+4",
       cat({head5, hex({0, 2, 0, 4, 0, 0, 0x03, 0xE8, 0, 0, 0, 12, 0, 1, 0, 1, 0, 0, 0, 9, 0, 4, 0, 5}),
            tailZ}),
       5, 9, "z"},
      {"inner count cannot read past its object", "bad count@24+8",
       cat({head5, hex({0, 2, 0, 4, 0, 0, 0x03, 0xE8, 0, 0, 0, 8, 0, 3, 0, 3, 0, 0, 0, 9}), tailZ}), 5, 0,
       "z"},
  };
  for (const Case& c : cases) {
    Outer o;
    SCOPED_TRACE(c.what);
    Bytes in = cat({kVersionWord, c.body});
    DropLog log;
    ASSERT_EQ(o.unpack(in.data(), static_cast<int>(in.size()), &log), ZxPack::kOk);
    EXPECT_EQ(log.brief(), c.drops);
    EXPECT_EQ(o.head, c.head) << c.what;
    EXPECT_EQ(o.inner.number, c.innerNumber) << c.what;
    EXPECT_EQ(std::string(o.tail.c_str()), c.tail) << c.what;
  }
}

// Every prefix of a good input decodes without harm (each from a heap copy
// of exactly its bytes); each field is either untouched or fully read, and
// fields are read in order. The decoder reports exactly the bytes of a
// field the prefix cuts, from the field's header to the end.
TEST(PackBinary, EveryTruncatedPrefix) {
  Outer full;
  full.head = 0x01020304;
  full.inner.number = -7;
  full.inner.letter = 'k';
  full.inner.name = "inner name";
  full.inner.flag = true;
  full.tail = "the tail";
  Bytes good = bytesOf(full);
  const std::vector<size_t> ends = fieldEnds(good);
  ASSERT_EQ(ends.size(), 4u);  // version word, head, inner, tail
  for (size_t n = 0; n <= good.size(); ++n) {
    SCOPED_TRACE(n);
    Outer o;
    DropLog log;
    int r = unpackPrefix(o, good, n, &log);
    if (n < 4) {
      EXPECT_EQ(r, ZxPack::kTooShort);
      continue;
    }
    EXPECT_EQ(r, n == 4 ? ZxPack::kNoFields : ZxPack::kOk);
    size_t boundary = 4;
    for (size_t e : ends)
      if (e <= n) boundary = e;
    if (n == boundary) {
      EXPECT_TRUE(log.drops.empty()) << log.describe();
    } else {
      ASSERT_EQ(log.drops.size(), 1u) << log.describe();
      EXPECT_EQ(log.drops[0].offset, static_cast<long long>(boundary));
      EXPECT_EQ(log.drops[0].bytes, static_cast<int>(n - boundary));
    }
    EXPECT_TRUE(o.head == 0 || o.head == full.head);
    EXPECT_TRUE(o.inner.name.isEmpty() || o.inner.name == full.inner.name);
    EXPECT_TRUE(o.tail.isEmpty() || o.tail == full.tail);
    if (!o.tail.isEmpty()) {
      EXPECT_EQ(o.inner.name, full.inner.name);
    }
    if (n == good.size()) {
      EXPECT_EQ(o.tail, full.tail);
      EXPECT_EQ(o.inner.number, -7);
      EXPECT_TRUE(o.inner.flag);
    }
  }
}

// Builds a chain of `levels` nested nodes by hand, each with an "after"
// field behind its child. Level k's body is 28 bytes longer than level
// k + 1's (value field, child frame, after field); the innermost is 16.
Bytes nestedChain(int levels) {
  Bytes out = kVersionWord;
  out.reserve(static_cast<size_t>(levels) * 28 + 16);
  for (int k = 0; k + 1 < levels; ++k) {
    uint32_t n = 16u + 28u * static_cast<uint32_t>(levels - k - 2);
    Bytes frame = hex({0, 1, 0, 1, 0, 0, 0, 1, 0, 2, 0, 4, 0, 0, 0x03, 0xEA});
    frame.push_back(n >> 24), frame.push_back(n >> 16), frame.push_back(n >> 8), frame.push_back(n);
    out.insert(out.end(), frame.begin(), frame.end());
  }
  Bytes innermost = hex({0, 1, 0, 1, 0, 0, 0, 1, 0, 3, 0, 1, 0, 0, 0, 1});
  out.insert(out.end(), innermost.begin(), innermost.end());
  Bytes after = hex({0, 3, 0, 1, 0, 0, 0, 1});
  for (int k = 0; k + 1 < levels; ++k) out.insert(out.end(), after.begin(), after.end());
  return out;
}

TEST(PackBinary, NestingDepthIsBounded) {
  // Within the bound everything is read.
  {
    Bytes in = nestedChain(ZxPack::kMaxNesting + 1);
    Node n;
    DropLog log;
    ASSERT_EQ(n.unpack(in.data(), static_cast<int>(in.size()), &log), ZxPack::kOk);
    EXPECT_EQ(n.depth(), ZxPack::kMaxNesting);
    EXPECT_EQ(n.after, 1);
    EXPECT_TRUE(log.drops.empty()) << log.describe();
  }
  // One level deeper: the too-deep object and the rest of its holder go.
  {
    Bytes in = nestedChain(ZxPack::kMaxNesting + 2);
    Node n;
    DropLog log;
    ASSERT_EQ(n.unpack(in.data(), static_cast<int>(in.size()), &log), ZxPack::kOk);
    EXPECT_EQ(n.depth(), ZxPack::kMaxNesting);
    // One report: the deepest holder's child field (header, frame and the
    // innermost body of 16 bytes) and its after field.
    ASSERT_EQ(log.drops.size(), 1u) << log.describe();
    EXPECT_EQ(log.drops[0].why, drop::kTooDeep);
    EXPECT_EQ(log.drops[0].bytes, 12 + 16 + 8);
    const Node* holder = &n;
    while (holder->child && holder->child->value == 1) holder = holder->child;
    EXPECT_EQ(holder->after, 0);  // its rest was dropped
    EXPECT_EQ(n.after, 1);        // the levels above are whole
  }
  // A crafted input of several megabytes returns normally.
  {
    Bytes in = nestedChain(100000);
    Node n;
    ASSERT_EQ(n.unpack(in.data(), static_cast<int>(in.size())), ZxPack::kOk);
    EXPECT_EQ(n.depth(), ZxPack::kMaxNesting);
  }
}

}  // namespace
