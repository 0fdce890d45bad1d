// writeJobsJson(): the fields of each job (commands/zx_job_fields.h) written
// as JSON text straight away, with no tree and no job hash in between.
#include "commands/zx_jobs_json.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "commands/zx_job_fields.h"
#include "commands/zx_package_tree.h"

namespace zx {

namespace {

// Writes `seconds` (Unix time) as "2026-12-14T03:12:58+00:00" into the 25
// chars at `out`: the civil date by the proleptic Gregorian calendar's
// 400-year cycles, digits written by hand (an answer of a million work
// items writes two million times).
constexpr size_t kIsoTimeLength = 25;
void writeIsoTime(int64_t seconds, char* out) {
  int64_t days = seconds / 86400;
  int64_t rest = seconds % 86400;
  if (rest < 0) rest += 86400, --days;
  const int64_t z = days + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const int64_t month = mp < 10 ? mp + 3 : mp - 9;
  int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  // A ZxTime holds 32 bits of seconds after 2000: years 1931 to 2068.
  if (year < 0) year = 0;
  if (year > 9999) year = 9999;
  auto two = [](char* p, int64_t v) {
    p[0] = static_cast<char>('0' + v / 10);
    p[1] = static_cast<char>('0' + v % 10);
  };
  two(out, year / 100);
  two(out + 2, year % 100);
  out[4] = '-';
  two(out + 5, month);
  out[7] = '-';
  two(out + 8, day);
  out[10] = 'T';
  two(out + 11, rest / 3600);
  out[13] = ':';
  two(out + 14, rest % 3600 / 60);
  out[16] = ':';
  two(out + 17, rest % 60);
  std::memcpy(out + 19, "+00:00", 6);
}

// The output text: written into a buffer that goes out in pieces of about
// 1 MiB. Every piece of text first reserves room for the most it can need,
// then is written with plain pointer moves.
class JsonText {
 public:
  JsonText(ZxTextOut& out, bool pretty) : out_(out), buffer_(kPiece * 2), pretty_(pretty) {}

  void add(char c) {
    *room(1) = c;
    ++used_;
  }
  void add(const char* s, size_t n) {
    std::memcpy(room(n), s, n);
    used_ += n;
  }
  // A line end and the indentation of `depth` levels (nothing on one line).
  void newline(int depth) {
    if (!pretty_) return;
    const size_t n = static_cast<size_t>(depth) * 2;
    char* p = room(n + 1);
    *p = '\n';
    std::memset(p + 1, ' ', n);
    used_ += n + 1;
  }
  void number(long long value) {
    char* p = room(24);
    used_ += static_cast<size_t>(std::to_chars(p, p + 24, value).ptr - p);
  }
  // A key that needs no escape (a literal of the job fields) and ": "
  // (":" on one line).
  void key(const char* key, size_t n) {
    char* p = room(n + 4);
    p[0] = '"';
    std::memcpy(p + 1, key, n);
    std::memcpy(p + 1 + n, "\": ", 3);
    used_ += n + (pretty_ ? 4 : 3);
  }
  // ": " between a key written as a string and its value.
  void colon() { pretty_ ? add(": ", 2) : add(':'); }
  void string(const char* bytes, int n);

  // Sends the buffer on once it holds a piece; flush() sends the rest.
  void ship() {
    if (used_ >= kPiece) flush();
  }
  void flush() {
    if (used_ > 0 && ok_ && !out_.write(buffer_.data(), used_)) ok_ = false;
    used_ = 0;
  }
  bool ok() const { return ok_; }

 private:
  static constexpr size_t kPiece = 1 << 20;
  static constexpr int kSlice = 1 << 16;

  // Room for n more bytes at the end of the text.
  char* room(size_t n) {
    if (used_ + n > buffer_.size()) {
      flush();
      if (n > buffer_.size()) buffer_.resize(n);
    }
    return &buffer_[used_];
  }

  ZxTextOut& out_;
  std::vector<char> buffer_;
  size_t used_ = 0;
  bool ok_ = true;
  bool pretty_;
};

// The length of the UTF-8 sequence at p (n bytes left), 0 when it is not
// one: no overlong form, no surrogate, nothing above U+10FFFF.
int utf8Length(const unsigned char* p, int n) {
  const unsigned char c = p[0];
  int length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the bounds of the second byte
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    if (c == 0xE0) low = 0xA0;
    if (c == 0xED) high = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (n < length || p[1] < low || p[1] > high) return 0;
  for (int i = 2; i < length; ++i)
    if (p[i] < 0x80 || p[i] > 0xBF) return 0;
  return length;
}

// Whether a byte goes out as it is inside a JSON string: printable ASCII
// other than the quote and the backslash.
struct PlainBytes {
  bool plain[256] = {};
  PlainBytes() {
    for (int c = 0x20; c < 0x80; ++c) plain[c] = c != '"' && c != '\\';
  }
};
const PlainBytes kPlain;

void JsonText::string(const char* bytes, int n) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
  add('"');
  int i = 0;
  while (i < n) {
    // A long text goes in slices, each with room for the most it can need:
    // six bytes out for one in (\u00XX), and a character begun at the
    // slice's end may run three bytes past it.
    const int end = n - i > kSlice ? i + kSlice : n;
    char* out = room(static_cast<size_t>(end - i) * 6 + 8);
    char* const start = out;
    while (i < end) {
      const unsigned char c = p[i];
      if (kPlain.plain[c]) {
        *out++ = static_cast<char>(c);
        ++i;
        continue;
      }
      if (c >= 0x80) {
        const int length = utf8Length(p + i, n - i);
        if (length > 0) {
          std::memcpy(out, bytes + i, static_cast<size_t>(length));
          out += length;
          i += length;
        } else {
          std::memcpy(out, "\xEF\xBF\xBD", 3);  // U+FFFD for a byte that starts no character
          out += 3;
          ++i;
        }
        continue;
      }
      *out++ = '\\';
      switch (c) {
        case '"':
        case '\\':
          *out++ = static_cast<char>(c);
          break;
        case '\n':
          *out++ = 'n';
          break;
        case '\r':
          *out++ = 'r';
          break;
        case '\t':
          *out++ = 't';
          break;
        case '\b':
          *out++ = 'b';
          break;
        case '\f':
          *out++ = 'f';
          break;
        default: {
          static const char kHex[] = "0123456789abcdef";
          const char escape[5] = {'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
          std::memcpy(out, escape, 5);
          out += 5;
        }
      }
      ++i;
    }
    used_ += static_cast<size_t>(out - start);
  }
  add('"');
}

// One array or object being written: its opening bracket at once, a comma
// and a new line before each element after the first, and its closing
// bracket on a line of its own (right after the opening one when empty).
class Container {
 public:
  Container(JsonText& out, int depth, char open, char close) : out_(out), depth_(depth), close_(close) {
    out_.add(open);
  }
  Container(const Container&) = delete;
  Container& operator=(const Container&) = delete;
  ~Container() {
    if (!empty_) out_.newline(depth_);
    out_.add(close_);
  }
  // Starts the next element; answers its depth.
  int next() {
    if (!empty_) out_.add(',');
    empty_ = false;
    out_.newline(depth_ + 1);
    return depth_ + 1;
  }
  // Starts the next member of an object with its key.
  int member(const char* key, int n) {
    const int depth = next();
    out_.string(key, n);
    out_.colon();
    return depth;
  }
  // The same for a key that needs no escape.
  int plainMember(const char* key, size_t n) {
    const int depth = next();
    out_.key(key, n);
    return depth;
  }

 private:
  JsonText& out_;
  int depth_;
  char close_;
  bool empty_ = true;
};

// A package tree as a JSON value: a node with children an object when one
// of them has a name (an unnamed one gives the key ""), else an array; a
// node without children a string, its value.
void treeJson(JsonText& out, const PackageNode* node, int depth) {
  const int n = node->childCount();
  if (n == 0) {
    out.string(node->value(), node->valueLength());
    return;
  }
  bool named = false;
  for (int i = 0; i < n && !named; ++i) named = node->childAt(i)->hasName();
  Container level(out, depth, named ? '{' : '[', named ? '}' : ']');
  for (int i = 0; i < n; ++i) {
    const PackageNode* child = node->childAt(i);
    treeJson(out, child, named ? level.member(child->name(), child->nameLength()) : level.next());
  }
}

struct NodeRelease {
  void operator()(PackageNode* node) const { PackageNode::release(node); }
};

// The fields of a record (commands/zx_job_fields.h) as the members of one
// JSON object.
class ObjectVisitor {
 public:
  static constexpr bool kTimes = true;

  ObjectVisitor(JsonText& out, int depth) : out_(out), object_(out, depth, '{', '}') {}

  void time(const char* key, const ZxTime& value) {
    member(key);
    if (!value.isSet()) {
      out_.add("null", 4);
      return;
    }
    char text[kIsoTimeLength];
    writeIsoTime(value.toUnix(), text);
    out_.string(text, static_cast<int>(sizeof text));
  }

  void number(const char* key, long long value) {
    member(key);
    out_.number(value);
  }
  void text(const char* key, const ZxString& value) {
    member(key);
    out_.string(value.c_str(), value.length());
  }
  void text(const char* key, const char* value) {
    member(key);
    out_.string(value, static_cast<int>(std::strlen(value)));
  }
  // A package as its JSON value: "" when there is none.
  void package(const char* key, const ZxString& compact) {
    const int depth = member(key);
    std::unique_ptr<PackageNode, NodeRelease> tree(compact.isEmpty() ? nullptr : readCompact(compact));
    if (tree)
      treeJson(out_, tree.get(), depth);
    else
      out_.string("", 0);
  }
  template <class F>
  void hash(const char* key, F&& fill) {
    ObjectVisitor nested(out_, member(key));
    fill(nested);
  }

  class ListVisitor {
   public:
    ListVisitor(JsonText& out, int depth) : out_(out), array_(out, depth, '[', ']') {}
    template <class F>
    void item(F&& fill) {
      ObjectVisitor nested(out_, array_.next());
      fill(nested);
      out_.ship();
    }

   private:
    JsonText& out_;
    Container array_;
  };
  template <class F>
  void list(const char* key, F&& fill) {
    ListVisitor nested(out_, member(key));
    fill(nested);
  }

 private:
  int member(const char* key) { return object_.plainMember(key, std::strlen(key)); }

  JsonText& out_;
  Container object_;
};

// The jobs get(0) to get(count - 1) as a JSON array.
template <class Get>
bool writeJobs(Get get, int count, ZxTextOut& out, bool pretty) {
  JsonText text(out, pretty);
  {
    Container list(text, 0, '[', ']');
    for (int i = 0; i < count; ++i) {
      ZxJob* job = get(i);
      if (!job) continue;
      {
        ObjectVisitor object(text, list.next());
        jobfields::visitJob(*job, object);
      }
      // What was written is not needed again: a large answer shrinks as it goes.
      job->agenda().clear();
      job->subjobs().clear();
      text.ship();
    }
  }
  if (pretty) text.add('\n');
  text.flush();
  return text.ok();
}

}  // namespace

std::string isoTimeText(const ZxTime& time) {
  if (!time.isSet()) return std::string();
  char text[kIsoTimeLength];
  writeIsoTime(time.toUnix(), text);
  return std::string(text, sizeof text);
}

bool writeJobsJson(ZxJobList& jobs, ZxTextOut& out, bool pretty) {
  return writeJobs([&](int i) { return jobs.get(i); }, jobs.count(), out, pretty);
}

bool writeJobsJson(ZxJob* const* jobs, int count, ZxTextOut& out, bool pretty) {
  return writeJobs([&](int i) { return jobs[i]; }, count, out, pretty);
}

bool writeWorkJson(const ZxWorkList& agenda, ZxTextOut& out, bool pretty) {
  JsonText text(out, pretty);
  {
    Container list(text, 0, '[', ']');
    for (int i = 0; i < agenda.count(); ++i) {
      const ZxWork* work = agenda.get(i);
      if (!work) continue;
      {
        ObjectVisitor object(text, list.next());
        jobfields::visitWork(*work, object);
      }
      text.ship();
    }
  }
  if (pretty) text.add('\n');
  text.flush();
  return text.ok();
}

struct JsonArrayOut::Impl {
  Impl(ZxTextOut& out) : text(out, false), array(new Container(text, 0, '[', ']')) {}
  JsonText text;
  std::unique_ptr<Container> array;
};

JsonArrayOut::JsonArrayOut(ZxTextOut& out) : impl_(new Impl(out)) {}

JsonArrayOut::~JsonArrayOut() = default;

void JsonArrayOut::text(const char* bytes, int n) {
  impl_->array->next();
  impl_->text.string(bytes, n);
  impl_->text.ship();
}

void JsonArrayOut::package(const ZxString& compact) {
  const int depth = impl_->array->next();
  std::unique_ptr<PackageNode, NodeRelease> tree(compact.isEmpty() ? nullptr : readCompact(compact));
  if (tree)
    treeJson(impl_->text, tree.get(), depth);
  else
    impl_->text.string("", 0);
  impl_->text.ship();
}

bool JsonArrayOut::finish() {
  impl_->array.reset();  // the closing bracket
  impl_->text.flush();
  return impl_->text.ok();
}

}  // namespace zx
