// UTF-8 measures: well-formedness, UTF-16 length, the wide-string length
// the system limits use, and terminal columns.
#include "util/zx_utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace zx;

TEST(Utf8, LengthsAndWidthsOfATableOfTexts) {
  struct Case {
    std::string text;
    int64_t utf16;    // -1: not UTF-8
    int64_t wide;     // what the system limits count
    int64_t columns;  // what a terminal gives it
  };
  const Case cases[] = {
      {"", 0, 0, 0},
      {"shot10", 6, 6, 6},
      {"\xC3\x9C"
       "bung",
       5, 5, 5},                              // Übung
      {"\xE6\x97\xA5\xE6\x9C\xAC", 2, 2, 4},  // 日本: wide
      {"\xF0\x9F\x8E\xAC", 2, 2, 2},          // U+1F3AC, two UTF-16 units
      {"e\xCC\x81", 2, 2, 1},                 // e and a combining accent
      {"\xEF\xBD\x81", 1, 1, 2},              // fullwidth a
      {"a\tb", 3, 3, 2},                      // a control draws nothing
      {"\xC3", -1, 1, 1},                     // cut sequence
      {"\x80x", -1, 2, 2},                    // stray continuation
      {"\xC0\xAF", -1, 2, 2},                 // overlong "/"
      {"\xED\xA0\x80", -1, 3, 3},             // a surrogate
      {"\xF4\x90\x80\x80", -1, 4, 4},         // past U+10FFFF
      {std::string("a\0b", 3), 3, 3, 2},      // NUL is a character
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(utf8::utf16Length(c.text.data(), c.text.size()), c.utf16);
    EXPECT_EQ(utf8::valid(c.text.data(), c.text.size()), c.utf16 >= 0);
    EXPECT_EQ(utf8::wideLength(c.text.data(), c.text.size()), c.wide);
    EXPECT_EQ(utf8::displayWidth(c.text.data(), c.text.size()), c.columns);
  }
}

TEST(Utf8, DecodeNamesTheCodePointAndItsLength) {
  size_t used = 0;
  EXPECT_EQ(utf8::decode("\xE6\x97\xA5", 3, used), 0x65E5);
  EXPECT_EQ(used, 3u);
  // A sequence cut by the end of what is left is not read past it.
  EXPECT_EQ(utf8::decode("\xE6\x97", 2, used), -1);
  EXPECT_EQ(used, 1u);
  EXPECT_EQ(utf8::decode("", 0, used), -1);
}

}  // namespace
