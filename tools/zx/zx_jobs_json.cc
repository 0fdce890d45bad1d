// writeJobsJson(): the job hashes read one level at a time and written as
// JSON text straight away, with no tree in between.
#include "zx_jobs_json.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "plugin/zx_job_hash.h"
#include "plugin/zx_package_string.h"
#include "plugin/zx_package_tree.h"

namespace {

// The output text: appended to a buffer that goes out in pieces.
class JsonText {
 public:
  explicit JsonText(std::FILE* out) : out_(out) { text_.reserve(kPiece + kPiece / 4); }

  void add(char c) { text_.push_back(c); }
  void add(const char* s, size_t n) { text_.append(s, n); }
  // A line end and the indentation of `depth` levels.
  void newline(int depth) {
    text_.push_back('\n');
    text_.append(static_cast<size_t>(depth) * 2, ' ');
  }
  void number(long long value) {
    char digits[24];
    const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, value);
    text_.append(digits, static_cast<size_t>(r.ptr - digits));
  }
  void string(const char* bytes, int n);

  // Sends the buffer on once it holds a piece; flush() sends the rest.
  void ship() {
    if (text_.size() >= kPiece) flush();
  }
  void flush() {
    if (!text_.empty() && std::fwrite(text_.data(), 1, text_.size(), out_) != text_.size()) ok_ = false;
    text_.clear();
  }
  bool ok() const { return ok_; }

 private:
  static constexpr size_t kPiece = 1 << 20;
  std::FILE* out_;
  std::string text_;
  bool ok_ = true;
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

void JsonText::string(const char* bytes, int n) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
  text_.push_back('"');
  int i = 0;
  while (i < n) {
    // A run that needs no escape goes out whole.
    int run = i;
    while (run < n && p[run] >= 0x20 && p[run] < 0x80 && p[run] != '"' && p[run] != '\\') ++run;
    text_.append(bytes + i, static_cast<size_t>(run - i));
    i = run;
    if (i == n) break;
    const unsigned char c = p[i];
    if (c >= 0x80) {
      const int length = utf8Length(p + i, n - i);
      if (length > 0) {
        text_.append(bytes + i, static_cast<size_t>(length));
        i += length;
      } else {
        text_.append("\xEF\xBF\xBD");  // U+FFFD for a byte that starts no character
        ++i;
      }
      continue;
    }
    switch (c) {
      case '"':
        text_.append("\\\"");
        break;
      case '\\':
        text_.append("\\\\");
        break;
      case '\n':
        text_.append("\\n");
        break;
      case '\r':
        text_.append("\\r");
        break;
      case '\t':
        text_.append("\\t");
        break;
      case '\b':
        text_.append("\\b");
        break;
      case '\f':
        text_.append("\\f");
        break;
      default: {
        static const char kHex[] = "0123456789abcdef";
        const char escape[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
        text_.append(escape, 6);
      }
    }
    ++i;
  }
  text_.push_back('"');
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
    out_.add(": ", 2);
    return depth;
  }

 private:
  JsonText& out_;
  int depth_;
  char close_;
  bool empty_ = true;
};

// An integer as a number when the whole text reads as one (strtoll's
// reading, blanks and a sign allowed), else as a string.
void integerOr(JsonText& out, const char* bytes, int n) {
  char digits[32];
  if (n > 0 && n < static_cast<int>(sizeof digits)) {
    std::memcpy(digits, bytes, static_cast<size_t>(n));
    digits[n] = '\0';
    char* end = nullptr;
    const long long value = std::strtoll(digits, &end, 10);
    if (*end == '\0') {
      out.number(value);
      return;
    }
  }
  out.string(bytes, n);
}

// A package as a JSON value: a hash an object, an array an array, a
// scalar a string; a level deeper than the package tree follows stays text.
void packageJson(JsonText& out, const char* bytes, int n, int depth, int level) {
  PackageElementReader reader(bytes, n);
  const char* b = nullptr;
  int len = 0;
  if (level < kMaxPackageDepth && reader.kind() == PackageKind::kArray) {
    Container list(out, depth, '[', ']');
    while (reader.next(b, len)) packageJson(out, b, len, list.next(), level + 1);
    return;
  }
  if (level < kMaxPackageDepth && reader.kind() == PackageKind::kHash) {
    Container dict(out, depth, '{', '}');
    std::string key;
    while (reader.next(b, len)) {
      key.assign(b, static_cast<size_t>(len));  // the value may reuse the reader's buffer
      if (!reader.next(b, len)) break;
      packageJson(out, b, len, dict.member(key.data(), static_cast<int>(key.size())), level + 1);
    }
    return;
  }
  if (reader.kind() == PackageKind::kScalar && reader.next(b, len))
    out.string(b, len);
  else
    out.string(bytes, n);
}

HashRecord listRecord(const ZxString& key) {
  if (key == "agenda") return HashRecord::kWork;
  if (key == "callbacks") return HashRecord::kCallback;
  return HashRecord::kSubjob;
}

void hashJson(JsonText& out, const char* bytes, int n, HashRecord record, int depth,
              const std::string* submitTime);

void hashValueJson(JsonText& out, HashRecord record, const ZxString& key, const char* bytes, int n,
                   int depth) {
  const char* b = nullptr;
  int len = 0;
  switch (hashValueKind(record, key)) {
    case HashValue::kInteger:
      integerOr(out, bytes, n);
      return;
    case HashValue::kList: {
      Container list(out, depth, '[', ']');
      PackageElementReader reader(bytes, n);
      while (reader.next(b, len)) hashJson(out, b, len, listRecord(key), list.next(), nullptr);
      return;
    }
    case HashValue::kTally: {
      Container tally(out, depth, '{', '}');
      PackageElementReader reader(bytes, n);
      std::string name;
      while (reader.next(b, len)) {
        name.assign(b, static_cast<size_t>(len));
        if (!reader.next(b, len)) break;
        tally.member(name.data(), static_cast<int>(name.size()));
        integerOr(out, b, len);
      }
      return;
    }
    case HashValue::kPackage:
      if (n == 0)
        out.string("", 0);
      else
        packageJson(out, bytes, n, depth, 0);
      return;
    default:
      out.string(bytes, n);
  }
}

// A job, work item, callback or subjob hash as an object with the same
// keys; a job's object ends with its "submittime".
void hashJson(JsonText& out, const char* bytes, int n, HashRecord record, int depth,
              const std::string* submitTime) {
  Container dict(out, depth, '{', '}');
  PackageElementReader reader(bytes, n);
  if (reader.kind() != PackageKind::kScalar) {
    const char* b = nullptr;
    int len = 0;
    ZxString key;
    while (reader.next(b, len)) {
      key.assign(b, len);
      if (!reader.next(b, len)) break;
      hashValueJson(out, record, key, b, len, dict.member(key.c_str(), key.length()));
      out.ship();
    }
  }
  if (submitTime) {
    dict.member("submittime", 10);
    out.string(submitTime->data(), static_cast<int>(submitTime->size()));
  }
}

}  // namespace

std::string submitTimeText(const ZxJob& job) {
  if (!job.timeSubmit().isSet()) return std::string();
  const ZxString date = job.timeSubmit().dateText();
  return std::string(date.c_str(), static_cast<size_t>(date.length()));
}

bool writeJobsJson(ZxJobList& jobs, std::FILE* out) {
  // The submit times first: forEachJobHash passes hashes, not jobs.
  std::vector<std::string> times;
  times.reserve(static_cast<size_t>(jobs.count()));
  for (int i = 0; i < jobs.count(); ++i)
    if (const ZxJob* job = jobs.get(i)) times.push_back(submitTimeText(*job));
  JsonText text(out);
  {
    Container list(text, 0, '[', ']');
    size_t index = 0;
    forEachJobHash(jobs, [&](const ZxString& hash) {
      const std::string* time = index < times.size() ? &times[index] : nullptr;
      ++index;
      hashJson(text, hash.c_str(), hash.length(), HashRecord::kJob, list.next(), time);
      text.ship();
    });
  }
  text.add('\n');
  text.flush();
  return text.ok() && std::fflush(out) == 0;
}
