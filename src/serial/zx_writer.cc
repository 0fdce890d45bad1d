// ZxWriter: buffer growth and the binary and text field writers.
#include "serial/zx_writer.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "util/zx_out_of_memory.h"

namespace zx {

void ZxWriter::release() {
  delete[] buffer_;
  buffer_ = nullptr;
  used_ = 0;
  capacity_ = 0;
}

// ---- buffer ---------------------------------------------------------------

bool ZxWriter::grow(int n, int extra) {
  long long needed = static_cast<long long>(used_) + n;
  if (needed + extra <= capacity_) return true;
  // Fourfold growth, but only half again past 1 MiB, so that a large
  // encoded form never asks for four times its size.
  long long size = needed <= (1LL << 20) ? 4 * needed + 16 + extra : needed + needed / 2 + 16 + extra;
  if (size > INT_MAX) size = INT_MAX;
  unsigned char* fresh = nullptr;
  if (needed + extra <= size)
    fresh = zxNewArray<unsigned char>(static_cast<size_t>(size));
  else
    oom::note();  // more than an encoded form can hold
  if (!fresh) {
    failed_ = true;  // the form would be incomplete: pack() and toText() say so
    return false;
  }
  if (used_ > 0) std::memcpy(fresh, buffer_, static_cast<size_t>(used_));
  delete[] buffer_;
  buffer_ = fresh;
  capacity_ = static_cast<int>(size);
  return true;
}

void ZxWriter::appendBytes(const void* bytes, int n) {
  if (!bytes || n <= 0 || !reserve(n, 0)) return;
  std::memcpy(buffer_ + used_, bytes, static_cast<size_t>(n));
  used_ += n;
}

void ZxWriter::appendText(const char* text, int n) {
  if (!text || n <= 0 || !reserve(n, 4)) return;
  std::memcpy(buffer_ + used_, text, static_cast<size_t>(n));
  used_ += n;
  buffer_[used_] = 0;
}

void ZxWriter::appendTabs(int n) {
  static const char kTabs[] = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
  while (n > 0) {
    int k = n < 16 ? n : 16;
    appendText(kTabs, k);
    n -= k;
  }
}

// ---- binary writers ----------------------------------------------------------

void ZxWriter::putChar(int id, char value) {
  if (!reserve(5, 0)) return;
  putHeader(buffer_ + used_, id, ZxPack::kTypeChar);
  buffer_[used_ + 4] = static_cast<unsigned char>(value);
  used_ += 5;
}

void ZxWriter::putBool(int id, bool value) {
  if (!reserve(5, 0)) return;
  putHeader(buffer_ + used_, id, ZxPack::kTypeBool);
  buffer_[used_ + 4] = value ? 1 : 0;
  used_ += 5;
}

// Texts longer than ZxString::kReadableBytes (putString() writes the
// shorter ones inline).
void ZxWriter::putLongString(int id, const ZxString& value) {
  int n = value.length();
  if (n > INT_MAX - 16) {
    failed_ = true;  // no form can hold it
    return;
  }
  if (!reserve(8 + n, 0)) return;
  putHeader(buffer_ + used_, id, ZxPack::kTypeString);
  coding::putBE32(buffer_ + used_ + 4, static_cast<uint32_t>(n));
  std::memcpy(buffer_ + used_ + 8, value.c_str(), static_cast<size_t>(n));
  used_ += 8 + n;
}

void ZxWriter::putValueRecord(int id, int classId, const ZxString& value) {
  const int n = value.length();
  if (n > INT_MAX - 32) {
    failed_ = true;
    return;
  }
  if (!reserve(20 + n, 0)) return;
  unsigned char* p = buffer_ + used_;
  putHeader(p, id, ZxPack::kTypeObject);
  coding::putBE32(p + 4, static_cast<uint32_t>(classId));
  coding::putBE32(p + 8, static_cast<uint32_t>(n) + 8u);  // the body: one string field
  putHeader(p + 12, 1, ZxPack::kTypeString);
  coding::putBE32(p + 16, static_cast<uint32_t>(n));
  if (n > 0) std::memcpy(p + 20, value.c_str(), static_cast<size_t>(n));
  used_ += 20 + n;
}

// The nested object appends its fields directly behind the header, and the
// count is filled in afterwards: no bytes are copied per nesting level.
void ZxWriter::putObject(int id, const ZxPack& object) {
  if (!reserve(12, 0)) return;
  putHeader(buffer_ + used_, id, ZxPack::kTypeObject);
  coding::putBE32(buffer_ + used_ + 4, static_cast<uint32_t>(object.typeId()));
  const int countAt = used_ + 8;
  used_ += 12;
  object.encodeFields(*this);
  coding::putBE32(buffer_ + countAt, static_cast<uint32_t>(used_ - countAt - 4));
}

// ---- top level ---------------------------------------------------------------

int ZxWriter::pack(const ZxPack& object) {
  used_ = 0;
  failed_ = false;
  unsigned char version[4];
  coding::putBE32(version, ZxPack::kVersion);
  appendBytes(version, 4);
  if (used_ != 4) return 0;
  object.encodeFields(*this);
  if (failed_) used_ = 0;
  return used_;
}

const char* ZxWriter::toText(const ZxPack& object) {
  used_ = 0;
  failed_ = false;
  appendText("<version>1</version>\n", 21);
  writeText(object, 0, false);
  if (failed_) used_ = 0;
  if (!buffer_ && !reserve(0, 4)) return "";
  buffer_[used_] = 0;
  return reinterpret_cast<const char*>(buffer_);
}

// ---- text writers ------------------------------------------------------------------

namespace {
inline int lengthOf(const char* s) { return static_cast<int>(std::strlen(s)); }
}  // namespace

void ZxWriter::writeText(const ZxPack& object, int depth, bool trailingNewline) {
  appendTabs(depth);
  appendText("<object type = '", 16);
  const char* name = object.typeName();
  appendText(name, lengthOf(name));
  appendText("'>\n", 3);
  const int saved = depth_;
  depth_ = depth + 1;
  object.encodeTextFields(*this);
  depth_ = saved;
  appendTabs(depth);
  appendText("</object>\n", trailingNewline ? 10 : 9);
}

// Tabs and "<name>".
void ZxWriter::openElement(const char* name, int nameLength) {
  appendTabs(depth_);
  appendText("<", 1);
  appendText(name, nameLength);
  appendText(">", 1);
}

// "</name>" and a line feed.
void ZxWriter::closeElement(const char* name, int nameLength) {
  appendText("</", 2);
  appendText(name, nameLength);
  appendText(">\n", 2);
}

void ZxWriter::putTextInt(const char* name, int value) {
  char digits[16];
  int n = std::snprintf(digits, sizeof digits, "%d", value);
  const int nameLength = lengthOf(name);
  openElement(name, nameLength);
  appendText(digits, n);
  closeElement(name, nameLength);
}

// The character's code in decimal, so that every byte value survives the
// text form; the text reader reads such a number back.
void ZxWriter::putTextChar(const char* name, char value) {
  putTextInt(name, static_cast<signed char>(value));
}

void ZxWriter::putTextBool(const char* name, bool value) { putTextInt(name, value ? 1 : 0); }

// "&" and "<" are written as entities: a bare "<" would make the text
// unreadable. ">" is escaped only after "]]", the one place XML forbids it.
void ZxWriter::putTextString(const char* name, const ZxString& value) {
  const int nameLength = lengthOf(name);
  openElement(name, nameLength);
  const char* s = value.c_str();
  int n = value.length();
  int run = 0;
  for (int i = 0; i < n; ++i) {
    const char* entity = nullptr;
    if (s[i] == '&')
      entity = "&amp;";
    else if (s[i] == '<')
      entity = "&lt;";
    else if (s[i] == '>' && i >= 2 && s[i - 1] == ']' && s[i - 2] == ']')
      entity = "&gt;";
    if (!entity) continue;
    appendText(s + run, i - run);
    appendText(entity, lengthOf(entity));
    run = i + 1;
  }
  appendText(s + run, n - run);
  closeElement(name, nameLength);
}

// The nested object writes its text in place, one level deeper.
void ZxWriter::putTextObject(const char* name, const ZxPack& object) {
  const int nameLength = lengthOf(name);
  const int d = depth_;
  appendTabs(d);
  appendText("<", 1);
  appendText(name, nameLength);
  appendText(">\n", 2);
  writeText(object, d + 1, true);
  appendTabs(d);
  closeElement(name, nameLength);
}

}  // namespace zx
