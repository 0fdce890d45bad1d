// UTF-8 decoding, UTF-16 length and terminal width.
#include "util/zx_utf8.h"

namespace zx {

namespace utf8 {

namespace {

struct Range {
  int32_t first;
  int32_t last;
};

// Characters a terminal draws in no column: combining marks of the common
// scripts, zero-width spaces and joiners, variation selectors.
constexpr Range kZeroWidth[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x0610, 0x061A}, {0x064B, 0x065F},
    {0x0E31, 0x0E31}, {0x0E34, 0x0E3A}, {0x0E47, 0x0E4E}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF},
    {0x200B, 0x200F}, {0x202A, 0x202E}, {0x2060, 0x2064}, {0x20D0, 0x20FF}, {0x302A, 0x302D},
    {0x3099, 0x309A}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0xFEFF, 0xFEFF}, {0xE0100, 0xE01EF},
};

// East Asian wide and fullwidth characters, which take two columns: Hangul
// Jamo, the CJK blocks, Hiragana, Katakana, Hangul syllables, compatibility
// ideographs, fullwidth forms, and the ideographs of planes 2 and 3.
constexpr Range kWide[] = {
    {0x1100, 0x115F}, {0x2E80, 0x303E}, {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},
    {0xA000, 0xA4CF}, {0xA960, 0xA97F}, {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE30, 0xFE4F},
    {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}, {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF}, {0x20000, 0x3FFFD},
};

template <size_t N>
bool within(int32_t c, const Range (&table)[N]) {
  for (const Range& r : table)
    if (c >= r.first && c <= r.last) return true;
  return false;
}

bool continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

int32_t decode(const char* s, size_t n, size_t& used) {
  used = 1;
  if (n == 0) return -1;
  const auto* p = reinterpret_cast<const unsigned char*>(s);
  const unsigned char b0 = p[0];
  if (b0 < 0x80) return b0;
  size_t length = 0;
  int32_t c = 0, lowest = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2, c = b0 & 0x1F, lowest = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3, c = b0 & 0x0F, lowest = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4, c = b0 & 0x07, lowest = 0x10000;
  } else {
    return -1;
  }
  if (n < length) return -1;
  for (size_t i = 1; i < length; ++i) {
    if (!continuation(p[i])) return -1;
    c = (c << 6) | (p[i] & 0x3F);
  }
  if (c < lowest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return -1;
  used = length;
  return c;
}

bool valid(const char* s, size_t n) { return utf16Length(s, n) >= 0; }

int64_t utf16Length(const char* s, size_t n) {
  int64_t units = 0;
  size_t i = 0;
  while (i < n) {
    // Plain ASCII runs need no decoding.
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++units, ++i;
      continue;
    }
    size_t used = 0;
    const int32_t c = decode(s + i, n - i, used);
    if (c < 0) return -1;
    units += c > 0xFFFF ? 2 : 1;
    i += used;
  }
  return units;
}

int64_t wideLength(const char* s, size_t n) {
  const int64_t units = utf16Length(s, n);
  return units >= 0 ? units : static_cast<int64_t>(n);
}

int64_t displayWidth(const char* s, size_t n) {
  int64_t columns = 0;
  size_t i = 0;
  while (i < n) {
    size_t used = 0;
    const int32_t c = decode(s + i, n - i, used);
    i += used;
    if (c < 0) {
      ++columns;
    } else if (c < 0x20 || (c >= 0x7F && c < 0xA0) || within(c, kZeroWidth)) {
      // draws nothing
    } else {
      columns += within(c, kWide) ? 2 : 1;
    }
  }
  return columns;
}

}  // namespace utf8

}  // namespace zx
