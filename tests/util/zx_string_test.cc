// Tests of ZxString: representation, growth sizes, wiping and the operations.
#include "util/zx_string.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <utility>
#include <vector>

using namespace zx;

namespace {

// A default string answers an empty text through a non-null pointer and has no buffer yet
// (capacity 0). charAt(0) on it reads 0 instead of failing.
TEST(ZxString, DefaultIsEmptyAndNeverNull) {
  ZxString s;
  ASSERT_NE(s.c_str(), nullptr);
  EXPECT_STREQ(s.c_str(), "");
  EXPECT_EQ(s.length(), 0);
  EXPECT_EQ(s.capacity(), 0);
  EXPECT_EQ(s.charAt(0), 0);
  EXPECT_EQ(s.typeId(), 72);
}

// The capacities asserted here only change when the needed length plus its NUL exceeds the current
// capacity. For c: 15 characters give 64, 25 characters (26 bytes) still fit in 64, and 65
// characters (66 bytes) force 4*65+4 = 264.
TEST(ZxString, GrowthSizes) {
  ZxString a;
  a.append('x');
  EXPECT_EQ(a.capacity(), 16);  // max(16, 4*0+8)
  ZxString b;
  b.assign("abcdefghijklmnopqrst");  // 20 characters
  EXPECT_EQ(b.capacity(), 84);       // 4*20+4
  b.clear();
  EXPECT_EQ(b.capacity(), 84);  // clear keeps the buffer
  EXPECT_EQ(b.length(), 0);
  ZxString c("0123456789abcde");  // 15 + NUL fits 16... 4*15+4 = 64
  EXPECT_EQ(c.capacity(), 64);
  c.append("0123456789", 10);  // 25 needed + NUL > 64? no: fits
  EXPECT_EQ(c.capacity(), 64);
  c.append(std::string(40, 'z').c_str());  // 65 + NUL > 64: 4*65+4
  EXPECT_EQ(c.capacity(), 264);
  EXPECT_EQ(c.length(), 65);
  ZxString d;
  d.assign("");  // an empty text still gets a buffer
  EXPECT_EQ(d.capacity(), 16);
  ZxString e;
  e.assign("abc", 0);  // zero bytes: clear, no buffer
  EXPECT_EQ(e.capacity(), 0);
}

// Shared by the wiping tests through the release observer. Each of those tests clears it first, so
// entries from an earlier test never count.
std::vector<std::vector<char>> g_released;
// Copies `size` bytes at release time, so the contents can still be checked after the buffer
// itself has been freed.
void recordRelease(const char* buffer, int size) { g_released.emplace_back(buffer, buffer + size); }

// Exactly two releases are expected, the first buffer given up when the text grows and the final
// one at destruction, and every byte of both must be zero.
TEST(ZxString, SecureStringsWipeEveryReleasedBuffer) {
  g_released.clear();
  ZxString::setReleaseObserver(recordRelease);
  {
    ZxString s;
    s.setSecure(true);
    s.assign("secret");
    s.append("-more-secret-text-that-grows-the-buffer");  // growth releases the first buffer
  }                                                       // destruction releases the second
  // The observer is removed before the assertions, so a failing ASSERT that returns early cannot
  // leave it installed for later tests.
  ZxString::setReleaseObserver(nullptr);
  ASSERT_EQ(g_released.size(), 2u);
  for (const auto& buf : g_released)
    for (char c : buf) EXPECT_EQ(c, 0);
}

// The counterpart of the secure case: a plain string's buffer reaches the observer with its text
// still in it.
TEST(ZxString, PlainStringsAreNotWiped) {
  g_released.clear();
  ZxString::setReleaseObserver(recordRelease);
  { ZxString s("visible"); }
  ZxString::setReleaseObserver(nullptr);
  ASSERT_EQ(g_released.size(), 1u);
  // Only the first 7 bytes are compared, because the released buffer is the whole capacity and not
  // just the text.
  EXPECT_EQ(std::memcmp(g_released[0].data(), "visible", 7), 0);
}

// Covers aliasing: assigning or appending a pointer into the string's own buffer must read the
// source before the buffer is rewritten or reallocated.
TEST(ZxString, AssignFromOwnBufferIsNoOpAndCopyTakesSecureFlag) {
  ZxString s("hello");
  s.assign(s.c_str());
  EXPECT_EQ(s, "hello");
  s.assign(s.c_str() + 1);  // inside the buffer: copied safely
  EXPECT_EQ(s, "ello");
  s.append(s.c_str(), s.length());  // append of itself
  EXPECT_EQ(s, "elloello");
  ZxString secret("pw");
  secret.setSecure(true);
  ZxString copy;
  // Copy assignment must carry the secure flag, so that the copy's buffer is also wiped on
  // release.
  copy = secret;
  EXPECT_TRUE(copy.isSecure());
  EXPECT_EQ(copy, "pw");
}

// The length counts the embedded NUL, while c_str() readers stop at it.
TEST(ZxString, EmbeddedNulCountsInLength) {
  ZxString s("ab");
  s.append('\0');
  EXPECT_EQ(s.length(), 3);
  EXPECT_STREQ(s.c_str(), "ab");
}

// The padding width includes the sign ("-7" at width 4 gives "-007"), the fill character defaults
// to '0', and a number wider than the width is not cut. appendHexByte keeps only the low byte, so
// 0x1ff gives "FF".
TEST(ZxString, Formatting) {
  struct Case {
    ZxString got;
    const char* want;
  };
  Case cases[] = {
      {ZxString(42), "42"},
      {ZxString(-7), "-7"},
      {ZxString(1.5f), "1.500000"},
      {ZxString().appendPadded(7, 3), "007"},
      {ZxString().appendPadded(-7, 4), "-007"},
      {ZxString().appendPadded(-7, 4, ' '), "  -7"},
      {ZxString().appendPadded(12345, 3, '0'), "12345"},
      {ZxString().appendHexByte(171), "AB"},
      {ZxString().appendHexByte(0x1ff), "FF"},
      {ZxString("a").appendInt(INT_MIN), "a-2147483648"},
  };
  for (const auto& c : cases) EXPECT_STREQ(c.got.c_str(), c.want);
}

// Each row gives the expected answer of all five readers for one text. The hex rows treat every
// non-hex character as a zero digit: "1.2.3" gives 0x10203 and "1G" gives 0x10. hexByte reads just
// the first two characters that way: "1.0" gives 0x10.
TEST(ZxString, Conversions) {
  struct Case {
    const char* text;
    int toInt;
    unsigned hexValue, hexByte;
    bool isInteger, isNumber;
  };
  const Case cases[] = {
      {"", 0, 0, 0, false, false},      {"-", 0, 0, 0, true, true},
      {"007", 7, 7, 0, true, true},     {"+1", 1, 1, 1, false, true},
      {"1.0", 1, 256, 16, false, true}, {".5", 0, 5, 5, false, true},
      {"+1.", 1, 16, 1, false, true},   {"1.2.3", 1, 0x10203, 16, false, false},
      {"1G", 1, 16, 16, false, false},  {"ff", 0, 255, 255, false, false},
      {"a", 0, 10, 10, false, false},   {"-12x", -12, 0x12 << 4, 1, false, false},
  };
  for (const auto& c : cases) {
    ZxString s(c.text);
    EXPECT_EQ(s.toInt(), c.toInt) << c.text;
    EXPECT_EQ(s.hexValue(), c.hexValue) << c.text;
    EXPECT_EQ(s.hexByte(), c.hexByte) << c.text;
    EXPECT_EQ(s.isInteger(), c.isInteger) << c.text;
    EXPECT_EQ(s.isNumber(), c.isNumber) << c.text;
  }
  // Numbers beyond the int range saturate instead of wrapping to the other sign.
  const std::pair<const char*, int> bounds[] = {
      {"2147483647", INT_MAX},  {"2147483648", INT_MAX},  {"99999999999999999999", INT_MAX},
      {"-2147483648", INT_MIN}, {"-2147483649", INT_MIN}, {"4294967297", INT_MAX},
  };
  // Out-of-range texts clamp to INT_MAX or INT_MIN. "4294967297" (2^32+1) must not wrap around to
  // 1.
  for (const auto& b : bounds) EXPECT_EQ(ZxString(b.first).toInt(), b.second) << b.first;
  EXPECT_FLOAT_EQ(ZxString("2.5").toFloat(), 2.5f);
  // An empty string reads as 0.0 rather than failing.
  EXPECT_FLOAT_EQ(ZxString().toFloat(), 0.0f);
}

// Searching for an empty string always succeeds. A needle longer than the text never matches.
TEST(ZxString, Searching) {
  ZxString s("a b\tc");
  EXPECT_TRUE(s.contains('b'));
  EXPECT_FALSE(s.contains('z'));
  // An empty needle is contained in any string.
  EXPECT_TRUE(s.contains(ZxString()));
  EXPECT_TRUE(s.contains(ZxString("b\tc")));
  EXPECT_FALSE(s.contains(ZxString("a b\tc!")));
  EXPECT_TRUE(s.hasWhitespace());
  EXPECT_FALSE(s.hasLineBreak());
  EXPECT_TRUE(ZxString("x\ry").hasLineBreak());
  EXPECT_FALSE(ZxString("xy").hasWhitespace());
}

// Replacement is left to right and does not overlap: "aaa" with "aa" becomes "ba". An empty `from`
// leaves the text unchanged instead of looping.
TEST(ZxString, ReplaceAllAndPrintable) {
  struct Case {
    const char *text, *from, *to, *want;
  };
  const Case cases[] = {
      {"aaa", "aa", "b", "ba"}, {"abcabc", "b", "", "acac"},     {"abc", "", "x", "abc"},
      {"", "a", "b", ""},       {"a.b.c", ".", "::", "a::b::c"},
  };
  for (const auto& c : cases) EXPECT_EQ(ZxString(c.text).replaceAll(c.from, c.to), c.want) << c.text;
  const char raw[] = "ok\x01\t\r\n\x7f\x80\xff!";
  // The explicit length (sizeof raw - 1) excludes the literal's own NUL. printable() keeps visible
  // ASCII plus tab, CR and LF, and drops the other control bytes, 0x7f and bytes of 0x80 and
  // above.
  EXPECT_EQ(ZxString(raw, sizeof raw - 1).printable(), "ok\t\r\n!");
}

// compare() answers exactly -1, 0 or 1, and the empty string sorts before any non-empty one.
TEST(ZxString, Comparisons) {
  ZxString empty, a("a"), b("b"), abc("abc"), ABC("ABC");
  EXPECT_TRUE(empty == ZxString(""));
  EXPECT_TRUE(empty < a);
  EXPECT_FALSE(a < empty);
  EXPECT_FALSE(empty < empty);
  EXPECT_TRUE(a < b);
  EXPECT_TRUE(b > a);
  EXPECT_FALSE(a > a);
  EXPECT_TRUE(a <= a);
  EXPECT_TRUE(a >= a);
  EXPECT_TRUE(abc.equals(ABC, 1));
  EXPECT_FALSE(abc.equals(ABC, 0));
  EXPECT_FALSE(abc.equals(abc, 2));
  EXPECT_TRUE(empty.equals(empty, 7));
  EXPECT_FALSE(abc == ABC);
  EXPECT_EQ(empty.compare(empty), 0);
  EXPECT_EQ(a.compare(empty), 1);
  EXPECT_EQ(empty.compare(a), -1);
  EXPECT_EQ(a.compare(b), -1);
  EXPECT_EQ(b.compare(a), 1);
}

// Out-of-range reads give 0 and out-of-range writes are ignored. duplicate() returns a new[]
// buffer (a non-null empty text for an empty string), which the caller must free with delete[].
TEST(ZxString, CharAccessAndDuplicate) {
  ZxString s("abc");
  EXPECT_EQ(s.charAt(-1), 0);
  EXPECT_EQ(s.charAt(3), 0);
  s.setCharAt(1, 'X');
  s.setCharAt(5, 'Y');
  EXPECT_EQ(s, "aXc");
  char* d = s.duplicate();
  EXPECT_STREQ(d, "aXc");
  delete[] d;
  char* e = ZxString().duplicate();
  EXPECT_STREQ(e, "");
  delete[] e;
}

}  // namespace
