// Packable lists: golden bytes, the count-then-items decoding, text "item"
// elements, and deep copies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/zx_job_id_list.h"
#include "model/zx_string_list.h"
#include "serial/zx_pack_support.h"

using namespace zx;

namespace {

using Bytes = std::vector<unsigned char>;

using zx::test::bytesOf;

// Turns each item into a std::string in list order so that whole lists compare with one EXPECT_EQ.
// An item for which get(i) returns null shows as "<null>" instead of being dereferenced.
std::vector<std::string> itemsOf(const ZxStringList& l) {
  std::vector<std::string> out;
  for (int i = 0; i < l.count(); ++i) out.push_back(l.get(i) ? l.get(i)->c_str() : "<null>");
  return out;
}

// Gives stored text the single <pack> root element that fromText reads in these tests.
std::string wrapped(const char* text) { return std::string("<pack>\n") + text + "\n</pack>"; }

// Pins the exact bytes of an empty list, a two-string list and a one-record list. The twelve-byte
// heads differ only in their last four bytes, which carry the item count of 0, 2 or 1.
TEST(ZxList, GoldenBytes) {
  ZxStringList empty;
  zx::test::Packed emptyPacked(empty);
  EXPECT_EQ(bytesOf(empty), (Bytes{0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0}));

  ZxStringList strings;
  strings.add("a");
  strings.add("bc");
  zx::test::Packed stringsPacked(strings);
  // Each string follows as its own eight-byte header and then its raw characters, with no
  // terminator: "a" adds one byte and "bc" adds two.
  EXPECT_EQ(bytesOf(strings), (Bytes{0, 0, 0, 1, 0,   1, 0,  1, 0, 0, 0, 2, 0, 10,  0,  3,
                                     0, 0, 0, 1, 'a', 0, 10, 0, 3, 0, 0, 0, 2, 'b', 'c'}));
  EXPECT_EQ(strings.typeId(), 55);
  EXPECT_STREQ(strings.typeName(), "string_list");

  ZxJobIdList ids;
  ids.append(new ZxJobId(12, 3));
  zx::test::Packed idsPacked(ids);
  // The third row is exactly the 16 bytes named above. It holds 12 and 3 from ZxJobId(12, 3).
  EXPECT_EQ(bytesOf(ids), (Bytes{0, 0,  0, 1, 0, 1, 0, 1,  0, 0, 0, 1,   // count 1
                                 0, 10, 0, 4, 0, 0, 0, 19, 0, 0, 0, 16,  // job_id, 16 bytes
                                 0, 1,  0, 1, 0, 0, 0, 12, 0, 2, 0, 1,  0, 0, 0, 3}));
}

// The strings include an empty one and the markup characters &, < and >. Both the binary and the
// text read must bring them back unchanged and in the same order.
TEST(ZxList, RoundTripsKeepOrder) {
  ZxStringList strings;
  for (const char* s : {"first", "", "third & <last>"}) strings.add(s);
  zx::test::Packed stringsPacked(strings);
  ZxStringList back;
  ASSERT_EQ(back.unpack(stringsPacked.data(), stringsPacked.size()), ZxPack::kOk);
  EXPECT_EQ(itemsOf(back), (std::vector<std::string>{"first", "", "third & <last>"}));

  std::string text = wrapped(zx::test::textOf(strings).c_str());
  ZxStringList fromText;
  ASSERT_EQ(fromText.fromText(text.c_str(), static_cast<int>(text.size())), ZxPack::kOk);
  EXPECT_EQ(itemsOf(fromText), itemsOf(back));

  // ZxJobId(1) takes sub id -1, as TextLayout shows for ZxJobId(4). The three ids therefore cover
  // the default, zero and another negative sub id.
  ZxJobIdList ids;
  ids.append(new ZxJobId(1));
  ids.append(new ZxJobId(2, 0));
  ids.append(new ZxJobId(3, -2));
  zx::test::Packed idsPacked(ids);
  ZxJobIdList idsBack;
  ASSERT_EQ(idsBack.unpack(idsPacked.data(), idsPacked.size()), ZxPack::kOk);
  ASSERT_EQ(idsBack.count(), 3);
  text = wrapped(zx::test::textOf(ids).c_str());
  ZxJobIdList idsText;
  ASSERT_EQ(idsText.fromText(text.c_str(), static_cast<int>(text.size())), ZxPack::kOk);
  ASSERT_EQ(idsText.count(), 3);
  // Records are compared by value through operator==, not by pointer, so each decoded id must
  // equal its source.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(*idsBack.get(i), *ids.get(i));
    EXPECT_EQ(*idsText.get(i), *ids.get(i));
  }
}

// A string item is written inline in its <item> element. A record item nests its own object
// element one tab level deeper inside <item>.
TEST(ZxList, TextLayout) {
  ZxStringList strings;
  strings.add("x");
  strings.add("y");
  EXPECT_STREQ(
      zx::test::textOf(strings).c_str(),
      "<version>1</version>\n<object type = 'string_list'>\n\t<item>x</item>\n\t<item>y</item>\n</object>");
  ZxJobIdList ids;
  ids.append(new ZxJobId(4));
  EXPECT_STREQ(zx::test::textOf(ids).c_str(),
               "<version>1</version>\n<object type = 'job_id_list'>\n\t<item>\n\t\t<object type = 'job_id'>\n"
               "\t\t\t<id>4</id>\n\t\t\t<sub_id>-1</sub_id>\n\t\t</object>\n\t</item>\n</object>");
}

// The count only opens the body; the fields decide how many items arrive.
TEST(ZxList, DecodingTakesTheBodyNotTheCount) {
  // Each case pairs a list body with the items that unpack must produce from it.
  struct Case {
    const char* what;
    Bytes body;
    std::vector<std::string> items;
  };
  // One string item holding "a", laid out as the "a" item in GoldenBytes.
  const Bytes itemA = {0, 10, 0, 3, 0, 0, 0, 1, 'a'};
  // Puts in front of the parts the four bytes that open every list form in GoldenBytes.
  auto body = [](std::initializer_list<Bytes> parts) {
    Bytes out{0, 0, 0, 1};
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  // The case names trace the rule. Items are taken only after a count field, and the items that
  // actually follow set the length, so count 5 with one item gives one item. A zero, negative or
  // missing count yields an empty list. A foreign field or a wrongly typed item inside the run
  // becomes an empty item and the run goes on. A damaged item becomes an empty item and stops the
  // list.
  const Case cases[] = {
      {"count 1, two items", body({{0, 1, 0, 1, 0, 0, 0, 1}, itemA, itemA}), {"a", "a"}},
      {"count 5, one item", body({{0, 1, 0, 1, 0, 0, 0, 5}, itemA}), {"a"}},
      {"count 0", body({{0, 1, 0, 1, 0, 0, 0, 0}, itemA}), {}},
      {"count -1", body({{0, 1, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF}, itemA}), {}},
      {"no count", body({itemA}), {}},
      {"other field: empty item",
       body({{0, 1, 0, 1, 0, 0, 0, 2}, {0, 7, 0, 1, 0, 0, 0, 0}, itemA}),
       {"", "a"}},
      {"run of items broken by another field",
       body({{0, 1, 0, 1, 0, 0, 0, 4}, itemA, itemA, {0, 7, 0, 1, 0, 0, 0, 0}, itemA}),
       {"a", "a", "", "a"}},
      {"item id with an int type: empty item, the run goes on",
       body({{0, 1, 0, 1, 0, 0, 0, 3}, itemA, {0, 10, 0, 1, 0, 0, 0, 5}, itemA}),
       {"a", "", "a"}},
      {"damaged item ends the list",
       body({{0, 1, 0, 1, 0, 0, 0, 2}, itemA, {0, 10, 0, 3, 0, 0, 0, 9, 'b'}}),
       {"a", ""}},
  };
  // Every body, damaged ones included, still unpacks as kOk, so only the resulting items show the
  // difference.
  for (const Case& c : cases) {
    ZxStringList l;
    ASSERT_EQ(l.unpack(c.body.data(), static_cast<int>(c.body.size())), ZxPack::kOk) << c.what;
    EXPECT_EQ(itemsOf(l), c.items) << c.what;
  }
}

TEST(ZxList, StringsOfEveryShortLengthPackExactly) {
  // Short texts are written as a fixed block; the bytes after each must
  // still be exactly the next field.
  ZxStringList l;
  // Text grows by one letter after each add, so item n holds exactly the first n letters cycled
  // through the alphabet: n=0 is empty, n=3 is "abc", n=27 is the full alphabet plus "a".
  std::string text;
  for (int n = 0; n <= 40; ++n) {
    l.add(ZxString(text.c_str(), n));
    text += static_cast<char>('a' + n % 26);
  }
  zx::test::Packed lPacked(l);
  ASSERT_GT(lPacked.size(), 0);
  // The count is 41 because n runs from 0 to 40 inclusive.
  Bytes expected = {0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 41};
  for (int n = 0; n <= 40; ++n) {
    // The item length sits in the last header byte. Since n is at most 40, the three higher bytes
    // stay zero.
    expected.insert(expected.end(), {0, 10, 0, 3, 0, 0, 0, static_cast<unsigned char>(n)});
    expected.insert(expected.end(), text.begin(), text.begin() + n);
  }
  EXPECT_EQ(bytesOf(l), expected);
  ZxStringList back;
  ASSERT_EQ(back.unpack(lPacked.data(), lPacked.size()), ZxPack::kOk);
  EXPECT_EQ(itemsOf(back), itemsOf(l));
}

TEST(ZxList, DecodedAndCopiedItemsLiveAndDieWithTheirList) {
  // Decoded items and copies share blocks the list owns; appended items are
  // separate. Every item must be released once, whatever mix the list holds,
  // after sorting, moving, copying and clearing (the sanitizers check).
  ZxStringList source;
  // Every third string (i % 3 == 0) is long, giving 1000 long and 2000 short items. Both storage
  // kinds are therefore mixed through the list.
  for (int i = 0; i < 3000; ++i)
    source.add(i % 3 == 0 ? ZxString("a text longer than the inline buffer ").appendInt(i)
                          : ZxString("s").appendInt(i));
  zx::test::Packed sourcePacked(source);
  ASSERT_GT(sourcePacked.size(), 0);
  ZxStringList decoded;
  // Unpack appends after items already present rather than replacing them. The count is 1 + 3000 +
  // 1 = 3002, decoded index 1 is source item 0, and index 3000 is source item 2999, "s2999".
  decoded.add("appended before");
  ASSERT_EQ(decoded.unpack(sourcePacked.data(), sourcePacked.size()), ZxPack::kOk);
  decoded.add("appended after");
  ASSERT_EQ(decoded.count(), 3002);
  EXPECT_EQ(std::string(decoded.get(1)->c_str()), "a text longer than the inline buffer 0");
  EXPECT_EQ(std::string(decoded.get(3000)->c_str()), "s2999");

  // Sorting interleaves decoded and appended items before the copy, so the copy must handle both
  // kinds wherever they now sit.
  decoded.sort();
  ZxStringList copy(decoded);
  EXPECT_EQ(itemsOf(copy), itemsOf(decoded));
  // Changing an item of the copy must leave decoded untouched, so the copy shares no string with
  // it.
  copy.get(0)->assign("changed");
  EXPECT_NE(itemsOf(copy), itemsOf(decoded));

  ZxStringList moved(std::move(decoded));
  ASSERT_EQ(moved.count(), 3002);
  ZxStringList assigned;
  assigned.add("x");
  // The target already holds "x" and must end up with exactly the moved 3002 items.
  assigned = std::move(moved);
  ASSERT_EQ(assigned.count(), 3002);
  // After clear, unpacking yields exactly the source items, with nothing left over from the
  // earlier contents.
  assigned.clear();
  EXPECT_EQ(assigned.count(), 0);
  // A cleared list takes new items again.
  ASSERT_EQ(assigned.unpack(sourcePacked.data(), sourcePacked.size()), ZxPack::kOk);
  EXPECT_EQ(itemsOf(assigned), itemsOf(source));

  // Records decode into blocks the same way.
  ZxJobIdList ids;
  // The sub ids cycle through 0, 1 and 2, and id i sits at index i, which get(99) checks on the
  // copy.
  for (int i = 0; i < 100; ++i) ids.append(new ZxJobId(i, i % 3));
  zx::test::Packed idsPacked(ids);
  ASSERT_GT(idsPacked.size(), 0);
  ZxJobIdList idsBack;
  ASSERT_EQ(idsBack.unpack(idsPacked.data(), idsPacked.size()), ZxPack::kOk);
  ZxJobIdList idsCopy(idsBack);
  ASSERT_EQ(idsCopy.count(), 100);
  EXPECT_EQ(idsCopy.get(99)->id(), 99);
}

// Each copy path is checked. A copy constructor edit must not reach the source. Copy assignment
// replaces c's own item with b's. String assignment stays independent of later edits to s. A move
// keeps the items.
TEST(ZxList, CopiesAreDeep) {
  ZxJobIdList a;
  a.append(new ZxJobId(7, 1));
  ZxJobIdList b(a);
  b.get(0)->setId(8);
  EXPECT_EQ(a.get(0)->id(), 7);
  ZxJobIdList c;
  c.append(new ZxJobId(1));
  c = b;
  ASSERT_EQ(c.count(), 1);
  EXPECT_EQ(c.get(0)->id(), 8);
  ZxStringList s;
  s.add("k");
  ZxStringList t;
  t = s;
  s.get(0)->assign("changed");
  EXPECT_EQ(itemsOf(t), (std::vector<std::string>{"k"}));
  ZxStringList moved(std::move(t));
  EXPECT_EQ(itemsOf(moved), (std::vector<std::string>{"k"}));
}

}  // namespace
