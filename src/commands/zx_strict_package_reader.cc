// The strict package string reader: levels, elements and escapes, unescaped
// in place and handed to the typed job builder.
#include "commands/zx_strict_package_reader.h"

#include "commands/zx_package_string.h"

namespace zx {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

bool StrictPackageReader::fail(const char* reason, int at, bool nested) {
  offset_ = nested ? anchor_ : at;
  return builder_.refuseHere(reason, true);
}

bool StrictPackageReader::read() {
  int start = 0;
  int end = n_;
  while (start < end && isBlank(text_[start])) ++start;
  while (end > start && isBlank(text_[end - 1])) --end;
  if (start == end) return fail("the input is empty", 0, false);
  if (text_[start] == '(') return fail("a job hash is a hash {...}, not an array", start, false);
  if (text_[start] != '{') return fail("a job hash begins with '{'", start, false);
  return level(start, end, false);
}

// Reads the level text_[start, end), whose first byte is "{" or "(".
bool StrictPackageReader::level(int start, int end, bool nested) {
  const bool hash = text_[start] == '{';
  const bool closed = end - start >= 2 && text_[end - 1] == (hash ? '}' : ')');
  const char* unclosed = hash ? "a hash that '{' opens is not closed by '}' at its end"
                              : "an array that '(' opens is not closed by ')' at its end";
  // The top is refused before it is begun; a nested level once the builder
  // has counted it, so that the path names it.
  if (!closed && !nested) return fail(unclosed, end - 1, nested);
  offset_ = nested ? anchor_ : start;
  if (!(hash ? builder_.beginObject() : builder_.beginArray())) return false;
  if (!closed) return fail(unclosed, end - 1, nested);
  const int inner = end - 1;
  int pos = start + 1;
  while (pos < inner && isBlank(text_[pos])) ++pos;
  // MEL's reader takes "( )" for one empty element, a reader of the text
  // for none: zxpack writes "()" and "(\"\")", never this.
  if (pos == inner && inner > start + 1) return fail("a level that holds blanks only", start, nested);
  bool isKey = hash;
  for (;;) {
    while (pos < inner && isBlank(text_[pos])) ++pos;
    if (pos >= inner) break;
    const int at = pos;
    int first = 0;
    int last = 0;
    if (!element(pos, inner, first, last, nested)) return false;
    offset_ = nested ? anchor_ : at;
    if (isKey) {
      if (!builder_.key(text_ + first, static_cast<size_t>(last - first))) return false;
    } else {
      if (!nested) anchor_ = at;
      if (!value(first, last)) return false;
    }
    if (hash) isKey = !isKey;
  }
  offset_ = nested ? anchor_ : inner;
  return hash ? builder_.endObject() : builder_.endArray();
}

// Reads the element at `pos` (before `end`), unescaping it in place into
// text_[first, last); moves `pos` past it.
bool StrictPackageReader::element(int& pos, int end, int& first, int& last, bool nested) {
  if (text_[pos] == '"') {
    const int quote = pos++;
    int write = pos;
    first = pos;
    for (;;) {
      if (pos >= end) return fail("a quote is not closed", quote, nested);
      const char c = text_[pos];
      if (c == '"') break;
      if (c == '\\') {
        if (!unescape(pos, end, write, nested)) return false;
        continue;
      }
      text_[write++] = c;
      ++pos;
    }
    last = write;
    ++pos;  // the closing quote
    if (pos < end && !isBlank(text_[pos]))
      return fail("text after a closing quote: elements are separated by blanks", pos, nested);
    return true;
  }
  int write = pos;
  first = pos;
  while (pos < end && !isBlank(text_[pos])) {
    const char c = text_[pos];
    if (c == '"') return fail("a quote inside an element: it is written \\\" there", pos, nested);
    if (c == '\\') {
      if (!unescape(pos, end, write, nested)) return false;
      continue;
    }
    text_[write++] = c;
    ++pos;
  }
  last = write;
  return true;
}

bool StrictPackageReader::unescape(int& pos, int end, int& write, bool nested) {
  if (pos + 1 >= end) return fail("a backslash escapes nothing at the end of an element", pos, nested);
  const char c = unescapedByte(text_[pos + 1]);
  if (!c) return fail("an escape other than \\n, \\r, \\t, \\\" and \\\\", pos, nested);
  text_[write++] = c;
  pos += 2;
  return true;
}

// Hands the value text_[first, last) over: a nested level where the builder
// takes one and the value begins with "{" or "(", else a scalar.
bool StrictPackageReader::value(int first, int last) {
  if (last > first && (text_[first] == '{' || text_[first] == '(') && builder_.wantsLevel())
    return level(first, last, true);
  return builder_.token(text_ + first, static_cast<size_t>(last - first));
}

}  // namespace zx
