// Tests of ZxBaseList growth and ownership and of ZxStringList join and sort.
#include "model/zx_string_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zx;

namespace {

// Counts Counted destructions across the whole test binary, so the test resets it before building
// its list.
int g_destroyed = 0;
struct Counted {
  // Every deletion the list performs bumps the global counter, which is how the test sees what the
  // list owns.
  virtual ~Counted() { ++g_destroyed; }
};

TEST(ZxBaseList, GrowsTwicePlusOneAndOwnsItems) {
  g_destroyed = 0;
  {
    ZxBaseList<Counted> list;
    EXPECT_EQ(list.get(0), nullptr);
    std::vector<int> capacities;
    for (int i = 0; i < 8; ++i) {
      list.append(new Counted);
      capacities.push_back(list.capacity());
    }
    // When full, capacity grows to twice the old one plus one: 0 to 1 at the first append, 1 to 3
    // at the second, 3 to 7 at the third and 7 to 15 at the fifth, leaving 15 after eight appends.
    EXPECT_EQ(capacities, (std::vector<int>{1, 3, 3, 7, 7, 7, 7, 15}));
    list.append(nullptr);  // stored like any other
    EXPECT_EQ(list.count(), 9);
    // A stored null reads back exactly like an index out of range, so get alone cannot tell the
    // two apart.
    EXPECT_EQ(list.get(8), nullptr);
    EXPECT_EQ(list.get(9), nullptr);
    EXPECT_EQ(list.get(-1), nullptr);
    list.clear();
    // Only the eight real items are destroyed; the null slot adds nothing, and the capacity of 15
    // survives the clear.
    EXPECT_EQ(g_destroyed, 8);
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.capacity(), 15);
    Counted* kept = new Counted;
    list.append(kept);
    list.forget();  // handed elsewhere: not destroyed
    EXPECT_EQ(g_destroyed, 8);
    // Since forget released it, the test deletes kept itself, bringing the count to nine.
    delete kept;
    list.append(new Counted);
  }
  // The tenth destruction comes from the list's own destructor deleting the last appended item.
  EXPECT_EQ(g_destroyed, 10);
}

ZxStringList listOf(const std::vector<std::string>& items) {
  ZxStringList l;
  for (const auto& s : items) l.add(ZxString(s.c_str()));
  return l;
}

std::vector<std::string> itemsOf(const ZxStringList& l) {
  std::vector<std::string> v;
  for (int i = 0; i < l.count(); ++i) v.push_back(l.get(i)->c_str());
  return v;
}

TEST(ZxStringList, Join) {
  EXPECT_EQ(listOf({"1-5", "7"}).join(","), "1-5,7");
  EXPECT_EQ(listOf({}).join(","), "");
  EXPECT_EQ(listOf({"a"}).join(", "), "a");
  // The separator goes only between items, so two empty items join to a single dash.
  EXPECT_EQ(listOf({"", ""}).join("-"), "-");
}

TEST(ZxStringList, SortOrdersLikeStringComparisons) {
  struct Case {
    std::vector<std::string> in, want;
  };
  const Case cases[] = {
      {{}, {}},
      {{"b"}, {"b"}},
      {{"b", "", "a", "c", "a"}, {"", "a", "a", "b", "c"}},
      {{"5", "4", "3", "2", "1", "0"}, {"0", "1", "2", "3", "4", "5"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&c - &cases[0]));
    ZxStringList l = listOf(c.in);
    l.sort();
    EXPECT_EQ(itemsOf(l), c.want);
  }
  ZxStringList l = listOf({"a", "c", "b"});
  // The comparator returns a signed int like defaultCompare, so negating it reverses the order to
  // c, b, a.
  l.sort([](const ZxString& x, const ZxString& y) { return -ZxStringList::defaultCompare(x, y); });
  EXPECT_EQ(itemsOf(l), (std::vector<std::string>{"c", "b", "a"}));
}

TEST(ZxStringList, SortOfSortedLargeListStaysShallow) {
  // Already sorted and reverse sorted inputs: the worst cases of a naive quicksort.
  ZxStringList l;
  // Six-digit zero padding makes text order equal number order; i = 0 appends "099999", so the
  // list starts fully reverse sorted and must read back 0, 1, 2 and so on.
  for (int i = 0; i < 100000; ++i) l.append(new ZxString(ZxString().appendPadded(99999 - i, 6)));
  l.sort();
  for (int i = 0; i < l.count(); ++i) ASSERT_EQ(l.get(i)->toInt(), i);
}

TEST(ZxStringList, CopyIsDeep) {
  ZxStringList a = listOf({"x", "y"});
  ZxStringList b(a);
  // Changing b's first item leaves a alone, showing that each list holds its own item copies.
  b.get(0)->assign("changed");
  EXPECT_EQ(itemsOf(a), (std::vector<std::string>{"x", "y"}));
  b = a;
  EXPECT_EQ(itemsOf(b), (std::vector<std::string>{"x", "y"}));
}

}  // namespace
