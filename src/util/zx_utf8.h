// UTF-8 text measured as the systems and people who read it count it: in
// UTF-16 units (what Windows counts in a path's 260 and a user name's 256)
// and in terminal columns (what a table's alignment needs). The library
// keeps names and paths as UTF-8 bytes; a limit compared with the byte
// length refuses a 145-character Japanese path that Windows opens.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zx {

namespace utf8 {

// The code point of the UTF-8 sequence at `s` (n bytes left), with its
// length in `used`; -1 (and `used` 1) for a byte that starts no well-formed
// sequence: a stray continuation byte, an overlong form, a surrogate, a
// value past U+10FFFF or a sequence cut by the end of the text.
int32_t decode(const char* s, size_t n, size_t& used);

// Whether the n bytes at `s` are well-formed UTF-8.
bool valid(const char* s, size_t n);

// The UTF-16 units of the n bytes at `s` (a code point past U+FFFF takes
// two), or -1 when they are not well-formed UTF-8.
int64_t utf16Length(const char* s, size_t n);

// The units a text takes as a Windows wide string, the measure of the
// system's limits (MAX_PATH, a user name's 256): its UTF-16 units, or its
// bytes when it is not UTF-8 (the OS layer then reads it in the ANSI code
// page, a unit per byte).
int64_t wideLength(const char* s, size_t n);

// The columns a terminal gives the text: East Asian wide and fullwidth
// characters take two, combining marks and zero-width characters none,
// control characters none, every other character one. A byte that is not
// UTF-8 takes one (terminals show a replacement mark for it).
int64_t displayWidth(const char* s, size_t n);

}  // namespace utf8

}  // namespace zx
