// Typed job input: telling JSON from package strings, the JSON reader (the
// parser's events handed to the typed job builder), the strict package
// string reader's entry point, modify objects, and the places errors name.
#include "commands/zx_job_input.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

#include "commands/zx_strict_package_reader.h"
#include "commands/zx_typed_job_builder.h"
#include "util/zx_out_of_memory.h"

namespace zx {

namespace {

using json = nlohmann::json;

bool isJsonBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The UTF-8 byte order mark, which the JSON parser skips at the start.
bool startsWithMark(const char* text, size_t n) {
  return n >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
         static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF;
}

// "line L, column C" of the byte at `offset` (n: the end of the text),
// counting lines from 1 at each line feed and columns from 1 in bytes.
ZxString placeText(const char* text, size_t n, size_t offset) {
  if (offset > n) offset = n;
  long long line = 1;
  size_t lineStart = 0;
  for (size_t i = 0; i < offset; ++i)
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  char place[64];
  const int length = std::snprintf(place, sizeof place, "line %lld, column %lld", line,
                                   static_cast<long long>(offset - lineStart) + 1);
  return ZxString(place, length);
}

// The error of a refused input: the builder's, with the place in front
// when it is about a value or a fault of the text.
ZxString errorText(const TypedJobBuilder& builder, const char* text, size_t n, size_t offset) {
  if (!builder.errorAtValue()) return builder.error();
  ZxString out = placeText(text, n, offset);
  return out.append(": ").append(builder.error());
}

// Appends the jobs built to the caller's list. An empty list takes them
// over whole. Otherwise they are appended one by one; should a slot fail
// to grow there, the jobs not appended are released and the answer is
// false (the jobs appended before stay: the list has no way to take its
// last items back).
bool handOver(ZxJobList& built, ZxJobList& jobs) {
  if (jobs.count() == 0) {
    jobs = std::move(built);
    return true;
  }
  const int count = built.count();
  int i = 0;
  for (; i < count; ++i) {
    const int before = jobs.count();
    jobs.append(built.get(i));
    if (jobs.count() == before) break;  // the job was released with the failure
  }
  for (int k = i + 1; k < count; ++k) delete built.get(k);
  built.forget();
  return i == count;
}

// ---- JSON --------------------------------------------------------------------

// Reads the text for the JSON parser and keeps how far it got, so that an
// error found in a value (a number out of range) can name its place.
class TrackedIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  TrackedIterator(const char* at, const char** reached) : at_(at), reached_(reached) {}
  reference operator*() const { return *at_; }
  TrackedIterator& operator++() {
    *reached_ = ++at_;
    return *this;
  }
  TrackedIterator operator++(int) {
    TrackedIterator before = *this;
    ++*this;
    return before;
  }
  bool operator==(const TrackedIterator& other) const { return at_ == other.at_; }
  bool operator!=(const TrackedIterator& other) const { return at_ != other.at_; }

 private:
  const char* at_;
  const char** reached_;
};

bool isNumberByte(char c) {
  return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// The parser's words for a fault of the text, without its own prefix
// ("[json.exception...] parse error at line 1, column 13: syntax error
// while parsing object - ") and the bytes it last read, which need not be
// text; its place is given separately.
std::string faultText(const std::string& what) {
  std::string s = what;
  const size_t column = s.find("column ");
  if (column != std::string::npos) {
    const size_t colon = s.find(": ", column);
    if (colon != std::string::npos) s.erase(0, colon + 2);
  }
  const size_t dash = s.find(" - ");
  if (s.compare(0, 12, "syntax error") == 0 && dash != std::string::npos) s.erase(0, dash + 3);
  // The token the parser last read is the input's own bytes, which may hold
  // "'; expected" themselves: the parser's words after it are found from the
  // end.
  const size_t read = s.find("; last read: '");
  if (read != std::string::npos) {
    const size_t after = s.rfind("'; expected");
    s = after == std::string::npos || after < read + 14 ? s.substr(0, read)
                                                        : s.substr(0, read) + s.substr(after + 1);
  }
  // The reason goes to a terminal: no control byte of the input stays in it.
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return s;
}

// The parser's events, handed to the builder.
class JsonEvents {
 public:
  JsonEvents(TypedJobBuilder& builder, const char* text, size_t n, const char* const* reached)
      : builder_(builder), text_(text), n_(n), reached_(reached) {}

  bool null() { return builder_.null(); }
  bool boolean(bool value) { return builder_.boolean(value); }
  bool number_integer(json::number_integer_t value) { return integer(value); }
  bool number_unsigned(json::number_unsigned_t value) { return integer(value); }
  bool number_float(json::number_float_t, const json::string_t& literal) {
    return numberDone(builder_.number(literal.data(), literal.size()));
  }
  bool string(json::string_t& value) { return builder_.string(value.data(), value.size()); }
  bool binary(json::binary_t&) { return builder_.refuseHere("binary data", true); }
  bool start_object(std::size_t) { return builder_.beginObject(); }
  bool key(json::string_t& name) { return builder_.key(name.data(), name.size()); }
  bool end_object() { return builder_.endObject(); }
  bool start_array(std::size_t) { return builder_.beginArray(); }
  bool end_array() { return builder_.endArray(); }
  bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& fault) {
    if (fault.id == 406) {  // a number too large for a double
      offset_ = numberStart();
      ZxString reason(token.c_str(), static_cast<int>(token.size() < 40 ? token.size() : 40));
      return builder_.refuseHere(reason.append(" is out of range"), true);
    }
    // The position counts the byte at fault (or the end of the text) as read.
    offset_ = position > 0 ? position - 1 : 0;
    const std::string reason = faultText(fault.what());
    return builder_.refuseHere(ZxString(reason.c_str(), static_cast<int>(reason.size())), true);
  }

  size_t offset() const { return offset_; }

 private:
  template <class T>
  bool integer(T value) {
    char digits[24];
    const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, value);
    return numberDone(builder_.number(digits, static_cast<size_t>(r.ptr - digits)));
  }
  bool numberDone(bool ok) {
    if (!ok) offset_ = numberStart();
    return ok;
  }
  // The start of the number just read: the parser has read one byte past
  // it (unless it ends the text).
  size_t numberStart() const {
    size_t at = static_cast<size_t>(*reached_ - text_);
    if (at > n_) at = n_;
    if (at > 0 && !isNumberByte(text_[at - 1])) --at;
    while (at > 0 && isNumberByte(text_[at - 1])) --at;
    return at;
  }

  TypedJobBuilder& builder_;
  const char* text_;
  size_t n_;
  const char* const* reached_;
  size_t offset_ = 0;
};

// Reads JSON into the builder. False, with the reason in `error`, when it
// is refused or memory runs out.
bool readJson(const char* text, size_t n, TypedJobBuilder& builder, ZxString& error) {
  if (n > static_cast<size_t>(INT_MAX)) {
    error = "the input is larger than 2 GiB";
    return false;
  }
  size_t first = startsWithMark(text, n) ? 3 : 0;
  while (first < n && isJsonBlank(text[first])) ++first;
  if (first == n) {
    error = placeText(text, n, n).append(": the input is empty");
    return false;
  }
  oom::Watch watch;
  size_t offset = 0;
  const bool ok = oom::guard(false, [&] {
    const char* reached = text;
    JsonEvents events(builder, text, n, &reached);
    const bool parsed =
        json::sax_parse(TrackedIterator(text, &reached), TrackedIterator(text + n, &reached), &events) &&
        builder.finish();
    offset = events.offset();
    return parsed;
  });
  if (watch.failed()) {
    error = "out of memory";
    return false;
  }
  if (!ok) error = errorText(builder, text, n, offset);
  return ok;
}

bool isWordByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Whether the text after `at` (the "{" of an object) reads as JSON: a
// quoted key and ":", or "}"; a text that ends before that tells is JSON
// cut short. A word and ":" is JSON with its key left unquoted, which the
// JSON reader then names: no key of a job hash holds a ":".
bool objectIsJson(const char* text, size_t n, size_t at) {
  size_t i = at + 1;
  while (i < n && isJsonBlank(text[i])) ++i;
  if (i == n || text[i] == '}') return true;
  if (text[i] != '"') {
    while (i < n && isWordByte(text[i])) ++i;
    while (i < n && isJsonBlank(text[i])) ++i;
    return i < n && text[i] == ':';
  }
  for (++i; i < n && text[i] != '"'; ++i)
    if (text[i] == '\\') ++i;
  if (i >= n) return true;
  for (++i; i < n && isJsonBlank(text[i]); ++i) {
  }
  return i == n || text[i] == ':';
}

// Whether the text is JSON rather than a package string, by its first
// bytes: "{" followed by a quoted key and ":" (or "}"), or anything that
// begins a JSON value other than an object. Other text (a package string,
// or no text at all that either reads) goes to the package string reader.
bool isJson(const char* text, size_t n) {
  size_t i = startsWithMark(text, n) ? 3 : 0;
  while (i < n && isJsonBlank(text[i])) ++i;
  if (i == n) return true;  // empty: either reader refuses it alike
  const char c = text[i];
  if (c == '{') return objectIsJson(text, n, i);
  if (c == '[' || c == '"' || c == '-' || (c >= '0' && c <= '9')) return true;
  for (const char* word : {"true", "false", "null"}) {
    const size_t length = std::strlen(word);
    if (n - i >= length && std::memcmp(text + i, word, length) == 0) return true;
  }
  return false;
}

}  // namespace

bool readJobsJson(const char* text, size_t n, ZxJobList& jobs, ZxString& error) {
  oom::Watch watch;  // the builder's own records included
  TypedJobBuilder builder(TypedJobBuilder::Goal::kJobs, TypedJobBuilder::Words::kJson);
  const bool ok = readJson(text, n, builder, error);
  if (!watch.failed() && !ok) return false;
  if (!watch.failed() && handOver(builder.jobs(), jobs)) return true;
  error = "out of memory";
  return false;
}

bool readJobPackage(const char* text, size_t n, ZxJobList& jobs, ZxString& error) {
  if (n > static_cast<size_t>(INT_MAX)) {
    error = "the input is larger than 2 GiB";
    return false;
  }
  oom::Watch watch;
  TypedJobBuilder builder(TypedJobBuilder::Goal::kJobs, TypedJobBuilder::Words::kPackage);
  bool ok = false;
  size_t offset = 0;
  {
    // The reader unescapes in place: a copy of the text is its one buffer.
    std::unique_ptr<char[]> copy(zxNewArray<char>(n > 0 ? n : 1));
    if (copy) {
      if (n > 0) std::memcpy(copy.get(), text, n);
      StrictPackageReader reader(copy.get(), static_cast<int>(n), builder);
      ok = reader.read() && builder.finish();
      offset = static_cast<size_t>(reader.offset());
    }
  }
  if (watch.failed()) {
    error = "out of memory";
    return false;
  }
  if (!ok) {
    error = errorText(builder, text, n, offset);
    return false;
  }
  if (handOver(builder.jobs(), jobs)) return true;
  error = "out of memory";
  return false;
}

bool readJobs(const char* text, size_t n, ZxJobList& jobs, ZxString& error) {
  return isJson(text, n) ? readJobsJson(text, n, jobs, error) : readJobPackage(text, n, jobs, error);
}

bool readModifyJson(const char* text, size_t n, ZxModifyCommand& request, ZxString& error) {
  oom::Watch watch;
  TypedJobBuilder builder(TypedJobBuilder::Goal::kModify, TypedJobBuilder::Words::kJson);
  // Fields the object does not name keep the request's values.
  builder.modifyJob() = request.job();
  const bool ok = readJson(text, n, builder, error);
  if (watch.failed()) {
    error = "out of memory";
    return false;
  }
  if (!ok) return false;
  request.job() = builder.modifyJob();
  const ZxStringList& names = builder.modifyFields();
  for (int i = 0; i < names.count(); ++i) {
    const ZxString& name = *names.get(i);
    bool known = false;
    for (int k = 0; k < request.fields().count() && !known; ++k)
      known = request.fields().get(k) && request.fields().get(k)->name() == name;
    if (known) continue;
    if (ZxField* field = zxNew<ZxField>(name, '\0')) request.fields().append(field);
  }
  if (!watch.failed()) return true;
  error = "out of memory";
  return false;
}

}  // namespace zx
