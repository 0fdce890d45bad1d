// The strict reading of a job hash package string: its levels and elements
// handed to a TypedJobBuilder as events, so that a package string is read
// with the same keys, types and errors as JSON.
//
// What is accepted is what zxpack writes. A level is "{...}" (a hash) or
// "(...)" (an array) and must end with its own closing bracket; its
// elements are separated by blanks (space, tab, line break) and are either
// bare (no blank, no quote) or enclosed in double quotes, with "\n", "\r",
// "\t", "\"" and "\\" the only escapes. Where the builder takes a nested
// level (a list, a tally, a package, an element of those), an element that
// begins with "{" or "(" once unquoted is one, and is read the same way;
// elsewhere (a text key) it is text. The top is one hash, with nothing but
// blanks around it. MEL's lenient reader takes anything and reads what it
// can; this one refuses an unclosed quote or level, an unknown escape, a
// quote inside a bare element, text after a closing quote, a key without a
// value, a level of blanks only, and whatever the builder refuses.
//
// The text is unescaped in place, each nested level inside the bytes of
// the element that holds it, so reading costs no copy beyond the caller's
// buffer, however deep the quoting goes. Nesting is bounded by the builder.
#pragma once

#include "commands/zx_typed_job_builder.h"

namespace zx {

class StrictPackageReader {
 public:
  // Reads `text` (n bytes, changed in place) into `builder`.
  StrictPackageReader(char* text, int n, TypedJobBuilder& builder) : text_(text), n_(n), builder_(builder) {}
  StrictPackageReader(const StrictPackageReader&) = delete;
  StrictPackageReader& operator=(const StrictPackageReader&) = delete;

  // False when the text or the builder refused it (the builder's error()
  // says why).
  bool read();
  // Where the fault lies, as an offset into the text: the element read when
  // it was refused or the byte at fault, or, inside a nested level (whose
  // bytes have moved), the start of the outermost element holding it.
  int offset() const { return offset_; }

 private:
  bool level(int start, int end, bool nested);
  bool element(int& pos, int end, int& first, int& last, bool nested);
  bool unescape(int& pos, int end, int& write, bool nested);
  bool value(int first, int last);
  bool fail(const char* reason, int at, bool nested);

  char* text_;
  int n_;
  TypedJobBuilder& builder_;
  int offset_ = 0;
  int anchor_ = 0;  // the start of the outermost element of the nested level being read
};

}  // namespace zx
